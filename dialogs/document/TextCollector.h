#pragma once
// CTextCollector: picks a layout's text regions, with those nested in other regions (table
// cells) after the region that holds them, for the plain-text export (by text type and,
// optionally, reading order) and assembles their text at one level. Assembling never writes into
// the layout: lines and words get their texts from their children on copies of the regions.
// GUI thread only; the layout must not change while a collector works on it.

#include "foundation/UniString.h"

#include <map>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CLayoutRegion;
class CValidator;

class CTextCollector
{
public:
    static constexpr int LEVEL_REGIONS = 1;
    static constexpr int LEVEL_TEXT_LINES = 2;
    static constexpr int LEVEL_WORDS = 3;
    static constexpr int LEVEL_GLYPHS = 4;

    struct CTextType
    {
        CUniString name;
        bool selected = true;
    };

    // layout: borrowed, outlives the collector. schemaValidator (may be null): the text types
    // come from its enumeration of TextRegionType's "type"; without one, the built-in 17.
    CTextCollector(CDocumentLayout* layout, CValidator* schemaValidator);

    void CollectRegions();
    // The text regions of the layout (borrowed) in export order.
    std::vector<CLayoutRegion*>& GetRegions() { return m_Regions; }
    const std::vector<CTextType>& GetTextTypes() const { return m_TextTypes; }
    bool IsTypeSelected(const CUniString& name) const;
    void SetTypeSelected(const CUniString& name, bool selected);
    bool IsReadingOrderOnly() const { return m_ReadingOrderOnly; }
    void SetReadingOrderOnly(bool only) { m_ReadingOrderOnly = only; }
    bool IsExtraLineBreak() const { return m_ExtraLineBreak; }
    void SetExtraLineBreak(bool extra) { m_ExtraLineBreak = extra; }

    // The regions' texts at level (LEVEL_...), separated by "\r\n\r\n" with the extra line
    // break, else by "\r\n"; regions without text (or with nothing but line breaks) add
    // nothing.
    CUniString BuildText(int level) const;
    // A region's text at level; the layout is left as it was.
    static CUniString RegionText(CLayoutRegion* region, int level);

private:
    // inReadingOrder: the reading order names the region or a region it is nested in.
    bool PassesFilter(CLayoutRegion* region, bool inReadingOrder) const;
    // Appends region when it passes, then the regions nested in it, those the reading order
    // names (places: id to place in reading order) first, in that order, the others by position.
    void CollectTree(CLayoutRegion* region, const std::map<CUniString, int>& places,
                     bool parentInReadingOrder);

    CDocumentLayout* m_Layout;
    std::vector<CLayoutRegion*> m_Regions;
    std::vector<CTextType> m_TextTypes;
    bool m_ReadingOrderOnly = false;
    bool m_ExtraLineBreak = true;
};

} // namespace Ostrel
