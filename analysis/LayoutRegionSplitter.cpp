#include "analysis/LayoutRegionSplitter.h"

#include "analysis/ReassignRegions.h"
#include "geometry/CreateRegionFromPixelMap.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

namespace Ostrel {

namespace {

const char16_t* const NO_REGION = u"No region could be associated with the split line.";
const char16_t* const NOT_DIVIDED = u"The split line does not divide the region into parts.";
const char16_t* const TOO_LARGE = u"The region is too large to be split.";

} // namespace

CLayoutRegionSplitter::CLayoutRegionSplitter(std::unique_ptr<std::vector<CRegionPoint>> splitLine,
                                             CDocumentLayout* layout, CLayer* layer)
    : m_Layout(layout), m_SplitLine(std::move(splitLine)), m_Layer(layer)
{
}

CLayoutRegionSplitter::~CLayoutRegionSplitter() = default;

CUniString CLayoutRegionSplitter::GetLogMessage()
{
    CUniString message("LayoutRegionSplitter ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CLayoutRegionSplitter::DoRun()
{
    if (m_Layout == nullptr) {
        SetSuccess(false);
        return;
    }
    CLayoutRegion* region =
        m_Layout->GetRegion(m_Layout->FindRegionOfLine(m_SplitLine.get(), m_Layer));
    if (region == nullptr || region->IsTemporary()) {
        m_Message = NO_REGION;
        SetSuccess(false);
        return;
    }
    SetProgress(5);
    PartVector parts = SplitPolygon(region);
    SetProgress(99);
    // A single piece means the line cut nothing off; the region stays as it was.
    if (parts.size() < 2) {
        if (m_Message.isEmpty() && (!parts.empty() || !HasStopSignal()))
            m_Message = NOT_DIVIDED;
        SetSuccess(false);
        return;
    }
    CreateRegions(region, parts);
    MoveNestedRegions(region);
    TakeReadingOrderPlace(region);
    // Which piece a link or join was meant for cannot be told: every piece keeps it.
    m_Layout->PassRelationsOn(region->GetId(), m_NewRegions);

    std::vector<CRegion*> lines;
    if (CTextRegionInfo* info = TextRegionInfoOf(region)) {
        for (int i = 0; i < info->GetTextLineCount(); ++i)
            lines.push_back(info->GetTextLine(i));
    }
    // The lines wait in the temporary text region until the reassigner places them.
    m_Layout->DeleteRegion(region, true);
    if (!lines.empty()) {
        CReassignRegions reassigner(m_Layout, &lines, false);
        reassigner.Run();
        m_AllTextLinesReassigned = reassigner.GetReassignedCount() == int(lines.size());
    }
    SetSuccess(true);
}

CLayoutRegionSplitter::PartVector CLayoutRegionSplitter::SplitPolygon(CLayoutRegion* region)
{
    PartVector parts;
    if (region->GetCoords() == nullptr || m_SplitLine == nullptr)
        return parts;
    std::unique_ptr<CRegionPointList> outline(
        static_cast<CRegionPointList*>(region->GetCoords()->Clone()));
    outline->ConvertToIsothetic(true);
    SetProgress(7);
    if (HasStopSignal())
        return parts;
    std::unique_ptr<COpenCvBiLevelImage> mask(outline->CreateMap());
    const int left = outline->GetBBX1();
    const int top = outline->GetBBY1();
    outline.reset();
    SetProgress(10);
    if (mask == nullptr) {
        m_Message = TOO_LARGE;
        return parts;
    }

    const std::vector<CRegionPoint>& line = *m_SplitLine;
    for (std::size_t i = 1; i < line.size(); ++i)
        mask->DrawLine(line[i - 1].x - left, line[i - 1].y - top, line[i].x - left, line[i].y - top,
                       false, true);
    if (HasStopSignal())
        return parts;
    CConnectedComponents pieces;
    if (!pieces.CreateFromImage(mask.get(), true, true, 0, this, nullptr))
        return parts;
    SetProgress(15);

    CRegionMap map;
    if (!map.Create(mask->GetWidth(), mask->GetHeight(), left, top)) {
        m_Message = TOO_LARGE;
        return parts;
    }
    const double step = (99.0 - 15.0) / pieces.GetCcCount();
    double progress = 15.0;
    for (int c = 0; c < pieces.GetCcCount(); ++c) {
        const CConnectedComponent* piece = pieces.GetCC(c);
        map.SetAll(false);
        for (int r = 0; r < piece->GetRunCount(); ++r) {
            const CRun* run = piece->GetRun(r);
            for (int x = run->GetX1(); x <= run->GetX2(); ++x)
                map.SetValueDirect(x, run->GetY(), true);
        }
        auto part = std::make_unique<CRegionPointList>();
        CCreateRegionFromPixelMap(&map, part.get(), 0, 0).Run();
        if (part->GetNoPoints() >= 2)
            parts.push_back(std::move(part));
        progress += step;
        SetProgress(int(progress));
        if (HasStopSignal())
            return PartVector();
    }
    return parts;
}

void CLayoutRegionSplitter::MoveNestedRegions(CLayoutRegion* region)
{
    if (m_NewRegions.empty())
        return;
    for (CLayoutRegion* nested : region->TakeRegions()) {
        CRegion* target = m_NewRegions.front();
        if (const CRegionPointList* outline = nested->GetCoords();
            outline != nullptr && outline->GetNoPoints() > 0) {
            const int x = outline->GetBBX1() + (outline->GetBBX2() - outline->GetBBX1()) / 2;
            const int y = outline->GetBBY1() + (outline->GetBBY2() - outline->GetBBY1()) / 2;
            for (CRegion* part : m_NewRegions)
                if (part->GetCoords()->IsPointInside(x, y, true)) {
                    target = part;
                    break;
                }
        }
        static_cast<CLayoutRegion*>(target)->AddRegion(nested);
    }
}

void CLayoutRegionSplitter::TakeReadingOrderPlace(const CLayoutRegion* region)
{
    const CReadingOrder* order = m_Layout->GetReadingOrder();
    CReadingOrderGroup* root = order != nullptr ? order->GetRoot() : nullptr;
    CReadingOrderRegionRef* entry =
        root != nullptr ? root->FindRegionRef(region->GetId()) : nullptr;
    if (entry == nullptr)
        return;
    CReadingOrderGroup* group = entry->GetParentGroup();
    int place = group->GetIndexOfElement(entry);
    for (CRegion* piece : m_NewRegions) {
        auto* pieceEntry = new CReadingOrderRegionRef(group, piece->GetId());
        if (group->InsertElementAt(pieceEntry, place + 1))
            ++place;
        else
            delete pieceEntry;
    }
}

void CLayoutRegionSplitter::CreateRegions(CLayoutRegion* region, PartVector& parts)
{
    CLayerCollection* layers = m_Layout->GetLayers();
    CLayer* layer = layers != nullptr ? layers->GetLayerOfRegionRef(region->GetId()) : nullptr;
    for (std::unique_ptr<CRegionPointList>& part : parts) {
        CLayoutRegion* copy = region->Clone(m_Layout, false);
        copy->SetCoords(part.release());
        copy->SetId(m_Layout->GetIdRegister()->GetValidId(), true);
        m_Layout->AddRegion(copy);
        m_NewRegions.push_back(copy);
        // Also after a split restricted to a layer: the pieces stay where the region was.
        if (layer != nullptr)
            layers->AddRegionRefToLayer(copy->GetId(), layer);
    }
}

} // namespace Ostrel
