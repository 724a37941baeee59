// Finding the objects of a layout by id, under a point and along a polyline drawn by the user.

#include "layout/DocumentLayout.h"

#include "geometry/RegionPointList.h"
#include "layout/ChildList.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/RegionFreq.h"
#include "layout/RegionIdentifier.h"
#include "layout/RegionIterator.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Ostrel {

namespace {

bool ContainsPoint(const CRegion* object, int x, int y, bool onLineCounts)
{
    return object->GetCoords() != nullptr && object->GetCoords()->IsPointInside(x, y, onLineCounts);
}

// The index of the first child whose outline holds the point, or -1.
template <typename T>
short ChildOfPoint(const ChildList::Owned<T>& children, int x, int y, bool onLineCounts)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (ContainsPoint(children[i].get(), x, y, onLineCounts))
            return static_cast<short>(i);
    }
    return -1;
}

// The index of the first temporary child, or -1.
template <typename T>
short TemporaryChild(const ChildList::Owned<T>& children)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->IsTemporary())
            return static_cast<short>(i);
    }
    return -1;
}

// The index of the child, not temporary, that childOfPoint finds for most points of the
// polyline (see VoteAlongLine).
template <typename T, typename ChildOfPointFunction>
short NonTemporaryChildOfLine(const ChildList::Owned<T>& children,
                              const std::vector<CRegionPoint>& points,
                              ChildOfPointFunction childOfPoint)
{
    return static_cast<short>(VoteAlongLine(points, [&children, &childOfPoint](int x, int y) {
        const short index = childOfPoint(x, y);
        return index >= 0 && !children[static_cast<std::size_t>(index)]->IsTemporary() ? index : -1;
    }));
}

std::vector<CRegionPoint> CopyPoints(const CRegionPoint* points, int count)
{
    if (points == nullptr || count <= 0)
        return {};
    return std::vector<CRegionPoint>(points, points + count);
}

// The object of identifier's level below the text region, line and word its path ids name, or
// null.
CRegion* FindOnPath(const std::vector<CLayoutRegion*>& regions, const CRegionIdentifier& identifier)
{
    const int type = identifier.m_Type;
    for (CLayoutRegion* region : regions) {
        CTextRegionInfo* info = TextRegionInfoOf(region);
        if (region->GetId() != identifier.m_RegionId || info == nullptr)
            continue;
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            if (type == CRegion::TYPE_TEXT_LINE) {
                if (line->GetId() == identifier.m_Id)
                    return line;
                continue;
            }
            if (line->GetId() != identifier.m_TextLineId)
                continue;
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                if (type == CRegion::TYPE_WORD) {
                    if (word->GetId() == identifier.m_Id)
                        return word;
                    continue;
                }
                if (word->GetId() != identifier.m_WordId)
                    continue;
                for (int g = 0; g < word->GetGlyphCount(); ++g) {
                    if (word->GetGlyph(g)->GetId() == identifier.m_Id)
                        return word->GetGlyph(g);
                }
            }
        }
    }
    return nullptr;
}

// Below this many identifiers FindRegions looks each one up alone: building the indexes walks a
// whole level, which costs more than a few searches along the path ids.
constexpr std::size_t INDEXED_LOOKUP = 32;

// The ids FindOnPath compares for an object of a level: its region's id and its own for a text
// line; also its line's id for a word, and its line's and word's ids for a glyph.
using PathKey = std::array<QString, 4>;

PathKey PathKeyOf(const CRegionIdentifier& identifier)
{
    switch (identifier.m_Type) {
    case CRegion::TYPE_TEXT_LINE:
        return {identifier.m_RegionId, QString(), QString(), identifier.m_Id};
    case CRegion::TYPE_WORD:
        return {identifier.m_RegionId, identifier.m_TextLineId, QString(), identifier.m_Id};
    default:
        return {identifier.m_RegionId, identifier.m_TextLineId, identifier.m_WordId,
                identifier.m_Id};
    }
}

// Calls visit (object, line, word) for each object of a level (2 to 4) below the region's own
// lines, in their order, with the line and the word that hold it (null for its own level and
// those above), until visit returns true; returns that object, or null.
template <typename Visit>
CRegion* VisitLevel(CLayoutRegion* region, int level, Visit visit)
{
    CTextRegionInfo* info = TextRegionInfoOf(region);
    for (int l = 0; info != nullptr && l < info->GetTextLineCount(); ++l) {
        CTextLine* line = info->GetTextLine(l);
        if (level == CRegion::TYPE_TEXT_LINE) {
            if (visit(line, nullptr, nullptr))
                return line;
            continue;
        }
        for (int w = 0; w < line->GetWordCount(); ++w) {
            CWord* word = line->GetWord(w);
            if (level == CRegion::TYPE_WORD) {
                if (visit(word, line, nullptr))
                    return word;
                continue;
            }
            for (int g = 0; g < word->GetGlyphCount(); ++g) {
                if (visit(word->GetGlyph(g), line, word))
                    return word->GetGlyph(g);
            }
        }
    }
    return nullptr;
}

// The objects of a level (2 to 4) by the ids FindOnPath compares, walked in its order; where
// several objects share those ids the first stays, as FindOnPath returns the first.
std::map<PathKey, CRegion*> IndexPaths(const std::vector<CLayoutRegion*>& regions, int type)
{
    std::map<PathKey, CRegion*> index;
    for (CLayoutRegion* region : regions) {
        const QString regionId = region->GetId();
        VisitLevel(region, type, [&](CRegion* object, CTextLine* line, CWord* word) {
            index.emplace(PathKey{regionId, line ? QString(line->GetId()) : QString(),
                                  word ? QString(word->GetId()) : QString(), object->GetId()},
                          object);
            return false;
        });
    }
    return index;
}

// The first object of each id of a level in iteration order, as FindRegion (level, id) finds it.
// A selection of every region of a big page is looked up on every command update, and each
// look-up of an id scattered over the page's memory is a cache miss: the objects sit in flat
// open-addressed tables, with no node made and no id copied, and they are also found by where
// their ids' characters lie. An identifier made from an object shares its id's characters, so
// it is found without reading them or the object; the same characters are the same id.
class CIdIndex
{
public:
    CIdIndex(CDocumentLayout* layout, int level)
    {
        std::vector<CRegion*> objects;
        if (level == CRegion::TYPE_LAYOUT_REGION)
            objects.reserve(static_cast<std::size_t>(layout->GetRegionCount()));
        const std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(layout, level, nullptr));
        while (CRegion* object = iterator->Next())
            objects.push_back(object);
        // At most half full, so that a miss ends after a probe or two.
        std::size_t size = 16;
        while (size < 2 * objects.size())
            size *= 2;
        m_ById.resize(size);
        m_ByPlace.resize(size);
        m_Mask = size - 1;
        for (CRegion* object : objects) {
            const CUniString id = object->GetId();
            const std::size_t hash = qHash(id);
            std::size_t at = hash & m_Mask;
            while (m_ById[at].object != nullptr
                   && !(m_ById[at].hash == hash && m_ById[at].object->GetId() == id))
                at = (at + 1) & m_Mask;
            if (m_ById[at].object == nullptr)
                m_ById[at] = {hash, object};
            // The characters name the object found by the id, the first one that has it.
            const Place place{id.constData(), id.size()};
            std::size_t placeAt = HashPlace(place) & m_Mask;
            while (m_ByPlace[placeAt].object != nullptr && !(m_ByPlace[placeAt].place == place))
                placeAt = (placeAt + 1) & m_Mask;
            if (m_ByPlace[placeAt].object == nullptr)
                m_ByPlace[placeAt] = {place, m_ById[at].object};
        }
    }

    // Null when no object has the id.
    CRegion* Find(const QString& id) const
    {
        const Place place{id.constData(), id.size()};
        for (std::size_t at = HashPlace(place) & m_Mask; m_ByPlace[at].object != nullptr;
             at = (at + 1) & m_Mask) {
            if (m_ByPlace[at].place == place)
                return m_ByPlace[at].object;
        }
        const std::size_t hash = qHash(id);
        for (std::size_t at = hash & m_Mask; m_ById[at].object != nullptr;
             at = (at + 1) & m_Mask) {
            if (m_ById[at].hash == hash && m_ById[at].object->GetId() == id)
                return m_ById[at].object;
        }
        return nullptr;
    }

private:
    struct Place
    {
        const QChar* characters = nullptr;
        qsizetype size = 0;
        bool operator==(const Place&) const = default;
    };
    static std::size_t HashPlace(const Place& place)
    {
        // Fibonacci hashing: the high bits of the product mix the low bits that heap addresses
        // share.
        const auto mixed = (reinterpret_cast<std::uintptr_t>(place.characters)
                            ^ static_cast<std::uintptr_t>(place.size))
                           * std::uintptr_t{0x9E3779B97F4A7C15};
        return static_cast<std::size_t>(mixed >> 32);
    }
    struct ById
    {
        std::size_t hash = 0;
        CRegion* object = nullptr;
    };
    struct ByPlace
    {
        Place place;
        CRegion* object = nullptr;
    };
    std::vector<ById> m_ById;
    std::vector<ByPlace> m_ByPlace;
    std::size_t m_Mask = 0;
};

// The object of the level with the id: region itself, its lines, words and glyphs, or the same
// in its nested regions at any depth; null when none.
CRegion* FindInRegionTree(CLayoutRegion* region, int level, const CUniString& id)
{
    const auto named = [&id](CRegion* object, CTextLine*, CWord*) { return object->GetId() == id; };
    if (level == CRegion::TYPE_LAYOUT_REGION && region->GetId() == id)
        return region;
    if (CRegion* found =
            level > CRegion::TYPE_LAYOUT_REGION ? VisitLevel(region, level, named) : nullptr)
        return found;
    for (int i = 0; i < region->GetRegionCount(); ++i) {
        if (CRegion* found = FindInRegionTree(region->GetRegion(i), level, id))
            return found;
    }
    return nullptr;
}

} // namespace

CLayoutRegion* CDocumentLayout::GetRegionById(const CUniString& id)
{
    for (CLayoutRegion* region : m_Regions) {
        if (region->GetId() == id)
            return region;
    }
    return nullptr;
}

CRegion* CDocumentLayout::FindRegion(int level, const CUniString& id)
{
    if (level < CRegion::TYPE_LAYOUT_REGION || level > CRegion::TYPE_GLYPH)
        return nullptr;
    const std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(this, level, nullptr));
    while (CRegion* object = iterator->Next()) {
        if (object->GetId() == id)
            return object;
    }
    return nullptr;
}

CRegion* CDocumentLayout::FindRegion(const CRegionIdentifier& identifier)
{
    const int type = identifier.m_Type;
    if (identifier.m_Id.isEmpty() || type < CRegion::TYPE_LAYOUT_REGION
        || type > CRegion::TYPE_GLYPH)
        return nullptr;
    if (type == CRegion::TYPE_LAYOUT_REGION) {
        if (CLayoutRegion* found = GetRegionById(identifier.m_Id))
            return found;
        return FindRegionOrNested(type, identifier.m_Id);
    }

    // The path ids that the level needs must all be given.
    const bool pathGiven = !identifier.m_RegionId.isEmpty()
                           && (type < CRegion::TYPE_WORD || !identifier.m_TextLineId.isEmpty())
                           && (type < CRegion::TYPE_GLYPH || !identifier.m_WordId.isEmpty());
    if (pathGiven) {
        if (CRegion* found = FindOnPath(m_Regions, identifier))
            return found;
    }
    return FindRegionOrNested(type, identifier.m_Id);
}

std::vector<CRegion*>
CDocumentLayout::FindRegions(const std::vector<const CRegionIdentifier*>& identifiers)
{
    std::vector<CRegion*> found;
    found.reserve(identifiers.size());
    if (identifiers.size() < INDEXED_LOOKUP) {
        for (const CRegionIdentifier* identifier : identifiers)
            found.push_back(FindRegion(*identifier));
        return found;
    }
    // Made for a level when first needed; index 0 of each is unused.
    std::map<PathKey, CRegion*> paths[CRegion::TYPE_GLYPH + 1];
    std::optional<CIdIndex> ids[CRegion::TYPE_GLYPH + 1];
    bool pathsMade[CRegion::TYPE_GLYPH + 1] = {};
    const auto byId = [&](int type, const QString& id) -> CRegion* {
        if (!ids[type])
            ids[type].emplace(this, type);
        return ids[type]->Find(id);
    };
    for (const CRegionIdentifier* identifier : identifiers) {
        const int type = identifier->m_Type;
        CRegion* object = nullptr;
        if (identifier->m_Id.isEmpty() || type < CRegion::TYPE_LAYOUT_REGION
            || type > CRegion::TYPE_GLYPH) {
            // Names nothing.
        } else if (type == CRegion::TYPE_LAYOUT_REGION) {
            object = byId(type, identifier->m_Id);
        } else {
            // As FindRegion (identifier): below the path when all its ids are given, else (or
            // when not found there) anywhere on the level.
            const bool pathGiven =
                !identifier->m_RegionId.isEmpty()
                && (type < CRegion::TYPE_WORD || !identifier->m_TextLineId.isEmpty())
                && (type < CRegion::TYPE_GLYPH || !identifier->m_WordId.isEmpty());
            if (pathGiven) {
                if (!pathsMade[type]) {
                    paths[type] = IndexPaths(m_Regions, type);
                    pathsMade[type] = true;
                }
                const auto at = paths[type].find(PathKeyOf(*identifier));
                if (at != paths[type].end())
                    object = at->second;
            }
            if (object == nullptr)
                object = byId(type, identifier->m_Id);
        }
        // Objects in nested regions are not indexed; a miss is rare.
        if (object == nullptr && !identifier->m_Id.isEmpty())
            object = FindRegionOrNested(type, identifier->m_Id);
        found.push_back(object);
    }
    return found;
}

CRegion* CDocumentLayout::FindRegionOrNested(int level, const CUniString& id)
{
    if (CRegion* found = FindRegion(level, id))
        return found;
    if (level < CRegion::TYPE_LAYOUT_REGION || level > CRegion::TYPE_GLYPH)
        return nullptr;
    for (CLayoutRegion* region : m_Regions) {
        for (int i = 0; i < region->GetRegionCount(); ++i) {
            if (CRegion* found = FindInRegionTree(region->GetRegion(i), level, id))
                return found;
        }
    }
    return nullptr;
}

int CDocumentLayout::FindRegionOfPoint(int x, int y, CLayer* layer)
{
    for (std::size_t i = 0; i < m_Regions.size(); ++i) {
        CLayoutRegion* region = m_Regions[i];
        if (layer != nullptr && !layer->ContainsRegionRef(region->GetId()))
            continue;
        if (ContainsPoint(region, x, y, true))
            return static_cast<int>(i);
    }
    // The drawing tools take the temporary text region as the target on the empty page.
    if (m_TempTextRegion == nullptr)
        CreateTempRegions();
    for (std::size_t i = 0; i < m_Regions.size(); ++i) {
        if (m_Regions[i]->IsTemporary())
            return static_cast<int>(i);
    }
    return -1;
}

CRegion* CDocumentLayout::FindRegionOfPoint(CRegionIterator* iterator, int x, int y,
                                            bool boundingBoxOnly)
{
    if (iterator == nullptr)
        return nullptr;
    while (CRegion* object = iterator->Next()) {
        const CRegionPointList* outline = object->GetCoords();
        if (outline == nullptr)
            continue;
        if (boundingBoxOnly ? outline->IsPointInsideBoundingBox(x, y)
                            : outline->IsPointInside(x, y, false))
            return object;
    }
    return nullptr;
}

CTextLine* CDocumentLayout::FindTextLineOfPoint(int x, int y, bool boundingBoxOnly)
{
    CTextLineIterator iterator(this, nullptr);
    return static_cast<CTextLine*>(FindRegionOfPoint(&iterator, x, y, boundingBoxOnly));
}

CWord* CDocumentLayout::FindWordOfPoint(int x, int y, bool boundingBoxOnly)
{
    CWordIterator iterator(this, nullptr);
    return static_cast<CWord*>(FindRegionOfPoint(&iterator, x, y, boundingBoxOnly));
}

CGlyph* CDocumentLayout::FindGlyphOfPoint(int x, int y, bool boundingBoxOnly)
{
    CGlyphIterator iterator(this, nullptr);
    return static_cast<CGlyph*>(FindRegionOfPoint(&iterator, x, y, boundingBoxOnly));
}

short CDocumentLayout::FindRegionOfLine(const std::vector<CRegionPoint>* points, CLayer* layer)
{
    if (points == nullptr)
        return -1;
    return static_cast<short>(VoteAlongLine(*points, [this, layer](int x, int y) {
        const int index = FindRegionOfPoint(x, y, layer);
        return index >= 0 && !m_Regions[static_cast<std::size_t>(index)]->IsTemporary() ? index
                                                                                        : -1;
    }));
}

short CDocumentLayout::FindRegionOfLine(const CRegionPoint* points, int count)
{
    const std::vector<CRegionPoint> copy = CopyPoints(points, count);
    return FindRegionOfLine(&copy, nullptr);
}

std::unique_ptr<std::vector<CRegion*>> CDocumentLayout::GetRegionsWithoutLayer()
{
    auto regions = std::make_unique<std::vector<CRegion*>>();
    for (CLayoutRegion* region : m_Regions) {
        if (!region->IsTemporary()
            && (m_Layers == nullptr || !m_Layers->ContainsRegionRef(region->GetId())))
            regions->push_back(region);
    }
    return regions;
}

short CTextRegionInfo::FindTextLineOfPoint(int x, int y)
{
    const short hit = ChildOfPoint(m_TextLines, x, y, true);
    if (hit >= 0)
        return hit;
    // Makes the temporary objects when they are missing.
    m_Layout->GetTempTextLine();
    return TemporaryChild(m_TextLines);
}

short CTextRegionInfo::FindTextLineOfLine(const std::vector<CRegionPoint>& points)
{
    return NonTemporaryChildOfLine(m_TextLines, points,
                                   [this](int x, int y) { return FindTextLineOfPoint(x, y); });
}

short CTextRegionInfo::FindTextLineOfLine(const CRegionPoint* points, int count)
{
    return FindTextLineOfLine(CopyPoints(points, count));
}

short CTextLine::FindWordOfPoint(int x, int y)
{
    const short hit = ChildOfPoint(m_Words, x, y, false);
    if (hit >= 0)
        return hit;
    // Makes the temporary objects when they are missing.
    m_Layout->GetTempWord();
    return TemporaryChild(m_Words);
}

short CTextLine::FindWordOfLine(const std::vector<CRegionPoint>& points)
{
    return NonTemporaryChildOfLine(m_Words, points,
                                   [this](int x, int y) { return FindWordOfPoint(x, y); });
}

short CTextLine::FindWordOfLine(const CRegionPoint* points, int count)
{
    return FindWordOfLine(CopyPoints(points, count));
}

short CWord::FindGlyphOfPoint(int x, int y)
{
    return ChildOfPoint(m_Glyphs, x, y, true);
}

short CWord::FindGlyphOfLine(const std::vector<CRegionPoint>& points)
{
    return static_cast<short>(
        VoteAlongLine(points, [this](int x, int y) { return FindGlyphOfPoint(x, y); }));
}

short CWord::FindGlyphOfLine(const CRegionPoint* points, int count)
{
    return FindGlyphOfLine(CopyPoints(points, count));
}

} // namespace Ostrel
