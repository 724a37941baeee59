/*
 * Looks texts up by their undecoded bytes and hands out copies that share one character block.
 */
#include "foundation/SharedTexts.h"

namespace Ostrel {

CUniString CSharedTexts::Get(std::string_view bytes)
{
    // The transparent hash lets the view be searched for without building a std::string.
    if (const auto it = m_Texts.find(bytes); it != m_Texts.end())
        return it->second;
    CUniString text(CUniString::FromUtf8Text(QByteArrayView(bytes.data(), bytes.size())));
    if (m_Texts.size() < m_MostTexts)
        m_Texts.emplace(std::string(bytes), text);
    return text;
}

} // namespace Ostrel
