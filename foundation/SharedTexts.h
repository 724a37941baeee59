#pragma once
// CSharedTexts: texts decoded from UTF-8 bytes, one string for all equal texts, so that the many
// objects holding the same few texts share their characters instead of each keeping a copy.
// The table stops taking new texts when it has grown to its limit (texts made at run time);
// those are still decoded, only not shared. Not thread-safe: each user keeps its own.

#include "foundation/UniString.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Ostrel {

class CSharedTexts
{
public:
    explicit CSharedTexts(std::size_t mostTexts) : m_MostTexts(mostTexts) {}

    // The decoded text of bytes, shared with every earlier equal text the table holds.
    CUniString Get(std::string_view bytes);

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::size_t m_MostTexts;
    std::unordered_map<std::string, CUniString, Hash, std::equal_to<>> m_Texts;
};

} // namespace Ostrel
