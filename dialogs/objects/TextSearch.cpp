/*
 * Finds the next occurrence of a lower-case string in the texts of a page's regions, lines, words
 * and glyphs. SearchObjects picks the level and leaves it to SearchLevel, which builds a fresh
 * visiting list with SearchOrder and tests one object after another through FindTextInObject. The
 * offset travels by reference and comes back as the end of the match, so a result passed in again
 * as start and offset leads to the next one. Between calls the search itself relies only on the
 * first match; the last found pair is kept for the caller.
 */
#include "dialogs/objects/TextSearch.h"

#include "analysis/TextHierarchy.h"

#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/LevelText.h"
#include "layout/RegionIterator.h"
#include "layout/TextRegionInfo.h"

#include <algorithm>
#include <memory>

namespace Ostrel {

// Characters outside the BMP are surrogate pairs here, so they match only in the same case.
QString CTextSearch::LowerCaseUnits(const QString& text)
{
    QString lower = text;
    for (QChar& unit : lower)
        // A lone surrogate unit has no case and stays.
        unit = unit.toLower();
    return lower;
}

QString CTextSearch::TextOf(CRegion* object)
{
    if (object && object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION) {
        const CTextRegionInfo* info = TextRegionInfoOf(object);
        return info ? QString(info->GetTextUnicode()) : QString();
    }
    return LevelTextUnicodeOf(object);
}

int CTextSearch::FindTextInObject(const QString& text, CRegion* object, int offset)
{
    // An offset at or past the end leaves an empty remainder, which counts as no match.
    const QString remainder = TextOf(object).mid(offset);
    if (remainder.isEmpty())
        return -1;
    return static_cast<int>(LowerCaseUnits(remainder).indexOf(text));
}

CRegion* CTextSearch::FirstObjectOfLevel(CDocumentLayout* layout, int level)
{
    if (level < CRegion::TYPE_LAYOUT_REGION || level > CRegion::TYPE_GLYPH)
        level = CRegion::TYPE_LAYOUT_REGION;
    std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(layout, level, nullptr));
    if (!iterator)
        return nullptr;
    CRegion* object = iterator->Next();
    if (object && object->IsTemporary())
        object = iterator->Next();
    if (!object) {
        const std::vector<CRegion*> order = SearchOrder(layout, level);
        object = order.empty() ? nullptr : order.front();
    }
    return object;
}

std::vector<CRegion*> CTextSearch::SearchOrder(CDocumentLayout* layout, int level)
{
    // The containers of every level, the temporary ones included, as the layout's own steps take
    // them: the navigation order of the regions, each followed by the regions nested in it.
    std::vector<CRegion*> containers;
    for (CRegion* region : *layout->SortRegions())
        for (CLayoutRegion* nested : static_cast<CLayoutRegion*>(region)->GetRegionTree())
            containers.push_back(nested);
    for (int below = CRegion::TYPE_LAYOUT_REGION; below < level; ++below) {
        std::vector<CRegion*> children;
        for (CRegion* container : containers) {
            std::vector<CRegion*> own = TextHierarchy::ChildrenOf(container);
            // Lines top to bottom, words and glyphs left to right, as the layout steps them.
            CRegion::SortByPosition(&own, below != CRegion::TYPE_LAYOUT_REGION, true);
            children.insert(children.end(), own.begin(), own.end());
        }
        containers = std::move(children);
    }
    // Temporary objects go only now, after the descent, so that the children of a temporary
    // container are still reached.
    containers.erase(std::remove_if(containers.begin(), containers.end(),
                                    [](CRegion* object) { return object->IsTemporary(); }),
                     containers.end());
    return containers;
}

CRegion* CTextSearch::SearchLevel(CDocumentLayout* layout, CRegion* start, int& offset,
                                  const QString& text)
{
    // The start, the others from the one after it around to the one before it, then the start
    // from its beginning. A start outside the order (a temporary object) comes before all.
    const std::vector<CRegion*> order = SearchOrder(layout, start->GetTypeId());
    const auto at = std::find(order.begin(), order.end(), start);
    // With the order A, B, C and start B the visits are B, C, A, B. The second B finds matches
    // that lie before the offset, and also the match the caller came from when it is the only one.
    std::vector<CRegion*> visits{start};
    if (at != order.end()) {
        visits.insert(visits.end(), at + 1, order.end());
        visits.insert(visits.end(), order.begin(), at);
    } else {
        visits.insert(visits.end(), order.begin(), order.end());
    }
    visits.push_back(start);
    int from = offset;
    for (CRegion* object : visits) {
        const int position = FindTextInObject(text, object, from);
        if (position >= 0) {
            // From offset 4 in "foo bar foo", "foo" is found at 4 of the remainder, so the new
            // offset is 4 + 4 + 3 = 11.
            offset = from + position + static_cast<int>(text.size());
            return object;
        }
        from = 0;
    }
    offset = 0;
    return nullptr;
}

CRegion* CTextSearch::SearchObjects(CDocumentLayout* layout, CRegion* start, int& offset,
                                    bool allLevels, const QString& text)
{
    if (!allLevels)
        return SearchLevel(layout, start, offset, text);
    int level = start->GetTypeId();
    CRegion* first = start;
    int from = offset;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // Steps 1, 2, 3, 4 and back to 1; four rounds visit each level once.
            level = level % 4 + 1;
            first = FirstObjectOfLevel(layout, level);
            from = 0;
        }
        CRegion* found = first ? SearchLevel(layout, first, from, text) : nullptr;
        if (found) {
            const CRegionIdentifier identifier(found);
            // Coming back to the same object and end offset means the level has been walked round,
            // so the match is not reported again and the next level gets its turn.
            if (m_FirstMatch.IsNull() || identifier != m_FirstMatch || from != m_FirstOffset) {
                if (m_FirstMatch.IsNull()) {
                    m_FirstMatch = identifier;
                    m_FirstOffset = from;
                }
                offset = from;
                return found;
            }
        }
        // The next level, or the next call after the last round, must record a first match of its
        // own.
        m_FirstMatch.SetNull();
    }
    offset = 0;
    return nullptr;
}

void CTextSearch::SetLastFound(CRegion* object, int offset)
{
    m_LastFound = CRegionIdentifier(object);
    m_LastOffset = offset;
}

// Needed before searching for another text: a kept first match of "foo" ending at 3 would make
// "oo", ending there too, look like a finished pass.
void CTextSearch::Clear()
{
    m_LastFound = CRegionIdentifier();
    m_LastOffset = 0;
    m_FirstMatch = CRegionIdentifier();
    m_FirstOffset = 0;
}

} // namespace Ostrel
