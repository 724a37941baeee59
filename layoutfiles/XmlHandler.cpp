/*
 * Collects what a format handler has to tell the user while it reads a document and turns it into
 * warnings in the shared message list. Refused ids pile up in two text lists through TakeId and
 * TakeObjectId until ReportInvalidIds puts both into one message and empties them, so that call
 * belongs after the ids have been taken. The other reports add their message at once. SetPageSide
 * and AddComment filter single values on their way into the layout or the comments.
 */
#include "layoutfiles/XmlHandler.h"

#include "geometry/ImageLimits.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layoutfiles/Message.h"

#include <libxml/tree.h>

namespace Ostrel {

// The reports use messages without testing it, so it must be a valid list that lives as long as
// they can be called.
CXmlHandler::CXmlHandler(CUniString fileName, CMessages* messages)
    : m_FileName(std::move(fileName)), m_Messages(messages)
{
}

CXmlHandler::~CXmlHandler() = default;

void CXmlHandler::ReportIdCollisions(CDocumentLayout* layout)
{
    CIdRegister<void*>* idRegister = layout->GetIdRegister();
    if (idRegister->HasCollisions()) {
        CUniString description("Some IDs of the document were not unique:\n\n");
        description.Append(idRegister->GetCollisions());
        m_Messages->Add(new CMessage(CMessage::ID_IDS_NOT_UNIQUE, CMessage::TYPE_WARNING,
                                     "IDs not unique", description));
    }
}

CUniString CXmlHandler::TakeId(const CUniString& id)
{
    const QByteArray utf8 = id.toUtf8();
    // xmlValidateNCName returns 0 for a valid name, and the second argument 0 forbids blanks
    // around it. An id such as "1a" fails because a name cannot start with a digit.
    if (xmlValidateNCName(reinterpret_cast<const xmlChar*>(utf8.constData()), 0) == 0)
        return id;
    // An empty id is no valid name either, but there is nothing to show the user, so it is turned
    // down without being listed.
    if (!id.isEmpty()) {
        if (!m_InvalidIds.isEmpty())
            m_InvalidIds.Append("\n");
        m_InvalidIds.Append(QStringLiteral("\"%1\"").arg(id));
    }
    return CUniString();
}

CUniString CXmlHandler::TakeObjectId(const CUniString& id)
{
    const CUniString taken = TakeId(id);
    // The suffix is tested on the result of TakeId: an id refused there is already listed and
    // arrives here empty.
    if (!CRegion::HasTemporarySuffix(taken))
        return taken;
    if (!m_TemporaryIds.isEmpty())
        m_TemporaryIds.Append("\n");
    m_TemporaryIds.Append(QStringLiteral("\"%1\"").arg(taken));
    return CUniString();
}

void CXmlHandler::ReportInvalidIds()
{
    if (m_InvalidIds.isEmpty() && m_TemporaryIds.isEmpty())
        return;
    CUniString description;
    if (!m_InvalidIds.isEmpty()) {
        description.Append("Some IDs of the document are no XML IDs, which a saved file cannot "
                           "hold; their objects got new IDs:\n\n");
        description.Append(m_InvalidIds);
    }
    if (!m_TemporaryIds.isEmpty()) {
        if (!description.isEmpty())
            description.Append("\n\n");
        description.Append("Some IDs of the document end as the IDs of Quillora's temporary "
                           "objects do; their objects got new IDs:\n\n");
        description.Append(m_TemporaryIds);
    }
    description.Append("\n\nDocument:\n");
    description.Append(m_FileName);
    m_Messages->Add(new CMessage(CMessage::ID_IDS_NOT_VALID, CMessage::TYPE_WARNING,
                                 "IDs not valid", description));
    // Emptying both lists keeps a later call from telling the same ids again.
    m_InvalidIds.Clear();
    m_TemporaryIds.Clear();
}

void CXmlHandler::ReportReadOnlyFormat(const char* format)
{
    CUniString description("The document is stored in ");
    description.Append(format);
    description.Append(" format.\n");
    description.Append("Writing in this format is NOT supported.\n");
    description.Append("Saving the document will produce an XML file in PAGE format.\n\n");
    description.Append("Document: ");
    description.Append(m_FileName);
    m_Messages->Add(new CMessage(CMessage::ID_READ_ONLY_FORMAT, CMessage::TYPE_WARNING,
                                 "Read-only file format", description));
}

void CXmlHandler::ReportNotRead(int count, const char* items, const char* structure)
{
    if (count <= 0)
        return;
    // The file name is filled in last, because a later arg would take a "%1" inside the name for a
    // place marker.
    const CUniString description(QStringLiteral("%1 %2 of a page stand outside the structure that "
                                                "is read (%3) and were not read.\n\nDocument:\n%4")
                                     .arg(count)
                                     .arg(QLatin1String(items), QLatin1String(structure))
                                     .arg(m_FileName));
    m_Messages->Add(new CMessage(CMessage::ID_WORDS_NOT_READ, CMessage::TYPE_WARNING,
                                 "Words not read", description));
}

void CXmlHandler::AddComment(const CUniString& text)
{
    if (text.isEmpty())
        return;
    if (!m_Comments.isEmpty())
        m_Comments.Append("\r\n");
    m_Comments.Append(text);
}

void CXmlHandler::SetPageSide(CDocumentLayout* layout, bool height, int value)
{
    // Both bounds are included: 0 and MAX_IMAGE_SIDE are set, -1 and MAX_IMAGE_SIDE + 1 are
    // reported.
    if (value >= 0 && value <= MAX_IMAGE_SIDE) {
        if (height)
            layout->SetHeight(value);
        else
            layout->SetWidth(value);
        return;
    }
    CUniString description(height ? "The page height " : "The page width ");
    description.Append(value);
    description.Append(" is not the size of a page image and was not taken.\n\nDocument:\n");
    description.Append(m_FileName);
    // A format may give the size twice (a page and its print space): it is told once.
    for (int i = 0; i < m_Messages->GetSize(); ++i) {
        // The whole text is compared, so a bad width and a bad height of the same value are still
        // two messages.
        if (m_Messages->GetMessage(i)->GetDescription() == description)
            return;
    }
    m_Messages->Add(new CMessage(CMessage::ID_PAGE_SIZE_OUT_OF_BOUNDS, CMessage::TYPE_WARNING,
                                 "Page size out of bounds", description));
}

} // namespace Ostrel
