// The outline and position rules of CDocLayoutValidator: points outside the page, objects
// outside the border or their parent, self-intersecting outlines, objects without an outline and
// marginal text regions inside the print space.

#include "validation/DocLayoutValidator.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"

#include <algorithm>
#include <memory>

namespace Ostrel {

namespace {

// The first point of outline (may be null) for which test is true, or null.
template <class Test>
const CRegionPoint* FindPoint(const CRegionPointList* outline, Test test)
{
    // Null stands for "no such point", so a missing outline passes each search made on it:
    // CheckPolygon then returns true and FindPointOutside reports nothing outside.
    if (outline == nullptr)
        return nullptr;
    // The walk ends at the last point of the list. It visits corner points only, in list order,
    // and stops at the first hit; the edges between them are not sampled.
    for (const CRegionPoint* point = outline->GetHeadPoint(); point != nullptr;
         point = point->GetNextPoint()) {
        if (test(*point))
            return point;
    }
    return nullptr;
}

// A point outside outline; a missing outline holds no point.
const CRegionPoint* FindPointOutside(const CRegionPointList* points,
                                     const CRegionPointList* outline)
{
    return FindPoint(points, [outline](const CRegionPoint& point) {
        // The last argument makes points on the outline count as inside, so a region that shares
        // an edge with its border or parent is not reported. The null test comes first because
        // outline is dereferenced after it.
        return outline == nullptr || !outline->IsPointInside(point.x, point.y, true);
    });
}

// The same as CheckPolygon, read from the shape.
bool WithinPage(const COutlineShape& shape, int width, int height)
{
    // The count is tested first because the box says nothing when there are no points. Box edges
    // are inclusive: with width 100, a right edge of 99 is still on the page and 100 is not.
    return shape.points == 0
           || (shape.box.left() >= 0 && shape.box.top() >= 0 && shape.box.right() < width
               && shape.box.bottom() < height);
}

// Treats a missing outline and one without points alike, as 0. The callers rely on this: 0 means
// there is no border to check against, 1 means an outline reduced to a single point.
int PointCount(const CRegionPointList* outline)
{
    return outline != nullptr ? outline->GetNoPoints() : 0;
}

} // namespace

// Searches for a counterexample: the outline is within the page when no point fails, so a null or
// empty outline gives true.
bool CDocLayoutValidator::CheckPolygon(const CRegionPointList* outline, int width, int height)
{
    return FindPoint(outline,
                     [width, height](const CRegionPoint& point) {
                         // Valid coordinates run from 0 to width - 1 and from 0 to height - 1; a
                         // point with x equal to width is already outside.
                         return point.x < 0 || point.x >= width || point.y < 0 || point.y >= height;
                     })
           == nullptr;
}

// Objects are judged by the bounding box kept in their facts, which spares a walk over their
// points. The border and print space have no facts here, so their points are walked by
// CheckPolygon.
void CDocLayoutValidator::CheckIfPolygonsWithinBoundaries(const CGroups& groups)
{
    // The smart pointer owns the tree while entries are added, so an exception in the loops frees
    // the partly built message. Ownership leaves it with the move at the end, after which message
    // must not be used.
    CValidationMessageTree message =
        CreateRuleMessage("Polygon out of document boundaries",
                          "One or more points of a polygon are out of the document's boundaries.",
                          VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES);
    const int width = m_Layout->GetWidth();
    const int height = m_Layout->GetHeight();
    for (int level : FilteredLevels()) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        // Runs parallel to objects: facts[i] describes objects[i], so both must be indexed
        // together.
        const std::vector<CObjectFacts>& facts = Facts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!facts[i].temporary && !WithinPage(facts[i].shape, width, height))
                AddObjectEntry(message.get(), objects[i], LevelCaption(objects[i]));
        }
    }
    if (m_Layout->GetBorder() != nullptr && !CheckPolygon(m_Layout->GetBorder(), width, height))
        AddPageEntry(message.get(), CValidationMessage::TYPE_BORDER, "Border");
    if (m_Layout->GetPrintSpace() != nullptr
        && !CheckPolygon(m_Layout->GetPrintSpace(), width, height))
        AddPageEntry(message.get(), CValidationMessage::TYPE_PRINTSPACE, "Print space");
    AddIfNotEmpty(std::move(message), groups.errors);
}

// The caller passes both the border and the shape taken from it; the two must describe the same
// outline, as either may decide the result.
void CDocLayoutValidator::CheckRegionAgainstBorder(CRegion* object, const COutlineShape& shape,
                                                   const CRegionPointList* border,
                                                   const COutlineShape& borderShape,
                                                   CValidationMessage* message)
{
    // For a rectangular border, comparing the two shapes replaces the point-in-polygon tests. For
    // other borders each point of the object is tested until one lies outside.
    const bool outside = borderShape.rectangle
                             ? !shape.LiesWithinRectangle(borderShape)
                             : FindPointOutside(object->GetCoords(), border) != nullptr;
    if (outside)
        AddObjectEntry(message, object, LevelCaption(object));
}

void CDocLayoutValidator::CheckIfPolygonsWithinBorder(const CGroups& groups)
{
    // A border whose points were all deleted is none, as a save leaves it out: every region would
    // lie outside it.
    const CRegionPointList* border = m_Layout->GetBorder();
    if (PointCount(border) == 0)
        return;
    CValidationMessageTree message = CreateRuleMessage(
        "Regions out of border", "Some regions are partly outside the specified document border",
        VALIDATE_REGIONS_WITHIN_BORDER);
    // Taken once before the loops, because the border is the same for objects of every level.
    const COutlineShape borderShape = COutlineShape::Of(border);
    for (int level : FilteredLevels()) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const std::vector<CObjectFacts>& facts = Facts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!facts[i].temporary)
                CheckRegionAgainstBorder(objects[i], facts[i].shape, border, borderShape,
                                         message.get());
        }
    }
    if (m_Layout->GetPrintSpace() != nullptr
        && FindPointOutside(m_Layout->GetPrintSpace(), border) != nullptr)
        AddPageEntry(message.get(), CValidationMessage::TYPE_PRINTSPACE, "Print Space");
    AddIfNotEmpty(std::move(message), groups.warnings);
}

// object and parent must not be null. In the point walk a parent without an outline holds no
// point, so a child with points is reported, while a child without points is not.
void CDocLayoutValidator::CheckIfRegionInsideParent(CRegion* object, const COutlineShape& shape,
                                                    CRegion* parent,
                                                    const COutlineShape& parentShape,
                                                    CValidationMessage* message)
{
    const bool inside = parentShape.rectangle
                            ? shape.LiesWithinRectangle(parentShape)
                            : FindPointOutside(object->GetCoords(), parent->GetCoords()) == nullptr;
    if (inside)
        return;
    CUniString caption = LevelCaption(object);
    caption.Append(" not within ");
    caption.Append(LevelCaption(parent));
    AddObjectEntry(message, object, caption);
}

void CDocLayoutValidator::CheckIfRegionsWithinTheirParent(const CGroups& groups)
{
    CValidationMessageTree message =
        CreateRuleMessage("Regions not within parent",
                          "Some text regions are partly or completely outside their parent region",
                          VALIDATE_REGION_WITHIN_PARENT_REGION);
    for (int level : FilteredLevels()) {
        // Layout regions are the top level here, so level - 1 below would name no level of parents
        // for them.
        if (level == CRegion::TYPE_LAYOUT_REGION)
            continue;
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const std::vector<CObjectFacts>& facts = Facts(level);
        // Parents lie in the level above in the order of their children: the search for each
        // goes on from the last one. Once a parent is not found there, the rest read their own.
        const std::vector<CRegion*>& parents = CollectLevel(level - 1);
        // The lists and facts of the child level stay in use after these calls, so the references
        // for both levels must remain valid side by side.
        const std::vector<CObjectFacts>& parentFacts = Facts(level - 1);
        std::size_t parentAt = 0;
        bool parentsInOrder = true;
        const CRegion* shapeOwner = nullptr;
        COutlineShape parentShape;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            CRegion* parent = facts[i].parent;
            // Skipping comes before the search, so a skipped object neither moves parentAt nor
            // ends the ordered search.
            if (facts[i].temporary || parent == nullptr || facts[i].parentTemporary)
                continue;
            // Siblings in a row reuse parentShape. For children whose parents are P0, P0, P2, the
            // second needs no search and the third starts at index 0 and stops at 2, passing the
            // childless P1. A level thus costs about one pass over the parents instead of one per
            // child.
            if (parent != shapeOwner) {
                const auto found = parentsInOrder
                                       ? std::find(parents.begin() + std::ptrdiff_t(parentAt),
                                                   parents.end(), parent)
                                       : parents.end();
                // Once false, this stays false for the rest of the level, since the search is then
                // skipped. Otherwise each later miss could scan the remaining parents again.
                parentsInOrder = found != parents.end();
                if (parentsInOrder) {
                    parentAt = std::size_t(found - parents.begin());
                    parentShape = parentFacts[parentAt].shape;
                } else {
                    parentShape = COutlineShape::Of(parent->GetCoords());
                }
                // Set after either branch, so parentShape belongs to shapeOwner whenever it is
                // reused. It starts as null, which no parent reaching this point is, so the first
                // child loads a shape.
                shapeOwner = parent;
            }
            CheckIfRegionInsideParent(objects[i], facts[i].shape, parent, parentShape,
                                      message.get());
        }
    }
    AddIfNotEmpty(std::move(message), groups.warnings);
}

void CDocLayoutValidator::CheckIfNoLoopsInPolygons(const CGroups& groups)
{
    CValidationMessageTree message = CreateRuleMessage(
        "Intersecting Polygon Lines",
        "One ore more polygons have intersecting lines and therefore contain loops.",
        VALIDATE_NO_INTERSECTING_POLYGON_LINES);
    for (int level : FilteredLevels()) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const std::vector<CObjectFacts>& facts = Facts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // Without points or as a rectangle an outline has no loop: no copy to simplify and
            // test.
            const COutlineShape& shape = facts[i].shape;
            // Passing the points test also means that the object has an outline, which the Clone
            // call below dereferences.
            if (facts[i].temporary || shape.points == 0 || shape.rectangle)
                continue;
            CRegion* object = objects[i];
            // Repeated points and straight runs are no loops: test a simplified copy and leave
            // the object's own outline as it is.
            std::unique_ptr<CRegionPointList> copy(
                static_cast<CRegionPointList*>(object->GetCoords()->Clone()));
            copy->SimplifyPolygon();
            if (copy->HasIntersectingLines())
                AddObjectEntry(message.get(), object, LevelCaption(object));
        }
    }
    if (m_Layout->GetBorder() != nullptr && m_Layout->GetBorder()->HasIntersectingLines())
        AddPageEntry(message.get(), CValidationMessage::TYPE_BORDER, "Border");
    if (m_Layout->GetPrintSpace() != nullptr && m_Layout->GetPrintSpace()->HasIntersectingLines())
        AddPageEntry(message.get(), CValidationMessage::TYPE_PRINTSPACE, "Print space");
    AddIfNotEmpty(std::move(message), groups.errors);
}

void CDocLayoutValidator::CheckGhostRegions(const CGroups& groups)
{
    CValidationMessageTree message = CreateRuleMessage(
        "Regions without outline", "One ore more regions have no outline (ghost regions).",
        VALIDATE_GHOST_REGIONS);
    for (int level : FilteredLevels()) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const std::vector<CObjectFacts>& facts = Facts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // A single point encloses nothing and counts like no outline; from two points on, an
            // object is not reported by this rule.
            if (!facts[i].temporary && facts[i].shape.points <= 1)
                AddObjectEntry(message.get(), objects[i], LevelCaption(objects[i]));
        }
    }
    // An outline without points is a deleted border or print space, which a save leaves out.
    if (PointCount(m_Layout->GetBorder()) == 1)
        AddPageEntry(message.get(), CValidationMessage::TYPE_BORDER, "Border");
    if (PointCount(m_Layout->GetPrintSpace()) == 1)
        AddPageEntry(message.get(), CValidationMessage::TYPE_PRINTSPACE, "Print space");
    AddIfNotEmpty(std::move(message), groups.errors);
}

// Works the other way round from the border and parent rules: there one point outside is a
// finding, here one point inside is.
void CDocLayoutValidator::CheckPrintSpace(const CGroups& groups)
{
    const CRegionPointList* printSpace = m_Layout->GetPrintSpace();
    if (printSpace == nullptr)
        return;
    CValidationMessageTree message = CreateRuleMessage(
        "Print Space", "There are problems regarding the print space.", VALIDATE_PRINTSPACE);
    for (CRegion* region : CollectLevel(CRegion::TYPE_LAYOUT_REGION)) {
        const CUniString type = TextTypeOf(region);
        // Only these four types are expected outside the print space; regions of other types may
        // lie in it.
        if (type != u"page-number" && type != u"catch-word" && type != u"signature-mark"
            && type != u"marginalia")
            continue;
        // Non-null means at least one point was found inside. A marginalia region with three
        // corners outside and the fourth exactly on the print space's edge is therefore reported.
        const bool inside = FindPoint(region->GetCoords(),
                                      [printSpace](const CRegionPoint& point) {
                                          return printSpace->IsPointInside(point.x, point.y, true);
                                      })
                            != nullptr;
        if (inside) {
            CUniString caption("A ");
            caption.Append(type);
            caption.Append(" region is inside the print space!");
            AddObjectEntry(message.get(), region, caption);
        }
    }
    AddIfNotEmpty(std::move(message), groups.warnings);
}

} // namespace Ostrel
