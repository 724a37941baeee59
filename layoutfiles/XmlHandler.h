#pragma once
// CXmlHandler: the base of the format handlers of the layout reader. The reader makes one
// handler for one loaded document, calls ParseDocument once and deletes the handler.

#include "foundation/UniString.h"

#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CMessages;
class CMsXmlNode;

class CXmlHandler
{
public:
    // messages: the reader's list, not owned; the handler appends its own messages to it.
    CXmlHandler(CUniString fileName, CMessages* messages);
    virtual ~CXmlHandler();
    CXmlHandler(const CXmlHandler&) = delete;
    CXmlHandler& operator=(const CXmlHandler&) = delete;

    // Reads the document below root into new layouts appended to layouts, which own them.
    // False when the reading was broken off: the reader then deletes every layout of the vector.
    virtual bool ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts) = 0;

protected:
    // Adds the "IDs not unique" warning when identifiers of the layout clashed while reading.
    void ReportIdCollisions(CDocumentLayout* layout);
    // The id when a saved file can hold it (an XML ID, that is an NCName), else empty: the object
    // then keeps the new id it was made with, and the id is listed by ReportInvalidIds.
    CUniString TakeId(const CUniString& id);
    // TakeId for a region, line, word or glyph; an id ending with the suffix of the layout's
    // temporary objects is refused as well (and listed): the object would be taken for one of
    // them, and a save drops those when they are empty.
    CUniString TakeObjectId(const CUniString& id);
    // Adds the "IDs not valid" warning when TakeId or TakeObjectId refused ids.
    void ReportInvalidIds();
    // Adds the warning that the document, stored in the named format, can be read but is saved
    // as a PAGE file.
    void ReportReadOnlyFormat(const char* format);
    // Adds the "Words not read" warning when count items of a page ("word(s)", "character(s)")
    // stand outside the structure that the handler reads, which structure describes.
    void ReportNotRead(int count, const char* items, const char* structure);
    // Appends a line to the comments: nothing for an empty text, else "\r\n" first when the
    // comments are not empty.
    void AddComment(const CUniString& text);
    // Sets the layout's height (or width) to value when a page image can have that side, else
    // adds the "Page size out of bounds" warning and leaves the layout as it was: the page size
    // decides the size of every image made for the page later on.
    void SetPageSide(CDocumentLayout* layout, bool height, int value);

    CUniString m_FileName;
    CMessages* m_Messages;
    // What the importers gather from a document's header for the comments of its pages.
    CUniString m_Comments;

private:
    // The ids TakeId refused, one a line, and those TakeObjectId refused for their suffix.
    CUniString m_InvalidIds;
    CUniString m_TemporaryIds;
};

} // namespace Ostrel
