#pragma once
// CRegionMap: a rectangular map of one bit per pixel placed at an offset on the page. The
// outline algorithms paint polygons into it, close gaps by smearing and trace it back into an
// outline (CCreateRegionFromPixelMap).
//
// Direct coordinates run from (0, 0) to (width - 1, height - 1); offset coordinates are page
// coordinates (direct plus the offset). Pixel (x, y) is bit 7 - x % 8 of byte x / 8 of row y.
// Only SetValueOffsetSave checks bounds: every other access must stay inside the map.

#include <cstdint>
#include <utility>
#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CConnectedComponents;
class COpenCvBiLevelImage;

class CRegionMap
{
public:
    // Any other value (the type holds every int) makes Smear do nothing.
    enum SmearDir : int { SMEAR_VERTICAL = 0, SMEAR_HORIZONTAL = 1 };

    CRegionMap() = default;
    ~CRegionMap();
    CRegionMap(const CRegionMap&) = delete;
    CRegionMap& operator=(const CRegionMap&) = delete;

    // Frees any previous map and allocates width x height pixels (not cleared: call SetAll next)
    // at the given page offset. False, with the map left empty, when a size is negative, the map
    // would take more than MAX_BYTES or the memory cannot be had.
    bool Create(int width, int height, int offsetX, int offsetY);
    // Frees the pixels; width and height become 0.
    void Delete();

    // Whether a map of that size may be created; sizes are taken in 64 bits so that callers can
    // pass a bounding box's extent before it is known to fit an int.
    static bool IsSizeAllowed(std::int64_t width, std::int64_t height);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetOffsetX() const { return m_OffsetX; }
    int GetOffsetY() const { return m_OffsetY; }

    bool GetValueDirect(int x, int y) const { return (m_Bits[Index(x, y)] & Mask(x)) != 0; }
    void SetValueDirect(int x, int y, bool value)
    {
        std::uint8_t& byte = m_Bits[Index(x, y)];
        byte = value ? std::uint8_t(byte | Mask(x)) : std::uint8_t(byte & ~Mask(x));
    }
    bool GetValueOffset(int x, int y) const { return GetValueDirect(x - m_OffsetX, y - m_OffsetY); }
    void SetValueOffset(int x, int y, bool value)
    {
        SetValueDirect(x - m_OffsetX, y - m_OffsetY, value);
    }
    // Writes at page (x, y) only when it lies inside the map.
    void SetValueOffsetSave(int x, int y, bool value);
    void SetAll(bool value);
    // Sets the pixels x1 ... x2 of rows y1 ... y2 (direct coordinates, inside the map) to value.
    void FillRectangle(int x1, int y1, int x2, int y2, bool value);

    // Replaces runs by the runs of set pixels of row y, left to right, as (first x, last x) in
    // direct coordinates; whole bytes of one value are passed at once.
    void GetRowRuns(int y, std::vector<std::pair<int, int>>& runs) const;

    // Fills every gap of at most maxGap pixels between two pixels equal to value, along columns
    // (SMEAR_VERTICAL) or rows (SMEAR_HORIZONTAL); any other direction does nothing.
    void Smear(int maxGap, SmearDir direction, bool value);
    // Draws 4-connected lines from the pixels of `from` towards the centre of `to`'s box: each
    // pixel of `from` probes along that direction at distances 3 to maxDistance and, at the first
    // set pixel it meets inside the map, the line up to it is set. All probes see the map as it
    // was before the call. Both components are in direct coordinates; nothing happens when
    // maxDistance <= 2 or the two box centres coincide (RegionMapComponentSmear.cpp).
    void Smear(int maxDistance, const CConnectedComponent* from, const CConnectedComponent* to);

    // The set pixels as four-connected components in direct coordinates (RegionMapImages.cpp);
    // caller owns; null when memory runs out.
    CConnectedComponents* ExtractComponents() const;
    // A new white bi-level image of the map's size, black where the map is set; caller owns;
    // null for an empty map or when the image cannot be had.
    COpenCvBiLevelImage* CreateImage() const;

    // Largest number of bytes a map may take. Counted in bytes, not pixels: every row takes whole
    // bytes, so a map one pixel wide costs a byte a row.
    static constexpr std::int64_t MAX_BYTES = std::int64_t(1) << 29;

private:
    std::size_t Index(int x, int y) const
    {
        return std::size_t(y) * m_BytesPerRow + std::size_t(x >> 3);
    }
    static std::uint8_t Mask(int x) { return std::uint8_t(0x80u >> (x & 7)); }
    // Sets pixels x1 ... x2 of row y to value, a byte at a time.
    void FillRow(int y, int x1, int x2, bool value);

    int m_Height = 0;
    std::vector<std::uint8_t> m_Bits;
    std::size_t m_BytesPerRow = 0;
    int m_Width = 0;
    int m_OffsetX = 0;
    int m_OffsetY = 0;
};

} // namespace Ostrel
