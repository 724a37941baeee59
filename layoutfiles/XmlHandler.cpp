#include "layoutfiles/XmlHandler.h"

namespace Ostrel {

CXmlHandler::CXmlHandler(CUniString fileName, CMessages* messages)
    : m_FileName(std::move(fileName)), m_Messages(messages)
{
}

CXmlHandler::~CXmlHandler() = default;

} // namespace Ostrel
