#pragma once
// CReadingOrderPositions: where the reading-order graph places its elements (document
// coordinates), worked out once for one paint. Each referenced region is looked up once and each
// group's point is worked out once, so that a page whose order holds thousands of regions paints
// in time in proportion to them. The layout is borrowed and must not change while the object
// lives. GUI thread only.

#include <QHash>
#include <QPoint>
#include <QString>

#include <optional>
#include <unordered_map>

namespace Ostrel {

class CDocumentLayout;
class CReadingOrderElement;
class CReadingOrderGroup;

class CReadingOrderPositions
{
public:
    explicit CReadingOrderPositions(CDocumentLayout* layout);

    // A region reference: the centre of the region with its id, (0, 0) when there is none. A
    // group: none when empty; ordered: its first (entry) or last (exit) element with a position;
    // unordered: the average of its elements' positions, none when they have none or all lie
    // at (0, 0) together.
    std::optional<QPoint> GetEntryPoint(CReadingOrderElement* element);
    std::optional<QPoint> GetExitPoint(CReadingOrderElement* element);

private:
    std::optional<QPoint> GetPoint(CReadingOrderElement* element, bool exit);
    std::optional<QPoint> GetGroupPoint(CReadingOrderGroup* group, bool exit);
    QPoint GetRegionCentre(const QString& id);

    CDocumentLayout* m_Layout;
    // The centres of the layout's regions by id (the first of a repeated id), filled on the first
    // request; ids found only inside other regions (table cells) or nowhere are added as asked.
    QHash<QString, QPoint> m_Centres;
    bool m_CentresFilled = false;
    std::unordered_map<const CReadingOrderElement*, std::optional<QPoint>> m_Points[2];
};

} // namespace Ostrel
