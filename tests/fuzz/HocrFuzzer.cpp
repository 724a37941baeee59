// The hOCR handler through the layout reader, whatever the root element is called.

#include "FuzzInputFile.h"

#include "layout/DocumentLayout.h"
#include "layoutfiles/HocrXmlHandler.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include <memory>

namespace {

// Replaces only the choice of handler; reading the file and collecting the layouts stay with the
// base class.
class CHocrOnlyReader : public Ostrel::CMsXmlDocLayoutReader
{
public:
    // The null provider means no schema validation comes first.
    CHocrOnlyReader() : CMsXmlDocLayoutReader(nullptr) {}

protected:
    // The node is ignored, so its name cannot turn the input away.
    std::unique_ptr<Ostrel::CXmlHandler> CreateHandler(Ostrel::CMsXmlNode*,
                                                       const Ostrel::CUniString& fileName) override
    {
        return std::make_unique<Ostrel::CHocrXmlHandler>(fileName, &GetMessages());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CFuzzInputFile input("page.hocr", data, size);
    if (!input.IsWritten())
        return 0;
    CHocrOnlyReader reader;
    // The layouts belong to the caller; leaving them would leak on every input.
    for (Ostrel::CDocumentLayout* layout : reader.ReadDocLayouts(input.GetPath().c_str()))
        delete layout;
    return 0;
}
