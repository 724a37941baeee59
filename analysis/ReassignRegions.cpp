/*
 * Moves layout objects to the parent that lies under the centre of their bounding box. DoRun goes
 * through the list and picks a handler by type id; each handler takes the centre from GetCenter,
 * asks the layout what lies there, and moves the object only if that differs from its current
 * parent. The run succeeds if a handler found a parent, even when nothing had to move, while
 * m_ReassignedCount grows only on real moves.
 */
#include "analysis/ReassignRegions.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

CReassignRegions::CReassignRegions(CDocumentLayout* layout, std::vector<CRegion*>* objects,
                                   bool ownsObjects)
    : m_OwnsObjects(ownsObjects), m_Layout(layout), m_Objects(objects)
{
}

CReassignRegions::~CReassignRegions()
{
    if (m_OwnsObjects)
        delete m_Objects;
}

CUniString CReassignRegions::GetLogMessage()
{
    CUniString message("ReassignRegions ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CReassignRegions::DoRun()
{
    if (m_Objects == nullptr || m_Objects->empty() || m_Layout == nullptr)
        return;
    const double step = 100.0 / double(m_Objects->size());
    double progress = 0.0;
    bool found = false;
    for (CRegion* object : *m_Objects) {
        // The layout's temporary line and word are found by their ids: moved into a regular
        // parent, the page would read back differently and an undo would bring back a second one.
        const bool movable = object != nullptr && !object->IsTemporary();
        // Null and temporary objects take the unknown type and so fall to the default branch, yet
        // still advance the progress.
        switch (movable ? object->GetTypeId() : CRegion::TYPE_UNKNOWN) {
        case CRegion::TYPE_TEXT_LINE:
            // The handler stands left of the ||, so it runs even when found is already true; the
            // other way round, the first success would keep later objects from being moved.
            found = ReassignTextLine(static_cast<CTextLine*>(object)) || found;
            break;
        case CRegion::TYPE_WORD:
            found = ReassignWord(static_cast<CWord*>(object)) || found;
            break;
        case CRegion::TYPE_GLYPH:
            found = ReassignGlyph(static_cast<CGlyph*>(object)) || found;
            break;
        default:
            break;
        }
        SetProgress(int(progress));
        progress += step;
    }
    SetSuccess(found);
}

bool CReassignRegions::GetCenter(const CRegion* object, CRegionPoint& centre)
{
    const CRegionPointList* outline = object->GetCoords();
    if (outline == nullptr || outline->GetNoPoints() < 1)
        return false;
    const int x1 = outline->GetBBX1();
    const int y1 = outline->GetBBY1();
    // Half the extent is added to the lower edge in integer arithmetic: a box from 10 to 15 gives
    // 10 + 5 / 2 = 12.
    centre = CRegionPoint(x1 + (outline->GetBBX2() - x1) / 2, y1 + (outline->GetBBY2() - y1) / 2);
    return true;
}

bool CReassignRegions::ReassignTextLine(CTextLine* line)
{
    CRegionPoint centre;
    if (!GetCenter(line, centre))
        return false;
    CLayoutRegion* region =
        m_Layout->GetRegion(m_Layout->FindRegionOfPoint(centre.x, centre.y, nullptr));
    if (region == nullptr)
        return false;
    if (region == line->GetParent())
        return true;
    // The target is settled before the line leaves its old parent, so a region without text
    // information leaves the line where it was.
    CTextRegionInfo* target = TextRegionInfoOf(region);
    if (target == nullptr)
        return false;
    if (CTextRegionInfo* source = TextRegionInfoOf(line->GetParent()))
        source->RemoveTextLine(line);
    target->AddTextLine(line);
    ++m_ReassignedCount;
    return true;
}

bool CReassignRegions::ReassignWord(CWord* word)
{
    CRegionPoint centre;
    if (!GetCenter(word, centre))
        return false;
    CTextLine* line = m_Layout->FindTextLineOfPoint(centre.x, centre.y, false);
    if (line == nullptr)
        return false;
    if (line != word->GetParent()) {
        // The cast yields null for a missing parent or one that is not a text line; the word is
        // then only added.
        if (auto* source = dynamic_cast<CTextLine*>(word->GetParent()))
            source->RemoveWord(word);
        line->AddWord(word);
        ++m_ReassignedCount;
    }
    return true;
}

bool CReassignRegions::ReassignGlyph(CGlyph* glyph)
{
    CRegionPoint centre;
    if (!GetCenter(glyph, centre))
        return false;
    CWord* word = m_Layout->FindWordOfPoint(centre.x, centre.y, false);
    if (word == nullptr)
        return false;
    if (word != glyph->GetParent()) {
        if (auto* source = dynamic_cast<CWord*>(glyph->GetParent()))
            source->RemoveGlyph(glyph);
        word->AddGlyph(glyph);
        ++m_ReassignedCount;
    }
    return true;
}

} // namespace Ostrel
