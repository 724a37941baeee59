#pragma once
// CFlexTextLineGrid: the boxes of a set of flexible text lines, filed by key in square cells, so
// that the lines whose boxes meet a rectangle are found without looking at the others. Boxes
// may only grow within the area the grid was made for (merging lines does that).

#include <vector>

namespace Ostrel {

class CFlexTextLine;

class CFlexTextLineGrid
{
public:
    // A grid covering the boxes of the lines; each line is filed under its index as key.
    explicit CFlexTextLineGrid(const std::vector<const CFlexTextLine*>& lines);

    // Files the line under the key, for its present box.
    void Insert(int key, const CFlexTextLine& line);
    // Takes the key out of the cells of the box it was filed for.
    void Remove(int key);
    // Appends to keys, once each and in no particular order, the keys of the lines whose boxes
    // meet the rectangle (borders included).
    void Find(int x1, int y1, int x2, int y2, std::vector<int>& keys);

private:
    struct CBox
    {
        int x1;
        int y1;
        int x2;
        int y2;
    };

    // The cell range of a rectangle, clipped to the grid; false when it misses the grid.
    bool Cells(int x1, int y1, int x2, int y2, int& c1, int& r1, int& c2, int& r2) const;

    static constexpr int CELL = 64;
    int m_Left = 0;
    int m_Top = 0;
    int m_Columns = 0;
    int m_Rows = 0;
    std::vector<std::vector<int>> m_Cells;
    // The box each key was filed for.
    std::vector<CBox> m_Boxes;
    // A mark per key that keeps Find from listing a key twice.
    std::vector<unsigned> m_Seen;
    unsigned m_Search = 0;
};

} // namespace Ostrel
