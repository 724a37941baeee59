#pragma once
// CMessage and CMessages: what a layout reader and its format handlers have to tell the user
// about a file they read (a failed load, an invalid schema, a conversion, omitted pages, ...),
// collected as a list instead of being shown. The application shell shows the list after the
// read.

#include "foundation/UniString.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CMessage
{
public:
    static constexpr int TYPE_INFO = 1;
    static constexpr int TYPE_WARNING = 2;
    static constexpr int TYPE_ERROR = 3;

    static constexpr int ID_FORMAT_CONVERTED = 10001;
    static constexpr int ID_SCHEMA_NOT_VALID = 10002;
    static constexpr int ID_INVALID_STRUCTURE = 10003;
    static constexpr int ID_PAGES_OMITTED = 10004;
    // No handler takes the document's root element.
    static constexpr int ID_UNKNOWN_FORMAT = 10005;
    // A handler broke the reading off; the description gives the reason.
    static constexpr int ID_READING_FAILED = 10006;
    // A PAGE file of a version newer than the one written: what a save leaves out, and that
    // Save asks for a new file.
    static constexpr int ID_NEWER_VERSION = 10021;
    // A PAGE file holds elements that the editor does not keep and a save leaves out.
    static constexpr int ID_CONTENT_LEFT_OUT = 10022;
    // A PAGE file of a version the editor does not know, read by the oldest rules: that Save
    // asks for a new file.
    static constexpr int ID_UNKNOWN_VERSION = 10023;
    static constexpr int ID_POLYGON_OUT_OF_BOUNDS = 20001;
    static constexpr int ID_IDS_NOT_UNIQUE = 20002;
    // An importer refused a page size that no page image can have.
    static constexpr int ID_PAGE_SIZE_OUT_OF_BOUNDS = 20003;
    // Reading order entries whose id the reading order held already were left out.
    static constexpr int ID_READING_ORDER_ENTRIES_LEFT_OUT = 20004;
    // An importer met ids that are no XML IDs, which a saved file cannot hold, and gave their
    // objects new ones.
    static constexpr int ID_IDS_NOT_VALID = 20005;
    // References of layers to their own id were left out.
    static constexpr int ID_LAYER_ENTRIES_LEFT_OUT = 20006;
    static constexpr int ID_READ_ONLY_FORMAT = 30001;
    static constexpr int ID_MISSING_HYPHEN_COORDS = 30002;
    // An importer met words without a position, which it could not keep as words.
    static constexpr int ID_WORDS_WITHOUT_POSITION = 30003;
    // An importer met words outside the structure it reads, which it did not read.
    static constexpr int ID_WORDS_NOT_READ = 30004;
    // An HTML file ends before its "html" element is closed: what was cut off is missing.
    static constexpr int ID_DOCUMENT_CUT_OFF = 30005;
    // The HTML parser repaired a fault of an HTML file, where it may have dropped text.
    static constexpr int ID_DOCUMENT_REPAIRED = 30006;

    CMessage(int id, int type, CUniString caption, CUniString description);

    CUniString GetCaption() const { return m_Caption; }
    CUniString GetDescription() const { return m_Description; }

    const int m_Id;
    const int m_Type;

private:
    CUniString m_Caption;
    CUniString m_Description;
};

class CMessages
{
public:
    CMessages() = default;
    CMessages(const CMessages&) = delete;
    CMessages& operator=(const CMessages&) = delete;

    // The list takes the message over; null is ignored.
    void Add(CMessage* message);
    // Deletes every message.
    void Clear();

    bool HasMessagesOfType(int type) const;
    int GetWarningCount() const;
    // The texts of all messages of that type, numbered from 1; more than one is preceded by
    // the count line "<n> messages:". Empty when there is none.
    CUniString GetMessagesText(int type) const;

    // The messages in the order they were added; 0 <= index < GetSize(). Still owned here.
    int GetSize() const { return static_cast<int>(m_Messages.size()); }
    CMessage* GetMessage(int index) const
    {
        return m_Messages[static_cast<std::size_t>(index)].get();
    }

private:
    std::vector<std::unique_ptr<CMessage>> m_Messages;
};

} // namespace Ostrel
