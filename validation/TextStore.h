#pragma once
// CTextStore: the texts of one level's objects, copied one after the other into one array, and
// whether each object has text content at all. The rules read the texts in order from there
// instead of from every object again, and the store holds no share of the layout's strings.

#include <QStringView>

#include <cstddef>
#include <vector>

namespace Ostrel {

class CTextStore
{
public:
    void Reserve(std::size_t texts)
    {
        m_Ends.reserve(texts);
        m_HasContent.reserve(texts);
    }
    // An object without text content has an empty text.
    void Append(QStringView text, bool hasContent)
    {
        m_Chars.insert(m_Chars.end(), text.utf16(), text.utf16() + text.size());
        m_Ends.push_back(m_Chars.size());
        m_HasContent.push_back(hasContent);
    }
    std::size_t Size() const { return m_Ends.size(); }
    // Valid while the store lives and takes no more texts.
    QStringView operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : m_Ends[i - 1];
        return QStringView(m_Chars.data() + begin, qsizetype(m_Ends[i] - begin));
    }

    bool HasContent(std::size_t i) const { return m_HasContent[i]; }

private:
    std::vector<char16_t> m_Chars;
    std::vector<std::size_t> m_Ends;
    std::vector<bool> m_HasContent;
};

} // namespace Ostrel
