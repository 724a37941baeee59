// The overlap and component rules of CDocLayoutValidator: objects of one level and layer that
// overlap each other (with their overlap area on request), and layout regions that cut through
// connected components of the black-and-white image.
//
// Neither rule compares every pair: a bounding-box index gives each object (each region) the
// objects (components) whose boxes meet its own, in layout (component) order, so the entries
// come in the same order as from a walk over all pairs.

#include "validation/DocLayoutValidator.h"

#include "foundation/ExtraMath.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/IntervalRepresentation.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "validation/BoundingBoxIndex.h"
#include "validation/RegionOverlap.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace Ostrel {

namespace {

// The bounding box of an outline with points; an invalid box otherwise.
QRect BoxOf(const CRegionPointList* outline)
{
    if (outline == nullptr || outline->GetNoPoints() == 0)
        return QRect();
    return QRect(QPoint(outline->GetBBX1(), outline->GetBBY1()),
                 QPoint(outline->GetBBX2(), outline->GetBBY2()));
}

// An edge of an outline (the last point joins the first) with its bounding box.
struct COutlineEdge
{
    const CRegionPoint* from;
    const CRegionPoint* to;
    int left;
    int top;
    int right;
    int bottom;
    bool ofA;
};

void AppendEdges(const CRegionPointList& outline, bool ofA, std::vector<COutlineEdge>& edges)
{
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        const CRegionPoint* end = p->GetNextPoint(true);
        edges.push_back({p, end, std::min(p->x, end->x), std::min(p->y, end->y),
                         std::max(p->x, end->x), std::max(p->y, end->y), ofA});
    }
}

// A point of a lies inside b or on its outline, or an edge of a crosses or touches an edge of b
// (the last point joins the first).
bool OutlinesOverlap(const CRegionPointList& a, const CRegionPointList& b)
{
    for (const CRegionPoint* p = a.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        if (b.IsPointInside(p->x, p->y, true))
            return true;
    }
    // Edges that meet share a point, so their boxes meet: taken by their left ends, each edge is
    // tested only against the edges of the other outline that begin before it ends and that it
    // meets in y, which keeps neighbours with long traced outlines from taking time in the
    // product of their points.
    std::vector<COutlineEdge> edges;
    edges.reserve(std::size_t(a.GetNoPoints()) + std::size_t(b.GetNoPoints()));
    AppendEdges(a, true, edges);
    AppendEdges(b, false, edges);
    std::sort(edges.begin(), edges.end(),
              [](const COutlineEdge& e, const COutlineEdge& f) { return e.left < f.left; });
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size() && edges[j].left <= edges[i].right; ++j) {
            if (edges[i].ofA == edges[j].ofA || edges[j].top > edges[i].bottom
                || edges[j].bottom < edges[i].top)
                continue;
            const COutlineEdge& p = edges[i].ofA ? edges[i] : edges[j];
            const COutlineEdge& q = edges[i].ofA ? edges[j] : edges[i];
            if (CExtraMath::DoLineSegmentsIntersect(p.from->x, p.from->y, p.to->x, p.to->y,
                                                    q.from->x, q.from->y, q.to->x, q.to->y, 0.0))
                return true;
        }
    }
    return false;
}

CUniString OverlapCaption(const CUniString& levelWord, CRegion* a, CRegion* b)
{
    CUniString caption = levelWord;
    caption.Append(a->GetId());
    caption.Append(" overlaps ");
    caption.Append(levelWord);
    caption.Append(b->GetId());
    return caption;
}

// Pixels of component outside the outline's filled area, given as map, the outline's mask with
// its top left pixel at (mapLeft, mapTop).
int CountOutsidePixels(const CConnectedComponent& component, const COpenCvBiLevelImage& map,
                       int mapLeft, int mapTop)
{
    const cv::Mat mask = map.GetMat();
    int outside = 0;
    for (int i = 0; i < component.GetRunCount(); ++i) {
        const CRun* run = component.GetRun(i);
        const int row = run->GetY() - mapTop;
        const int length = run->GetX2() - run->GetX1() + 1;
        if (row < 0 || row >= mask.rows) {
            outside += length;
            continue;
        }
        const unsigned char* pixels = mask.ptr<unsigned char>(row);
        for (int x = run->GetX1(); x <= run->GetX2(); ++x) {
            const int column = x - mapLeft;
            if (column < 0 || column >= mask.cols || pixels[column] != 0)
                ++outside;
        }
    }
    return outside;
}

// Whether the end points of the component's runs lie both inside (or on) and outside the
// outline.
bool Straddles(const CConnectedComponent& component, const CRegionPointList& outline)
{
    bool inside = false;
    bool outside = false;
    for (int i = 0; i < component.GetRunCount(); ++i) {
        const CRun* run = component.GetRun(i);
        for (int x : {run->GetX1(), run->GetX2()}) {
            if (outline.IsPointInside(x, run->GetY(), true))
                inside = true;
            else
                outside = true;
            if (inside && outside)
                return true;
        }
    }
    return false;
}

} // namespace

void CDocLayoutValidator::CheckForRegionOverlaps(const CGroups& groups, bool calculateArea)
{
    CValidationMessageTree overlapMessage = CreateRuleMessage(
        "Overlapping regions", "Some regions overlap each other", VALIDATE_REGIONS_DONT_OVERLAP);
    CValidationMessageTree areaMessage;
    if (calculateArea)
        areaMessage = CreateRuleMessage("Region overlap area", "Calculated region overlap area",
                                        CALCULATE_REGION_OVERLAP_AREA);
    const CLayerCollection* layers = m_Layout->GetLayers();
    if (layers != nullptr) {
        for (int level : FilteredLevels()) {
            const std::vector<CRegion*>& objects = CollectLevel(level);
            // Objects without points or temporary ones take part in no pair.
            const std::vector<CObjectFacts>& facts = Facts(level);
            std::vector<QRect> boxes;
            boxes.reserve(objects.size());
            for (std::size_t i = 0; i < objects.size(); ++i)
                boxes.push_back(facts[i].temporary ? QRect() : facts[i].shape.box);
            // Layers hold layout region ids: objects of the lower levels all count as being in
            // no layer, hence in the same one, and a region nested in another (a table's cell)
            // is in the layer of the region that holds it unless a layer names it. Without
            // layers every object is in no layer and the list stays empty.
            const std::vector<CTreePlace>* places =
                level == CRegion::TYPE_LAYOUT_REGION ? &TreePlaces() : nullptr;
            std::vector<const CLayer*> objectLayers;
            if (layers->GetSize() > 0 && places != nullptr) {
                const QHash<QString, const CLayer*>& layerOf = LayersByRegionId();
                objectLayers.reserve(objects.size());
                for (std::size_t i = 0; i < objects.size(); ++i) {
                    const CLayer* layer = layerOf.value(objects[i]->GetId());
                    if (layer == nullptr && (*places)[i].parent != NO_PARENT)
                        layer = objectLayers[(*places)[i].parent];
                    objectLayers.push_back(layer);
                }
            }
            const auto sameLayer = [&objectLayers](std::size_t a, std::size_t b) {
                return objectLayers.empty() || objectLayers[a] == objectLayers[b];
            };
            // A cell lies in its table by nature: no finding.
            const auto nested = [places](std::size_t a, std::size_t b) {
                return places != nullptr
                       && ((a < b && b < (*places)[a].end) || (b < a && a < (*places)[b].end));
            };
            // One representation per object, made when its first pair needs it: many objects
            // piled on one place would otherwise make a representation of each per pair.
            std::vector<std::unique_ptr<CIntervalRepresentation>> representations(
                calculateArea ? objects.size() : 0);
            const auto representation = [&](std::size_t i) {
                if (!representations[i])
                    representations[i] = MakeRepresentation(objects[i]);
                return representations[i].get();
            };
            CBoundingBoxIndex index(std::move(boxes));
            for (std::size_t a = 0; a < objects.size(); ++a) {
                for (int b : index.FindMeeting(index.GetBox(a))) {
                    const std::size_t other = std::size_t(b);
                    if (other == a || !sameLayer(a, other) || nested(a, other)
                        || !CheckRegionOverlap(objects[a], objects[other], overlapMessage.get())
                        || !calculateArea)
                        continue;
                    AddOverlapArea(objects[a], objects[other], representation(a),
                                   representation(other), areaMessage.get());
                }
            }
        }
    }
    AddIfNotEmpty(std::move(overlapMessage), groups.warnings);
    AddIfNotEmpty(std::move(areaMessage), groups.notes);
}

bool CDocLayoutValidator::CheckRegionOverlap(CRegion* a, CRegion* b,
                                             CValidationMessage* overlapMessage)
{
    if (a->GetCoords() == nullptr || b->GetCoords() == nullptr
        || !OutlinesOverlap(*a->GetCoords(), *b->GetCoords()))
        return false;
    AddObjectEntry(overlapMessage, a, OverlapCaption(LevelWord(a), a, b));
    return true;
}

std::unique_ptr<CIntervalRepresentation>
CDocLayoutValidator::MakeRepresentation(CRegion* object) const
{
    // The representation makes its outline isothetic and simplifies it: hand it a copy.
    auto outline = std::unique_ptr<CRegionPointList>(
        static_cast<CRegionPointList*>(object->GetCoords()->Clone()));
    // Removing the loops paints the outline into a pixel map of its bounding box. A damaged
    // outline reaching far beyond the page would take memory out of all proportion to the page
    // (a line one pixel wide and thousands of millions of rows long, a byte a row), and whether
    // it could be had would decide the answer: such an outline keeps its loops, whatever memory
    // there is. Its overlap areas still count the whole outline.
    const int width = m_Layout->GetWidth();
    const int height = m_Layout->GetHeight();
    bool removeLoops = true;
    if (width > 0 && height > 0) {
        outline->RecalculateBoundingBox();
        const std::int64_t pageBytes =
            (std::int64_t(width) + 2 + 7) / 8 * (std::int64_t(height) + 2);
        const std::int64_t outlineBytes =
            (std::int64_t(outline->GetBBX2()) - outline->GetBBX1() + 1 + 7) / 8
            * (std::int64_t(outline->GetBBY2()) - outline->GetBBY1() + 1);
        removeLoops = outlineBytes <= MAX_LOOP_MAP_PAGES * pageBytes + MIN_LOOP_MAP_BYTES;
    }
    if (!removeLoops)
        outline->ConvertToIsothetic(false);
    return std::make_unique<CIntervalRepresentation>(outline.get(), removeLoops, object);
}

std::int64_t CDocLayoutValidator::AddOverlapArea(CRegion* a, CRegion* b,
                                                 CIntervalRepresentation* representationA,
                                                 CIntervalRepresentation* representationB,
                                                 CValidationMessage* areaMessage)
{
    const CRegionOverlap overlap(representationA, representationB);
    const std::int64_t area = overlap.GetOverlapArea();

    auto entry = std::make_unique<CValidationMessage>(CValidationMessage::TYPE_REGION,
                                                      OverlapCaption(LevelWord(a), a, b),
                                                      VALIDATE_REGIONS_DONT_OVERLAP);
    entry->SetMsgObject(a);
    CUniString description;
    description.Append(area);
    entry->SetDescription(description);
    areaMessage->AddChild(entry.get());
    entry.release();
    return area;
}

void CDocLayoutValidator::CheckIfComponentsInsideRegions(COpenCvBiLevelImage* image,
                                                         const CGroups& groups)
{
    if (image == nullptr || !IsLevelInFilter(CRegion::TYPE_LAYOUT_REGION))
        return;
    CValidationMessageTree message = CreateRuleMessage(
        "Components partly outside region",
        "One ore more regions contain connected components that are partly outside the region.",
        VALIDATE_COMPONENTS_INSIDE_REGIONS);
    CConnectedComponents components;
    // Without an algorithm to stop it, the labelling fails only for want of memory: a rule
    // with part of the components would leave findings out.
    if (!components.CreateFromImage(image, true, true, m_MinComponentSize, nullptr, nullptr))
        throw std::bad_alloc();
    std::vector<QRect> boxes;
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* component = components.GetCC(i);
        boxes.emplace_back(QPoint(component->GetX1(), component->GetY1()),
                           QPoint(component->GetX2(), component->GetY2()));
    }
    // Only a component whose box meets the region's box can lie partly inside it.
    CBoundingBoxIndex index(std::move(boxes));

    for (CRegion* region : CollectLevel(CRegion::TYPE_LAYOUT_REGION)) {
        const CRegionPointList* outline = region->GetCoords();
        if (region->IsTemporary() || outline == nullptr || outline->GetNoPoints() == 0)
            continue;
        std::unique_ptr<COpenCvBiLevelImage> map;
        bool mapFailed = false;
        std::int64_t total = 0;
        int largest = 0;
        for (int i : index.FindMeeting(BoxOf(outline))) {
            const CConnectedComponent& component = *components.GetCC(i);
            if (!Straddles(component, *outline))
                continue;
            // The mask is made once per region, at its first straddling component.
            if (!map && !mapFailed) {
                map.reset(outline->CreateMap());
                mapFailed = !map;
            }
            if (mapFailed)
                break;
            const int outside =
                CountOutsidePixels(component, *map, outline->GetBBX1(), outline->GetBBY1());
            total += outside;
            largest = std::max(largest, outside);
        }
        if (largest < m_MinOutsideArea)
            continue;
        CUniString description;
        description.Append(largest);
        description.Append(" pixels outside for one component; ");
        description.Append(total);
        description.Append(" pixels outside in total");
        AddObjectEntry(message.get(), region, LevelCaption(region))->SetDescription(description);
    }
    AddIfNotEmpty(std::move(message), groups.notes);
}

} // namespace Ostrel
