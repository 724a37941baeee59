#pragma once
// CLayoutRegion: the top level of the objects of a page: a region of one of thirteen types
// (text, image, graphic, ...) with its outline, the region info that holds its type's attributes
// (for text regions also its text lines), the back link to its document layout and a list of
// nested regions. The class also keeps the program-wide default type of new regions.
//
// Ownership: the region owns its region info and nested regions; the document layout owns the
// region once it is added. Copies are made with Clone, never by value.

#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "geometry/RgbColour.h"
#include "layout/Region.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CRegionInfo;

class CLayoutRegion : public CRegion
{
public:
    // The region types: single bits.
    static constexpr int TYPE_INVALID = 0;
    static constexpr int TYPE_TEXT = 1;
    static constexpr int TYPE_IMAGE = 2;
    static constexpr int TYPE_GRAPHIC = 4;
    static constexpr int TYPE_LINEART = 8;
    static constexpr int TYPE_CHART = 16;
    static constexpr int TYPE_SEPARATOR = 32;
    static constexpr int TYPE_TABLE = 64;
    static constexpr int TYPE_MATHS = 128;
    static constexpr int DEPRECATED_TYPE_FRAME = 256;
    static constexpr int TYPE_NOISE = 512;
    static constexpr int TYPE_UNKNOWN = 1024;
    static constexpr int TYPE_CHEM = 2048;
    static constexpr int TYPE_MUSIC = 4096;
    static constexpr int TYPE_ADVERT = 8192;
    // Filter values for callers; a region always holds a single bit.
    static constexpr int TYPE_ALL = 16383;
    static constexpr int DEPRECATED_TYPE_ALL = 2047;

    // A new id from the layout's register, registered to the region. applyDefaults: the region
    // info takes its values from the layout's default values map, when there is one. The type
    // and region info follow the default region type. layout must not be null.
    CLayoutRegion(CDocumentLayout* layout, bool applyDefaults);
    // The given id, not registered here (the layout's AddRegion registers it).
    CLayoutRegion(CDocumentLayout* layout, const CUniString& id, bool applyDefaults);
    ~CLayoutRegion() override;

    int GetTypeId() const override { return CRegion::TYPE_LAYOUT_REGION; }

    int GetType() const { return m_Type; }
    // Stores the type alone; the region info stays as it is.
    void SetRegionType(int type) { m_Type = type; }
    // Stores the type; with replaceInfo the region info is replaced by a fresh one of the type's
    // class (defaults applied), which deletes the old one and a text region's lines with it.
    // A value that is none of the thirteen type bits is refused: false, and the region is left
    // as it was.
    bool SetType(int type, bool replaceInfo);
    // Still owned by the region; null only after DeleteRegionInfo or SetRegionInfo(null).
    CRegionInfo* GetRegionInfo() const { return m_RegionInfo; }
    // Takes ownership of info (null allowed) and deletes the region info it replaces.
    void SetRegionInfo(CRegionInfo* info);
    void DeleteRegionInfo();

    CUniString GetTypeName() const { return GetTypeName(m_Type); }
    // "Unknown" for every value that is not one of the twelve named bits.
    static CUniString GetTypeName(int type);
    RGBCOLOUR GetBgColour() const { return RGBCOLOUR_WHITE; }
    RGBCOLOUR GetFgColour() const { return RGBCOLOUR_BLACK; }

    // Not owned.
    CDocumentLayout* GetDocumentLayout() const { return m_DocumentLayout; }

    // A copy for layout (which may be another layout) with this region's id (registered in
    // layout's register when it does not hold it yet), outline, type, custom and comments and a
    // clone of the region info; with deep also a text region's lines, words and glyphs and the
    // nested regions. Not added to the layout; the caller owns it.
    CLayoutRegion* Clone(CDocumentLayout* layout, bool deep);

    // Converts the outline to an isothetic polygon without loop removal; needs an outline.
    void ConvertToIsothetic();

    // Keeps a copy of the name (UTF-8); null clears it.
    void SetTextLineImage(const char* fileName);

    // Appends a nested region and takes ownership; null is ignored.
    void AddRegion(CLayoutRegion* region);
    int GetRegionCount() const { return static_cast<int>(m_Regions.size()); }
    // Null out of range.
    CLayoutRegion* GetRegion(int index) const;
    // Hands the nested regions over, in their order; the caller owns them and the region keeps
    // none. Their ids stay registered to them.
    std::vector<CLayoutRegion*> TakeRegions();
    // This region and the regions nested in it at any depth, each before those nested in it
    // (borrowed).
    std::vector<CLayoutRegion*> GetRegionTree();
    // The ids of the regions of GetRegionTree, in its order.
    std::vector<CUniString> GetRegionTreeIds() const;
    // The layout's temporary text region while it holds nothing: a save leaves it out.
    bool IsEmptyTemporary() const;

    // The map that holds m_DefaultRegionType (the settings dialogs show it).
    static CParameterMap* GetParams();

    // The type name of new regions (one of the thirteen names); while not set every new region
    // is a text region.
    static CStringParameter m_DefaultRegionType;
    static CParameterMap m_Params;

private:
    // A region without region info, for Clone to give it the clone of the original's: a default
    // info made only to be replaced costs as much as the clone (a text info builds its whole
    // attributes map).
    struct WithoutRegionInfo
    {
    };
    CLayoutRegion(CDocumentLayout* layout, const CUniString& id, WithoutRegionInfo);

    void init(CDocumentLayout* layout, const CUniString& id);
    // The default region type and a new region info of its class.
    void InitDefaultType(bool applyDefaults);
    void FreeRegionInfo();
    // A new region info of the type's class for this region, or null for a value that is not a
    // type bit.
    CRegionInfo* CreateRegionInfo(int type, bool applyDefaults);

    int m_Type = TYPE_TEXT;
    std::unique_ptr<char[]> m_TextLineImage;
    CRegionInfo* m_RegionInfo = nullptr;
    CDocumentLayout* m_DocumentLayout = nullptr;
    std::vector<CLayoutRegion*> m_Regions;
};

} // namespace Ostrel
