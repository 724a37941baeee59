/*
 * Builds, copies and tears down a page's layout and keeps its regions, owned components and
 * identifier register in step. A region joins the list, then the register, and only then is
 * announced. A removal runs the other way: reading-order entries, layer references and relations
 * naming the object or its descendants go first, then the temporary pointers, then the listeners
 * are told. The setters of owned components delete the old component before storing the new one.
 * Order matters most where ids are concerned, since whoever registers an id first keeps it and a
 * later claimant can be given another.
 */
#include "layout/DocumentLayout.h"

#include "geometry/RegionPointList.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/MeasurementUnit.h"
#include "layout/ReadingOrder.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

namespace Ostrel {

namespace {

// How a meta data parameter is shown: description, read-only flag, sort index and text type
// (-1 for number parameters).
struct Presentation
{
    CParameter* parameter;
    const char* description;
    bool readOnly;
    int sortIndex;
    int textType;
};

void Present(const Presentation& presentation)
{
    CParameter* parameter = presentation.parameter;
    parameter->SetDescription(presentation.description);
    parameter->SetReadOnly(presentation.readOnly);
    parameter->SetSortIndex(presentation.sortIndex);
    // The cast is unchecked, so the sign of textType alone decides that the parameter is a string
    // parameter: a row for a number parameter with 0 or more here would be cast to the wrong
    // class.
    if (presentation.textType >= 0)
        static_cast<CStringParameter*>(parameter)->SetTextType(presentation.textType);
}

// The ids of object and of every object below it (nested regions, text lines, words, glyphs).
void CollectIds(const CRegion* object, std::vector<CUniString>& ids)
{
    // Parent before children, so the first id in the result is that of the object the caller
    // passed in.
    ids.push_back(object->GetId());
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION: {
        const auto* region = static_cast<const CLayoutRegion*>(object);
        for (int i = 0; i < region->GetRegionCount(); ++i)
            CollectIds(region->GetRegion(i), ids);
        // The region info may be of another class or absent; the cast then gives null and the
        // region contributes no text lines, though its nested regions were still collected above.
        if (const auto* info = dynamic_cast<const CTextRegionInfo*>(region->GetRegionInfo())) {
            for (int i = 0; i < info->GetTextLineCount(); ++i)
                CollectIds(info->GetTextLine(i), ids);
        }
        break;
    }
    case CRegion::TYPE_TEXT_LINE: {
        const auto* line = static_cast<const CTextLine*>(object);
        for (int i = 0; i < line->GetWordCount(); ++i)
            CollectIds(line->GetWord(i), ids);
        break;
    }
    case CRegion::TYPE_WORD: {
        const auto* word = static_cast<const CWord*>(object);
        for (int i = 0; i < word->GetGlyphCount(); ++i)
            CollectIds(word->GetGlyph(i), ids);
        break;
    }
    // Kinds without a case, glyphs among them, contribute just their own id.
    default:
        break;
    }
}

} // namespace

CDocumentLayout::CDocumentLayout() : CDocumentLayoutContext(this)
{
    m_GtsIdParam.SetIdRegister(GetIdRegister());

    // The row order is the order of insertion into the map, while the sort index is a separate
    // number: Comments is added first but has index 3, and the page id is added third with index
    // 1.
    const Presentation metadata[] = {
        {&m_Comments, "Comments for this Document Layout File", false, 3,
         CStringParameter::TEXTTYPE_MULTILINE},
        {&m_Creator, "Creator of this Document Layout File", false, 2,
         CStringParameter::TEXTTYPE_MULTILINE},
        {&m_GtsIdParam,
         "Ground-truth and storage ID (for constraints see the XML definition of attribute type "
         "'ID')",
         false, 1, CStringParameter::TEXTTYPE_SINGLELINE},
        {&m_Width, "Document Width", true, 6, -1},
        {&m_Height, "Document Height", true, 7, -1},
        {&m_CreatedText, "Creation Time", true, 4, CStringParameter::TEXTTYPE_MULTILINE},
        {&m_LastChangeText, "Update Time", true, 5, CStringParameter::TEXTTYPE_MULTILINE},
        {&m_DocumentFileLocation, "File location", true, 8, CStringParameter::TEXTTYPE_MULTILINE},
        {&m_ImageBW, "Black-and-white image file", true, 10, CStringParameter::TEXTTYPE_SINGLELINE},
        {&m_ImageCol, "Colour image file", true, 9, CStringParameter::TEXTTYPE_SINGLELINE},
        {&m_DpiX, "Horizontal image resolution (DPI)", true, 11, -1},
        {&m_DpiY, "Vertical image resolution (DPI)", true, 12, -1},
    };
    m_Metadata.Reset();
    for (const Presentation& presentation : metadata) {
        Present(presentation);
        m_Metadata.Add(presentation.parameter);
    }
    m_Metadata.SetSchemaType("MetadataType");
    // Presented but not added to the map: the page type and the custom field belong to the page,
    // not to its meta data. A sort index of -1 goes with that.
    Present({&m_PageType, "", false, -1, CStringParameter::TEXTTYPE_MULTILINE});
    Present({&m_CustomField, "", false, -1, CStringParameter::TEXTTYPE_MULTILINE});

    // Made before any is kept: memory that runs out on the way frees those made.
    auto readingOrder = std::make_unique<CReadingOrder>(GetIdRegister());
    auto relations = std::make_unique<CRelations>();
    auto layers = std::make_unique<CLayerCollection>(GetIdRegister());
    m_ReadingOrder = readingOrder.release();
    m_Relations = relations.release();
    m_Layers = layers.release();
    m_MeasurementUnit = &CMeasurementUnit::PIXEL;
}

CDocumentLayout::~CDocumentLayout()
{
    // Must stay first, because listeners may still look at regions and components here. The id
    // register lives in the base class, so it outlasts the deletions below.
    NotifyDeleteDocumentLayout();
    for (CLayoutRegion* region : m_Regions)
        delete region;
    m_Regions.clear();
    DeleteLayers();
    delete m_Border;
    delete m_PrintSpace;
    delete m_ReadingOrder;
    delete m_Relations;
    for (CStringParameter* image : m_AlternativeImages)
        delete image;
}

CDocumentLayout* CDocumentLayout::Clone()
{
    // A copy that runs out of memory half-way is freed, not leaked.
    auto copy = std::make_unique<CDocumentLayout>();
    copy->CopyFrom(this);
    return copy.release();
}

void CDocumentLayout::CopyFrom(CDocumentLayout* source)
{
    // Copying onto itself would append to the region list while walking it, and would delete the
    // reading order before it could be cloned.
    if (source == nullptr || source == this)
        return;

    // File location and the two DPI values are left out on purpose of the contract: this layout
    // keeps its own.
    const std::pair<CParameter*, CParameter*> parameters[] = {
        {&source->m_Comments, &m_Comments},
        {&source->m_Creator, &m_Creator},
        {&source->m_GtsIdParam, &m_GtsIdParam},
        {&source->m_Width, &m_Width},
        {&source->m_Height, &m_Height},
        {&source->m_CreatedText, &m_CreatedText},
        {&source->m_LastChangeText, &m_LastChangeText},
        {&source->m_ImageBW, &m_ImageBW},
        {&source->m_ImageCol, &m_ImageCol},
        {&source->m_PageType, &m_PageType},
        {&source->m_CustomField, &m_CustomField},
    };
    for (const auto& [from, to] : parameters)
        from->CopyTo(to);
    ForEachPageAttribute(*source, [](CParameter& to, CParameter& from) { from.CopyTo(&to); });
    m_CrLfLineBreaks = source->m_CrLfLineBreaks;
    m_LineBreaksAsRead = source->m_LineBreaksAsRead;
    m_NamespaceHost = source->m_NamespaceHost;
    m_SchemaInstanceNamespace = source->m_SchemaInstanceNamespace;
    m_MetadataUserDefined = source->m_MetadataUserDefined;
    m_PageUserDefined = source->m_PageUserDefined;

    // Through the setter, so that this layout gets a buffer of its own instead of sharing the
    // source's.
    if (source->m_ImageFileNameBW)
        SetImageFileNameBW(source->m_ImageFileNameBW.get());
    if (source->m_ImageFileNameCol)
        SetImageFileNameCol(source->m_ImageFileNameCol.get());
    // Assigned directly: SetCreated would clear the creation time as read and format again a text
    // that was already copied above.
    m_Created = source->m_Created;
    m_CreatedAsRead = source->m_CreatedAsRead;
    m_LastChange = source->m_LastChange;

    if (source->m_Border != nullptr)
        SetBorder(static_cast<CRegionPointList*>(source->m_Border->Clone()));
    if (source->m_PrintSpace != nullptr)
        SetPrintSpace(static_cast<CRegionPointList*>(source->m_PrintSpace->Clone()));

    // Room first: a region copied is then always taken into the list.
    m_Regions.reserve(m_Regions.size() + source->m_Regions.size());
    // Clones go behind the regions already here, in source order. AddRegion takes ownership of
    // each and announces it.
    for (CLayoutRegion* region : source->m_Regions) {
        CLayoutRegion* copy = region->Clone(this, true);
        AddRegion(copy);
        // The temporary text region has to be known by pointer as well as by list position, so the
        // pointer is set to this layout's clone, never to the source's region.
        if (copy->IsTemporary())
            m_TempTextRegion = copy;
    }

    // The old reading order goes first, so that the copy's root can take the root id in this
    // layout's register. The groups register their ids before the cloned layers take new ones,
    // so that no layer gets the id of a group.
    // Cleared at once: a copy that runs out of memory must not leave a freed one behind.
    delete m_ReadingOrder;
    m_ReadingOrder = nullptr;
    // A source without a reading order still leaves this layout with a fresh one, not with null.
    m_ReadingOrder = source->m_ReadingOrder != nullptr
                         ? source->m_ReadingOrder->Clone(GetIdRegister())
                         : new CReadingOrder(GetIdRegister());

    if (source->m_Layers != nullptr) {
        for (int i = 0; i < source->m_Layers->GetSize(); ++i) {
            AddLayer(source->m_Layers->GetLayer(i)->CloneKeepingId(GetIdRegister()));
        }
    }

    // After regions, groups and layers have their ids, so that in a clash it is the relation that
    // gets a new id and not an object that others refer to by id.
    SetRelations(source->m_Relations != nullptr ? source->m_Relations->Clone() : new CRelations());

    for (const CStringParameter* image : source->m_AlternativeImages)
        m_AlternativeImages.push_back(static_cast<CStringParameter*>(image->Clone()));
}

bool CDocumentLayout::AddRegion(bool applyDefaults)
{
    auto* region = new CLayoutRegion(this, applyDefaults);
    region->SetCoords(new CRegionPointList());
    m_Regions.push_back(region);
    NotifyAddedRegion(region);
    return true;
}

void CDocumentLayout::AddRegion(CLayoutRegion* region, int index)
{
    if (region == nullptr)
        return;
    // With three regions, index 1 inserts before the second; 3 and -1 both append.
    if (index >= 0 && index < GetRegionCount())
        m_Regions.insert(m_Regions.begin() + index, region);
    else
        m_Regions.push_back(region);
    CIdRegister<void*>* idRegister = GetIdRegister();
    // An id already in the register is left alone. RegisterId may answer with a different id, as
    // RegisterRelationIds allows for, and nothing here would store it in the region.
    if (!idRegister->HasId(region->GetId()))
        idRegister->RegisterId(region->GetId(), static_cast<CRegion*>(region));
    // Last, so that a listener finds the region both in the list and in the register.
    NotifyAddedRegion(region);
}

CLayoutRegion* CDocumentLayout::GetRegion(int index) const
{
    if (index < 0 || index >= GetRegionCount())
        return nullptr;
    return m_Regions[static_cast<std::size_t>(index)];
}

void CDocumentLayout::SetBorder(CRegionPointList* border)
{
    // Setting the component already held must do nothing, otherwise the delete below would free
    // the very object that is then stored.
    if (border == m_Border)
        return;
    delete m_Border;
    m_Border = border;
}

void CDocumentLayout::SetPrintSpace(CRegionPointList* printSpace)
{
    if (printSpace == m_PrintSpace)
        return;
    delete m_PrintSpace;
    m_PrintSpace = printSpace;
}

void CDocumentLayout::SetReadingOrder(CReadingOrder* readingOrder)
{
    if (readingOrder == m_ReadingOrder)
        return;
    // Deleted before KeepRootId runs, so that the old root has given up its id in the register by
    // the time the new root claims it.
    delete m_ReadingOrder;
    m_ReadingOrder = readingOrder;
    if (m_ReadingOrder != nullptr)
        m_ReadingOrder->KeepRootId();
}

void CDocumentLayout::SetRelations(CRelations* relations)
{
    if (relations == m_Relations)
        return;
    // The old ids are released before the new ones are registered. If both collections have a
    // relation "r1", the new one keeps that id; in the opposite order it would be renamed because
    // the old one still held it.
    if (m_Relations != nullptr) {
        for (int i = 0; i < m_Relations->GetSize(); ++i)
            ReleaseRelationId(m_Relations->GetRelation(i)->GetId());
    }
    delete m_Relations;
    m_Relations = relations;
    RegisterRelationIds();
}

void CDocumentLayout::PassRelationsOn(const CUniString& id, const std::vector<CRegion*>& to)
{
    if (m_Relations == nullptr)
        return;
    std::vector<CRegionIdentifier> targets;
    for (CRegion* object : to)
        targets.emplace_back(object);
    // PassOn answers with the ids of the relations that did not survive; their register entries
    // have to go too, or the ids would stay taken.
    for (const CUniString& relationId : m_Relations->PassOn(id, targets))
        ReleaseRelationId(relationId);
}

void CDocumentLayout::RegisterRelationIds()
{
    if (m_Relations == nullptr)
        return;
    CIdRegister<void*>* idRegister = GetIdRegister();
    for (int i = 0; i < m_Relations->GetSize(); ++i) {
        CRelation* record = m_Relations->GetRelation(i);
        // The id returned can differ from the one asked for when that was taken, so it is written
        // back to the relation. The null holder is what ReleaseRelationId later recognises.
        record->SetId(idRegister->RegisterId(record->GetId(), nullptr));
    }
}

void CDocumentLayout::ReleaseRelationId(const CUniString& id)
{
    // Releases the entry only when its holder is null. Should an object hold the same id, its
    // entry stays, and the object can still be found by it.
    if (!id.isEmpty())
        GetIdRegister()->UnregisterIdIf(id, [](const void* holder) { return holder == nullptr; });
}

void CDocumentLayout::SetLayers(CLayerCollection* layers)
{
    if (layers == m_Layers)
        return;
    DeleteLayers();
    m_Layers = layers;
}

void CDocumentLayout::DeleteLayers()
{
    // The layers are reached through the collection, so they are deleted before it. The pointer is
    // cleared at the end, which makes GetLayerCount answer 0 and a second call do nothing.
    if (m_Layers != nullptr) {
        for (int i = 0; i < m_Layers->GetSize(); ++i)
            delete m_Layers->GetLayer(i);
    }
    delete m_Layers;
    m_Layers = nullptr;
}

void CDocumentLayout::AddLayer(CLayer* layer)
{
    if (m_Layers != nullptr)
        m_Layers->AddLayer(layer);
}

void CDocumentLayout::RemoveLayer(int index)
{
    if (m_Layers != nullptr)
        m_Layers->RemoveLayer(index, true);
}

void CDocumentLayout::RemoveLayer(CLayer* layer)
{
    if (m_Layers != nullptr)
        m_Layers->RemoveLayer(layer, true);
}

int CDocumentLayout::GetLayerCount() const
{
    return m_Layers != nullptr ? m_Layers->GetSize() : 0;
}

CLayer* CDocumentLayout::GetLayer(int index) const
{
    return m_Layers != nullptr ? m_Layers->GetLayer(index) : nullptr;
}

std::vector<CUniString> CDocumentLayout::GetObjectTreeIds(const CRegion* object)
{
    std::vector<CUniString> ids;
    if (object != nullptr)
        CollectIds(object, ids);
    return ids;
}

void CDocumentLayout::NotifyRemoveRegion(CRegion* object)
{
    // The references go before the listeners hear of it, so that none of them finds one naming
    // a freed object. One left to a gone id would make the saved file invalid and would take in
    // the next object given that id; text lines, words and glyphs can be in the reading order.
    const std::vector<CUniString> ids = GetObjectTreeIds(object);
    // A standard set: one that runs out of memory throws instead of ending the program.
    const std::set<QString> gone(ids.begin(), ids.end());
    if (NamedInReadingOrder(gone)) {
        // The cut entries are freed at the end of this block, before the listeners are told.
        // TakeOutReferences instead hands them to its caller.
        std::vector<std::unique_ptr<CReadingOrderElement>> entries;
        m_ReadingOrder->GetRoot()->CutRegionRefs(gone, entries);
    }
    for (int l = 0; m_Layers != nullptr && l < m_Layers->GetSize(); ++l)
        m_Layers->GetLayer(l)->RemoveRegionRefs(gone);
    // Relations are looked up one id at a time, descendants included, and each one removed also
    // gives its id back to the register.
    for (auto id = ids.begin(); m_Relations != nullptr && id != ids.end(); ++id) {
        for (const CUniString& relationId : m_Relations->RemoveRelationsOf(*id))
            ReleaseRelationId(relationId);
    }
    // Before the listeners, so that a getter called by one of them cannot hand out a temporary
    // object that is about to be deleted.
    ForgetTemporaryObjects(object);
    CDocumentLayoutContext::NotifyRemoveRegion(object);
    // After the listeners: one that asks for the navigation order while being told would build it
    // with the object still in the list, and that cached order must not outlive the object.
    ClearSortedRegions();
}

bool CDocumentLayout::NamedInReadingOrder(const std::set<QString>& ids) const
{
    const CReadingOrderGroup* root =
        m_ReadingOrder != nullptr ? m_ReadingOrder->GetRoot() : nullptr;
    if (root == nullptr || ids.empty())
        return false;
    // The order's set of ids answers without a walk; an order without one is walked.
    const std::set<CUniString>* named = root->GetIdList();
    // Without a set of ids the answer is true, meaning "perhaps"; callers then walk the order,
    // which finds nothing at worst.
    return named == nullptr || std::any_of(ids.begin(), ids.end(), [named](const QString& id) {
               return named->count(CUniString(id)) > 0;
           });
}

std::vector<std::unique_ptr<CReadingOrderElement>>
CDocumentLayout::TakeOutReferences(const std::vector<CRegion*>& objects, bool withChildren)
{
    std::set<QString> gone;
    for (const CRegion* object : objects) {
        if (object == nullptr)
            continue;
        // Objects below are left out when they are to survive the deletion, so that references to
        // them stay in place.
        if (!withChildren) {
            gone.insert(object->GetId());
            continue;
        }
        for (const CUniString& id : GetObjectTreeIds(object))
            gone.insert(id);
    }
    std::vector<std::unique_ptr<CReadingOrderElement>> entries;
    if (NamedInReadingOrder(gone))
        m_ReadingOrder->GetRoot()->CutRegionRefs(gone, entries);
    for (int l = 0; m_Layers != nullptr && l < m_Layers->GetSize(); ++l)
        m_Layers->GetLayer(l)->RemoveRegionRefs(gone);
    // Relations are not touched here; NotifyRemoveRegion removes them at each deletion. By then
    // the reading order no longer names these ids, so its check there can skip the walk.
    return entries;
}

CUniString CDocumentLayout::GetGTSID() const
{
    return m_GtsIdParam.IsSet() ? m_GtsIdParam.GetValue() : CUniString();
}

void CDocumentLayout::SetGtsId(const CUniString& id)
{
    m_GtsIdParam.SetValue(id);
}

bool CDocumentLayout::StoreFileName(std::unique_ptr<char[]>& stored, CStringParameter& parameter,
                                    const char* name)
{
    stored.reset();
    if (name == nullptr) {
        parameter.SetValue(CUniString());
        return true;
    }
    // One more for the terminating zero: "a.png" takes 6 bytes.
    const std::size_t size = std::strlen(name) + 1;
    stored = std::make_unique<char[]>(size);
    std::memcpy(stored.get(), name, size);
    parameter.SetValue(CUniString(name));
    return true;
}

bool CDocumentLayout::SetImageFileNameBW(const char* name)
{
    return StoreFileName(m_ImageFileNameBW, m_ImageBW, name);
}

bool CDocumentLayout::SetImageFileNameCol(const char* name)
{
    return StoreFileName(m_ImageFileNameCol, m_ImageCol, name);
}

void CDocumentLayout::StoreTime(std::int64_t& stored, CStringParameter& text, std::int64_t time)
{
    // The number is kept even when no text can be made from it.
    stored = time;
    // A time the local-time conversion rejects, or a text too long for the field, keeps the
    // "no time" text.
    const std::time_t seconds = static_cast<std::time_t>(time);
    // localtime_r, unlike localtime, need not read the time zone setting itself.
    tzset();
    std::tm local{};
    // Date and time take 19 characters, the space 1 and the line break 2, which leaves 32 for the
    // zone name beside the terminating zero. strftime returns 0 when the text does not fit, and
    // the buffer's content is then unspecified.
    char buffer[55];
    if (localtime_r(&seconds, &local) == nullptr
        || std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S \r\n%Z", &local) == 0) {
        text.SetValue(CUniString("?"));
        return;
    }
    text.SetValue(QString::fromLocal8Bit(buffer));
}

void CDocumentLayout::SetCreated(std::int64_t time)
{
    // A reader that wants to keep the file's own wording must therefore call SetCreatedAsRead
    // after this, not before.
    m_CreatedAsRead.clear();
    StoreTime(m_Created, m_CreatedText, time);
}

void CDocumentLayout::SetLastChange(std::int64_t time)
{
    StoreTime(m_LastChange, m_LastChangeText, time);
}

} // namespace Ostrel
