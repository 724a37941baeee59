#pragma once
// CExifDirectory: the first directory of an EXIF block (its TIFF bytes: byte order, 42, the
// directory's offset), read entry by entry here, as libtiff's reader wants an image's fields in
// a first directory. Borrows the block.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ostrel {

class CExifDirectory
{
public:
    explicit CExifDirectory(const std::vector<unsigned char>& block)
        : m_Block(block),
          m_Little(block.size() >= 8 && block[0] == 'I' && block[1] == 'I'),
          m_Valid(block.size() >= 8 && (m_Little || (block[0] == 'M' && block[1] == 'M')))
    {
        m_Valid = m_Valid && static_cast<std::size_t>(Read(4, 4)) + 2 <= block.size();
    }

    // Whether the block starts with a byte order and the first directory's count lies in it.
    bool IsValid() const { return m_Valid; }
    std::size_t GetSize() const { return m_Block.size(); }
    const unsigned char* GetBytes() const { return m_Block.data(); }

    // The unsigned number of count bytes (at most 4) at the block's offset at, in its byte order;
    // the caller keeps at within the block.
    std::uint32_t Read(std::size_t at, int count) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= static_cast<std::uint32_t>(m_Block[at + i])
                     << (8 * (m_Little ? i : count - 1 - i));
        return value;
    }

    // Hands each entry of the first directory, in order, to visit(tag, type, count, at), with at
    // where its 12 bytes start; visit returns false to stop. False when visit stopped the walk or
    // an entry lies beyond the block (the walk ends there); the directory must be valid.
    template <typename Visit>
    bool ForEachEntry(Visit visit) const
    {
        const std::size_t directory = Read(4, 4);
        const std::size_t entries = Read(directory, 2);
        for (std::size_t e = 0; e < entries; ++e) {
            const std::size_t at = directory + 2 + 12 * e;
            if (at + 12 > m_Block.size()
                || !visit(Read(at, 2), Read(at + 2, 2), Read(at + 4, 4), at))
                return false;
        }
        return true;
    }

private:
    const std::vector<unsigned char>& m_Block;
    bool m_Little;
    bool m_Valid;
};

} // namespace Ostrel
