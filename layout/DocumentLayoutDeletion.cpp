// The layout's temporary holding objects and the deletion of objects of every level, with the
// rule that moves the children of a deleted object to the temporary region, line or word.

#include "layout/DocumentLayout.h"

#include "geometry/RegionPointList.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/RegionIterator.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace Ostrel {

namespace {

// The first free temporary id of the stem: a retyped temporary region may still hold the plain
// one, and two objects of one layout must never share an id.
CUniString TemporaryId(CIdRegister<void*>* ids, const char* stem)
{
    CUniString id(stem);
    id.Append(CRegion::TEMP_ID_SUFFIX);
    for (int n = 2; ids->HasId(id); ++n) {
        id = CUniString(stem);
        id.Append(n);
        id.Append(CRegion::TEMP_ID_SUFFIX);
    }
    return id;
}

// The unit square at the origin: an outline that is valid but hardly ever hit by accident.
void GiveUnitSquare(CRegion* object)
{
    auto* outline = new CRegionPointList();
    outline->AddPoint(0, 0);
    outline->AddPoint(1, 0);
    outline->AddPoint(1, 1);
    outline->AddPoint(0, 1);
    object->SetCoords(outline);
}

bool IsSameOrBelow(const CRegion* object, const CRegion* ancestor)
{
    for (; object != nullptr; object = object->GetParent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

} // namespace

void CDocumentLayout::CreateTempRegions()
{
    // A temporary region whose type was changed can hold no line; a new one takes its place.
    if (m_TempTextRegion == nullptr
        || (m_TempTextLine == nullptr && TextRegionInfoOf(m_TempTextRegion) == nullptr)) {
        auto* region = new CLayoutRegion(this, TemporaryId(GetIdRegister(), "tempReg"), false);
        // The default region type may be another one: the temporary region is always text.
        region->SetRegionInfo(new CTextRegionInfo(this, region, false));
        region->SetRegionType(CLayoutRegion::TYPE_TEXT);
        GiveUnitSquare(region);
        m_TempTextRegion = region;
        AddRegion(region);
    }
    if (m_TempTextLine == nullptr) {
        auto* line =
            new CTextLine(this, TemporaryId(GetIdRegister(), "tempLine"), m_TempTextRegion, false);
        m_TempTextLine = line;
        TextRegionInfoOf(m_TempTextRegion)->AddTextLine(line);
        GiveUnitSquare(line);
    }
    if (m_TempWord == nullptr) {
        auto* word =
            new CWord(this, TemporaryId(GetIdRegister(), "tempWord"), m_TempTextLine, false);
        m_TempWord = word;
        m_TempTextLine->AddWord(word);
        GiveUnitSquare(word);
    }
}

CLayoutRegion* CDocumentLayout::GetTempTextRegion()
{
    if (m_TempTextRegion == nullptr)
        CreateTempRegions();
    return m_TempTextRegion;
}

CTextLine* CDocumentLayout::GetTempTextLine()
{
    if (m_TempTextLine == nullptr)
        CreateTempRegions();
    return m_TempTextLine;
}

CWord* CDocumentLayout::GetTempWord()
{
    if (m_TempWord == nullptr)
        CreateTempRegions();
    return m_TempWord;
}

void CDocumentLayout::ForgetTemporaryObjects(const CRegion* object)
{
    if (object == nullptr)
        return;
    if (IsSameOrBelow(m_TempWord, object))
        m_TempWord = nullptr;
    if (IsSameOrBelow(m_TempTextLine, object))
        m_TempTextLine = nullptr;
    if (m_TempTextRegion == object)
        m_TempTextRegion = nullptr;
}

bool CDocumentLayout::AnnounceRegionRemoval(CLayoutRegion* region, bool keepChildren)
{
    bool replacedTemp = false;
    if (CTextRegionInfo* info = keepChildren ? TextRegionInfoOf(region) : nullptr) {
        // The temporary region cannot take its own lines: a new temporary region takes them,
        // and with them the temporary line and word they may include.
        if (region == m_TempTextRegion) {
            m_TempTextRegion = nullptr;
            replacedTemp = true;
        }
        // Not GetTempTextRegion: a temporary region that a caller retyped has lost its lines'
        // container, and CreateTempRegions then makes a new one to take the lines.
        CreateTempRegions();
        auto* target = dynamic_cast<CTextRegionInfo*>(m_TempTextRegion->GetRegionInfo());
        for (int i = target != nullptr ? info->GetTextLineCount() - 1 : -1; i >= 0; --i) {
            CTextLine* line = info->GetTextLine(i);
            target->AddTextLine(line);
            info->RemoveTextLine(i);
        }
    }
    NotifyRemoveRegion(region);
    return replacedTemp;
}

void CDocumentLayout::GiveTempRegionItsId()
{
    // The replacement could not take the plain temporary id while the old region held it.
    if (m_TempTextRegion != nullptr)
        m_TempTextRegion->SetId(TemporaryId(GetIdRegister(), "tempReg"), true);
}

void CDocumentLayout::DeleteRegion(int index, bool keepChildren)
{
    CLayoutRegion* region = GetRegion(index);
    if (region == nullptr)
        return;
    const bool replacedTemp = AnnounceRegionRemoval(region, keepChildren);
    // Out of the list before it goes, so that no listener of the region finds it there.
    m_Regions.erase(std::find(m_Regions.begin(), m_Regions.end(), region));
    delete region;
    if (replacedTemp)
        GiveTempRegionItsId();
}

void CDocumentLayout::DeleteRegions(const std::vector<CRegion*>& objects, bool keepChildren)
{
    const std::unordered_set<const CRegion*> listed(m_Regions.begin(), m_Regions.end());
    std::unordered_set<const CRegion*> leaving;
    std::vector<CLayoutRegion*> announced;
    bool replacedTemp = false;
    // Listeners hear where the announcements end, while the regions are still whole, and may do
    // their share for all of them then.
    NotifyRemovalsBegun();
    try {
        for (CRegion* object : objects) {
            if (listed.count(object) == 0 || !leaving.insert(object).second)
                continue;
            auto* region = static_cast<CLayoutRegion*>(object);
            replacedTemp = AnnounceRegionRemoval(region, keepChildren) || replacedTemp;
            announced.push_back(region);
        }
    } catch (...) {
        NotifyRemovalsEnded();
        throw;
    }
    NotifyRemovalsEnded();
    // Each stays whole in the list until all were announced, so that no listener finds a freed
    // one there.
    m_Regions.erase(std::remove_if(m_Regions.begin(), m_Regions.end(),
                                   [&leaving](const CLayoutRegion* region) {
                                       return leaving.count(region) != 0;
                                   }),
                    m_Regions.end());
    for (CLayoutRegion* region : announced)
        delete region;
    if (replacedTemp)
        GiveTempRegionItsId();
}

void CDocumentLayout::DeleteRegion(CRegion* object, bool keepChildren)
{
    if (object == nullptr)
        return;
    if (object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION) {
        const auto position = std::find(m_Regions.begin(), m_Regions.end(), object);
        if (position != m_Regions.end())
            DeleteRegion(static_cast<int>(position - m_Regions.begin()), keepChildren);
        return;
    }

    const std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(this, object->GetTypeId(), nullptr));
    if (iterator == nullptr || !iterator->HasNext())
        return;

    // Only objects below a region in this layout's list are deleted here.
    const CRegion* top = object;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    if (std::find(m_Regions.begin(), m_Regions.end(), top) == m_Regions.end())
        return;

    CRegion* parent = object->GetParent();
    switch (parent->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        if (CTextRegionInfo* info = TextRegionInfoOf(parent))
            info->DeleteTextLine(object, keepChildren);
        break;
    case CRegion::TYPE_TEXT_LINE:
        static_cast<CTextLine*>(parent)->DeleteWord(object, keepChildren);
        break;
    case CRegion::TYPE_WORD:
        static_cast<CWord*>(parent)->DeleteGlyph(object);
        break;
    default:
        break;
    }
}

void CTextRegionInfo::MoveWordsToTempLine(CTextLine* line)
{
    // The temporary line cannot take its own words: a new temporary line takes them, and with
    // them the temporary word they may include.
    if (line == m_Layout->GetTempTextLine())
        m_Layout->SetTempTextLine(nullptr);
    CTextLine* target = m_Layout->GetTempTextLine();
    for (int i = line->GetWordCount() - 1; i >= 0; --i) {
        CWord* word = line->GetWord(i);
        target->AddWord(word);
        line->RemoveWord(i);
    }
}

void CTextLine::MoveGlyphsToTempWord(CWord* word)
{
    if (word == m_Layout->GetTempWord())
        m_Layout->SetTempWord(nullptr);
    CWord* target = m_Layout->GetTempWord();
    for (int i = word->GetGlyphCount() - 1; i >= 0; --i) {
        CGlyph* glyph = word->GetGlyph(i);
        target->AddGlyph(glyph);
        word->RemoveGlyph(i);
    }
}

} // namespace Ostrel
