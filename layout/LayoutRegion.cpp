/*
 * Builds, retypes, copies and frees the regions of a page together with the region info that
 * matches their type. A constructor first links the region to its layout, then picks the type from
 * the program-wide default parameter and creates the info for it. Later changes of the info go
 * through SetRegionInfo or DeleteRegionInfo, which tell the layout about text lines before these
 * are freed. Nested regions form a tree that cloning, deletion and the tree listings walk
 * recursively.
 */
#include "layout/LayoutRegion.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/RegionInfo.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <cstring>
#include <utility>

namespace Ostrel {

namespace {

// Apart from "Text", each name must match an entry of DEFAULT_TYPE_NAMES letter for letter:
// DefaultType compares case-sensitively, and a name found only here would silently give a text
// region.
CStringParameter MakeDefaultRegionType()
{
    CStringParameter parameter(3011, "Default Region Type", "Default Type for new Regions",
                               CUniString());
    parameter.SetTextType(CStringParameter::TEXTTYPE_LIST);
    for (const char* name : {"Text", "Image", "Line Drawing", "Graphic", "Table", "Chart",
                             "Separator", "Maths", "Chem", "Music", "Advert", "Noise", "Unknown"})
        parameter.GetValidValues()->insert(CUniString(name));
    return parameter;
}

// The default type names in the order they are tried; "Text" and anything else give a text
// region.
struct NamedType
{
    const char* name;
    int type;
};

constexpr NamedType DEFAULT_TYPE_NAMES[] = {
    {"Image", CLayoutRegion::TYPE_IMAGE},     {"Line Drawing", CLayoutRegion::TYPE_LINEART},
    {"Graphic", CLayoutRegion::TYPE_GRAPHIC}, {"Table", CLayoutRegion::TYPE_TABLE},
    {"Chart", CLayoutRegion::TYPE_CHART},     {"Separator", CLayoutRegion::TYPE_SEPARATOR},
    {"Maths", CLayoutRegion::TYPE_MATHS},     {"Noise", CLayoutRegion::TYPE_NOISE},
    {"Advert", CLayoutRegion::TYPE_ADVERT},   {"Music", CLayoutRegion::TYPE_MUSIC},
    {"Chem", CLayoutRegion::TYPE_CHEM},       {"Unknown", CLayoutRegion::TYPE_UNKNOWN},
};

int DefaultType()
{
    const CStringParameter& parameter = CLayoutRegion::m_DefaultRegionType;
    if (!parameter.IsSet())
        return CLayoutRegion::TYPE_TEXT;
    const CUniString value = parameter.GetValue();
    for (const NamedType& entry : DEFAULT_TYPE_NAMES) {
        if (QString::compare(value, QString::fromUtf8(entry.name), Qt::CaseSensitive) == 0)
            return entry.type;
    }
    return CLayoutRegion::TYPE_TEXT;
}

// One of the thirteen type bits (the deprecated frame bit is none).
bool IsRegionType(int type)
{
    // A single bit shares nothing with the number below it: 8 & 7 is 0, while the mixed value 12
    // gives 12 & 11 = 8 and is refused. The mask refuses bits above TYPE_ALL, such as 16384. The
    // frame bit 256 passes all of these tests, hence the last one.
    return type > 0 && (type & CLayoutRegion::TYPE_ALL) == type && (type & (type - 1)) == 0
           && type != CLayoutRegion::DEPRECATED_TYPE_FRAME;
}

} // namespace

CStringParameter CLayoutRegion::m_DefaultRegionType = MakeDefaultRegionType();
CParameterMap CLayoutRegion::m_Params;

CLayoutRegion::CLayoutRegion(CDocumentLayout* layout, bool applyDefaults)
{
    init(layout, layout->GetIdRegister()->CreateId(static_cast<CRegion*>(this)));
    // Must follow init, because CreateRegionInfo hands m_DocumentLayout to a text region's info.
    InitDefaultType(applyDefaults);
}

CLayoutRegion::CLayoutRegion(CDocumentLayout* layout, const CUniString& id, bool applyDefaults)
{
    init(layout, id);
    InitDefaultType(applyDefaults);
}

// Leaves the type at TYPE_TEXT and the info null until Clone fills in both.
CLayoutRegion::CLayoutRegion(CDocumentLayout* layout, const CUniString& id, WithoutRegionInfo)
{
    init(layout, id);
}

void CLayoutRegion::init(CDocumentLayout* layout, const CUniString& id)
{
    CRegion::init(layout->GetIdRegister(), id);
    m_DocumentLayout = layout;
}

void CLayoutRegion::InitDefaultType(bool applyDefaults)
{
    m_Type = DefaultType();
    m_RegionInfo = CreateRegionInfo(m_Type, applyDefaults);
}

CLayoutRegion::~CLayoutRegion()
{
    // Listeners see the whole region, attributes included.
    NotifyDelete();
    // Deleted directly, not through FreeRegionInfo, so the layout gets no NotifyRemoveRegion calls
    // for text lines here.
    delete m_RegionInfo;
    for (CLayoutRegion* region : m_Regions)
        delete region;
}

CRegionInfo* CLayoutRegion::CreateRegionInfo(int type, bool applyDefaults)
{
    switch (type) {
    case TYPE_TEXT:
        return new CTextRegionInfo(m_DocumentLayout, this, applyDefaults);
    case TYPE_IMAGE:
        return new CImageRegionInfo(this, applyDefaults);
    case TYPE_GRAPHIC:
        return new CGraphicRegionInfo(this, applyDefaults);
    case TYPE_LINEART:
        return new CLineDrawingRegionInfo(this, applyDefaults);
    case TYPE_CHART:
        return new CChartRegionInfo(this, applyDefaults);
    case TYPE_SEPARATOR:
        return new CSeparatorRegionInfo(this, applyDefaults);
    case TYPE_TABLE:
        return new CTableRegionInfo(this, applyDefaults);
    case TYPE_MATHS:
        return new CMathsRegionInfo(this, applyDefaults);
    case TYPE_NOISE:
        // Noise and unknown regions take no defaults, so applyDefaults has no effect on them.
        return new CNoiseRegionInfo(this);
    case TYPE_UNKNOWN:
        return new CUnknownRegionInfo(this);
    case TYPE_CHEM:
        return new CChemRegionInfo(this, applyDefaults);
    case TYPE_MUSIC:
        return new CMusicRegionInfo(this, applyDefaults);
    case TYPE_ADVERT:
        return new CAdvertRegionInfo(this, applyDefaults);
    // Reached for 0, the frame bit and combined bits. SetType refuses these beforehand and
    // DefaultType never returns them, so neither path ends with a null info.
    default:
        return nullptr;
    }
}

bool CLayoutRegion::SetType(int type, bool replaceInfo)
{
    // Every reader of the region info needs one that matches a real type; a value that is no
    // type would leave the region without one.
    if (!IsRegionType(type))
        return false;
    // Without replaceInfo the old info stays, and its class may then not fit the new type; code
    // that reads the info has to check its class as well as the type.
    m_Type = type;
    if (replaceInfo)
        SetRegionInfo(CreateRegionInfo(type, true));
    return true;
}

void CLayoutRegion::SetRegionInfo(CRegionInfo* info)
{
    // Without this test, setting the current info again would free it and then store the dangling
    // pointer.
    if (info == m_RegionInfo)
        return;
    // The new info has rebuilt the attributes map already, so the old one can go. A temporary
    // region's old info is freed too: nobody else holds it.
    FreeRegionInfo();
    m_RegionInfo = info;
}

void CLayoutRegion::DeleteRegionInfo()
{
    FreeRegionInfo();
    m_RegionInfo = nullptr;
}

// Leaves m_RegionInfo pointing at freed memory, so a caller must assign it straight afterwards, as
// SetRegionInfo and DeleteRegionInfo do. A null info is allowed: the cast gives null and the
// delete does nothing.
void CLayoutRegion::FreeRegionInfo()
{
    // Text lines go with a text region's info: the layout hears of each first, so that its
    // temporary objects, relations and navigation order never point at a freed line.
    if (auto* textInfo = dynamic_cast<CTextRegionInfo*>(m_RegionInfo)) {
        for (int i = 0; i < textInfo->GetTextLineCount(); ++i)
            m_DocumentLayout->NotifyRemoveRegion(textInfo->GetTextLine(i));
    }
    delete m_RegionInfo;
}

CUniString CLayoutRegion::GetTypeName(int type)
{
    switch (type) {
    case TYPE_TEXT:
        return "Text";
    case TYPE_IMAGE:
        return "Image";
    case TYPE_GRAPHIC:
        return "Graphic";
    case TYPE_LINEART:
        return "Line Drawing";
    case TYPE_CHART:
        return "Chart";
    case TYPE_SEPARATOR:
        return "Separator";
    case TYPE_TABLE:
        return "Table";
    case TYPE_MATHS:
        return "Maths";
    case TYPE_NOISE:
        return "Noise";
    case TYPE_CHEM:
        return "Chem";
    case TYPE_MUSIC:
        return "Music";
    case TYPE_ADVERT:
        return "Advert";
    // TYPE_UNKNOWN has no case of its own, so this name does not prove that the type is
    // TYPE_UNKNOWN.
    default:
        return "Unknown";
    }
}

CLayoutRegion* CLayoutRegion::Clone(CDocumentLayout* layout, bool deep)
{
    // A copy that runs out of memory half-way is freed, its identifiers with it.
    std::unique_ptr<CLayoutRegion> copy(new CLayoutRegion(layout, GetId(), WithoutRegionInfo{}));
    CopyTo(copy.get(), layout->GetIdRegister(), nullptr, true, false);
    copy->m_Type = m_Type;
    if (m_RegionInfo != nullptr)
        copy->m_RegionInfo = m_RegionInfo->Clone(copy.get(), deep);
    if (deep) {
        // With the room reserved, push_back cannot run out of memory between receiving a nested
        // copy and storing it in copy, whose destructor frees it.
        copy->m_Regions.reserve(m_Regions.size());
        for (CLayoutRegion* region : m_Regions)
            if (CLayoutRegion* regionCopy = region->Clone(layout, true))
                copy->m_Regions.push_back(regionCopy);
    }
    return copy.release();
}

void CLayoutRegion::ConvertToIsothetic()
{
    GetCoords()->ConvertToIsothetic(false);
}

void CLayoutRegion::SetTextLineImage(const char* fileName)
{
    m_TextLineImage.reset();
    if (fileName == nullptr)
        return;
    // One more for the closing zero, which memcpy copies too: "abc" takes 4 bytes.
    const std::size_t size = std::strlen(fileName) + 1;
    m_TextLineImage = std::make_unique<char[]>(size);
    std::memcpy(m_TextLineImage.get(), fileName, size);
}

void CLayoutRegion::AddRegion(CLayoutRegion* region)
{
    // Add a region only once: duplicates are not looked for, and the destructor deletes every
    // entry.
    if (region != nullptr)
        m_Regions.push_back(region);
}

CLayoutRegion* CLayoutRegion::GetRegion(int index) const
{
    if (index < 0 || index >= GetRegionCount())
        return nullptr;
    return m_Regions[static_cast<std::size_t>(index)];
}

std::vector<CLayoutRegion*> CLayoutRegion::TakeRegions()
{
    // Emptying the list in the same step keeps the destructor from deleting regions that now
    // belong to the caller.
    return std::exchange(m_Regions, {});
}

std::vector<CLayoutRegion*> CLayoutRegion::GetRegionTree()
{
    std::vector<CLayoutRegion*> tree{this};
    for (CLayoutRegion* region : m_Regions) {
        // Depth first: for A holding B and C, with D nested in B, the result is A, B, D, C.
        // GetRegionTreeIds repeats this walk, so a change of order has to be made in both.
        const std::vector<CLayoutRegion*> below = region->GetRegionTree();
        tree.insert(tree.end(), below.begin(), below.end());
    }
    return tree;
}

std::vector<CUniString> CLayoutRegion::GetRegionTreeIds() const
{
    std::vector<CUniString> ids{GetId()};
    for (const CLayoutRegion* region : m_Regions) {
        const std::vector<CUniString> below = region->GetRegionTreeIds();
        ids.insert(ids.end(), below.begin(), below.end());
    }
    return ids;
}

bool CLayoutRegion::IsEmptyTemporary() const
{
    // Tests type and class, since SetRegionType can change the type while the info stays. Either
    // mismatch gives null, and the region then does not count as empty.
    const auto* info =
        GetType() == TYPE_TEXT ? dynamic_cast<const CTextRegionInfo*>(GetRegionInfo()) : nullptr;
    return IsTemporary() && info != nullptr && info->IsEmpty();
}

CParameterMap* CLayoutRegion::GetParams()
{
    // An empty map marks the first call, so the parameter is added once.
    if (m_Params.GetSize() == 0)
        m_Params.Add(&m_DefaultRegionType);
    return &m_Params;
}

} // namespace Ostrel
