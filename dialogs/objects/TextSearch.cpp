#include "dialogs/objects/TextSearch.h"

#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/LevelText.h"
#include "layout/RegionIterator.h"
#include "layout/TextRegionInfo.h"

#include <memory>

namespace Ostrel {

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
    return object;
}

CRegion* CTextSearch::SearchLevel(CDocumentLayout* layout, CRegion* start, int& offset,
                                  const QString& text)
{
    CRegion* object = start;
    int from = offset;
    bool again = false;
    while (object) {
        const int position = FindTextInObject(text, object, from);
        if (position >= 0) {
            offset = from + position + static_cast<int>(text.size());
            return object;
        }
        // The start is searched a second time, from its beginning, and that ends the level.
        if (again)
            break;
        object = layout->GetNextRegion(object, nullptr, true);
        from = 0;
        again = object == start;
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
            level = level % 4 + 1;
            first = FirstObjectOfLevel(layout, level);
            from = 0;
        }
        CRegion* found = first ? SearchLevel(layout, first, from, text) : nullptr;
        if (found) {
            const CRegionIdentifier identifier(found);
            if (m_FirstMatch.IsNull() || identifier != m_FirstMatch || from != m_FirstOffset) {
                if (m_FirstMatch.IsNull()) {
                    m_FirstMatch = identifier;
                    m_FirstOffset = from;
                }
                offset = from;
                return found;
            }
        }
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

void CTextSearch::Clear()
{
    m_LastFound = CRegionIdentifier();
    m_LastOffset = 0;
    m_FirstMatch = CRegionIdentifier();
    m_FirstOffset = 0;
}

} // namespace Ostrel
