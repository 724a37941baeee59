#pragma once
// CObjectCreator: makes a new layout object of one level with a drawn outline and finds its
// parent: a layout region for a region, the text region under the reference point for a text
// line, that region's line under the point (or the layout's temporary line) for a word, and that
// line's word (or the temporary word) for a glyph. A missing parent is told in a message box. GUI
// thread, under the document lock the caller holds.

#include <QPoint>

#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CEditorHost;
class CRegion;
class CRegionPointList;

class CObjectCreator
{
public:
    // layout, host (shows the messages; may be null): borrowed.
    CObjectCreator(CDocumentLayout* layout, CEditorHost* host) : m_Layout(layout), m_Host(host) {}

    // The new object of level (1 to 4) with outline (taken over, freed when nothing is made);
    // null when none was made. reference: the point that decides the parent.
    CRegion* Create(int level, CRegionPointList* outline, QPoint reference);

    // The outline of the points, in order; caller owns.
    static CRegionPointList* MakeOutline(const std::vector<QPoint>& points);
    // The mean of the points (integer division), the parent's reference of a drawn outline.
    static QPoint MeanPoint(const std::vector<QPoint>& points);

private:
    CRegion* CreateChild(int level, QPoint reference);

    CDocumentLayout* m_Layout;
    CEditorHost* m_Host;
};

} // namespace Ostrel
