#pragma once
// CDocLayoutWriter: the interface of layout writers, which save one document layout as a file.

namespace Ostrel {

class CDocumentLayout;

class CDocLayoutWriter
{
public:
    virtual ~CDocLayoutWriter() = default;

    // Saves layout to fileName (UTF-8); with validate the document is checked first where the
    // writer can. True when the file was saved.
    virtual bool WriteDocLayout(CDocumentLayout* layout, const char* fileName, bool validate) = 0;
};

} // namespace Ostrel
