// The layout reader without schemas: every document reaches its handler unvalidated.

#include "FuzzInputFile.h"

#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CFuzzInputFile input("page.xml", data, size);
    if (!input.IsWritten())
        return 0;
    Ostrel::CMsXmlDocLayoutReader reader(nullptr);
    for (Ostrel::CDocumentLayout* layout : reader.ReadDocLayouts(input.GetPath().c_str()))
        delete layout;
    return 0;
}
