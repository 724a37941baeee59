// The layout reader with the schemas: PAGE files of the versions it knows are validated first,
// newer ones and other formats are read as they are.

#include "FuzzInputFile.h"

#include "foundation/PageXmlValidatorProvider.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Ostrel::CPageXmlValidatorProvider provider{Ostrel::CUniString(OSTREL_PROGRAM_DIR)};
    const CFuzzInputFile input("page.xml", data, size);
    if (!input.IsWritten())
        return 0;
    Ostrel::CMsXmlDocLayoutReader reader(&provider);
    for (Ostrel::CDocumentLayout* layout : reader.ReadDocLayouts(input.GetPath().c_str()))
        delete layout;
    return 0;
}
