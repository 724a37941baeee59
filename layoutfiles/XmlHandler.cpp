#include "layoutfiles/XmlHandler.h"

#include "layout/DocumentLayout.h"
#include "layoutfiles/Message.h"

namespace Ostrel {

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

} // namespace Ostrel
