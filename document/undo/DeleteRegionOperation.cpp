#include "document/undo/DeleteRegionOperation.h"

#include "document/undo/CreateRegionOperation.h"
#include "foundation/IdRegister.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/LayoutObjects.h"

#include <algorithm>

namespace Ostrel {

CDeleteRegionOperation::CDeleteRegionOperation(COperationHistory* history, bool isCounterpart,
                                               CRegion* object, bool withChildren)
    : COperation(history, isCounterpart), m_WithChildren(withChildren)
{
    const int level = object->GetTypeId();
    m_Description = CUniString(QStringLiteral("Deletion of ") + LevelWord(level));
    // A big object in a full memory: the step is not recorded, and the history says so.
    Record([&] { KeepObject(object, level); });
}

void CDeleteRegionOperation::KeepObject(CRegion* object, int level)
{
    m_PrivateLayout = std::make_unique<CDocumentLayout>();
    CDocumentLayout* layout = GetLayout();
    CDocumentLayout* copyLayout = m_PrivateLayout.get();
    const bool withChildren = m_WithChildren;
    const bool isCounterpart = IsCounterpart();
    if (CRegion* parent = object->GetParent()) {
        m_ParentId = parent->GetId();
        m_ParentLevel = parent->GetTypeId();
    }
    m_Index = IndexAmongSiblings(layout, object);
    if (!isCounterpart && layout && layout->GetRelations() && layout->GetRelations()->GetSize() > 0)
        m_Relations.reset(layout->GetRelations()->Clone());
    // The deletion takes out the references to the object and to the objects below it: a text
    // line, word or glyph can be in the reading order or in a layer as well as a region.
    const std::vector<CUniString> ids = CDocumentLayout::GetObjectTreeIds(object);
    CReadingOrder* order = layout ? layout->GetReadingOrder() : nullptr;
    if (!isCounterpart && order
        && std::any_of(ids.begin(), ids.end(),
                       [order](const CUniString& id) { return order->ContainsRegionRef(id); }))
        m_ReadingOrder.reset(order->Clone(copyLayout->GetIdRegister()));
    if (layout && layout->GetLayers())
        KeepLayerPlaces(layout->GetLayers(), ids);
    switch (level) {
    case CRegion::TYPE_LAYOUT_REGION: {
        auto* copy = static_cast<CLayoutRegion*>(object)->Clone(copyLayout, true);
        m_Copy.reset(copy);
        CopyOutlineMarks(object, copy);
        CTextRegionInfo* info = TextRegionInfoOf(copy);
        if (!withChildren && info) {
            for (int i = 0; i < info->GetTextLineCount(); ++i)
                m_ChildIds.push_back(info->GetTextLine(i)->GetId());
            while (info->GetTextLineCount() > 0) {
                std::unique_ptr<CTextLine> line(info->GetTextLine(0));
                info->RemoveTextLine(0);
            }
        }
        break;
    }
    case CRegion::TYPE_TEXT_LINE: {
        CTextLine* copy = static_cast<CTextLine*>(object)->Clone(copyLayout, nullptr);
        m_Copy.reset(copy);
        CopyOutlineMarks(object, copy);
        if (!withChildren) {
            for (int i = 0; i < copy->GetWordCount(); ++i)
                m_ChildIds.push_back(copy->GetWord(i)->GetId());
            while (copy->GetWordCount() > 0) {
                std::unique_ptr<CWord> word(copy->GetWord(0));
                copy->RemoveWord(0);
            }
        }
        break;
    }
    case CRegion::TYPE_WORD: {
        CWord* copy = static_cast<CWord*>(object)->Clone(copyLayout, nullptr);
        m_Copy.reset(copy);
        CopyOutlineMarks(object, copy);
        if (!withChildren) {
            for (int i = 0; i < copy->GetGlyphCount(); ++i)
                m_ChildIds.push_back(copy->GetGlyph(i)->GetId());
            while (copy->GetGlyphCount() > 0) {
                std::unique_ptr<CGlyph> glyph(copy->GetGlyph(0));
                copy->RemoveGlyph(0);
            }
        }
        break;
    }
    case CRegion::TYPE_GLYPH:
        m_Copy.reset(static_cast<CGlyph*>(object)->Clone(copyLayout, nullptr));
        CopyOutlineMarks(object, m_Copy.get());
        break;
    default:
        break;
    }
}

CDeleteRegionOperation::~CDeleteRegionOperation()
{
    // The copies are registered in the private layout's register: they go first.
    m_ReadingOrder.reset();
    m_Copy.reset();
}

bool CDeleteRegionOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout || !m_Copy || !IsRecorded())
        return false;
    if (!IsCounterpart() && !KeepCounterpart([this] {
            return std::make_unique<CCreateRegionOperation>(true, GetHistory(), m_Copy.get(),
                                                            !m_WithChildren);
        }))
        return false;
    CRegion* parent =
        m_ParentId.isEmpty() ? nullptr : layout->FindRegion(m_ParentLevel, m_ParentId);
    // The reading order of this moment, which an undo that runs out of memory goes back to.
    std::unique_ptr<CIdRegister<void*>> fallbackRegister;
    std::unique_ptr<CReadingOrder> fallbackOrder;
    if (!IsCounterpart() && m_ReadingOrder && layout->GetReadingOrder() && !Prepare([&] {
            fallbackRegister = std::make_unique<CIdRegister<void*>>();
            fallbackOrder.reset(layout->GetReadingOrder()->Clone(fallbackRegister.get()));
        }))
        return false;
    // The copy of the object is made before it goes into the page: a copy that does not fit
    // leaves the page as it is.
    if (!Prepare([&] {
            switch (m_Copy->GetTypeId()) {
            case CRegion::TYPE_LAYOUT_REGION:
                RestoreRegion(layout);
                break;
            case CRegion::TYPE_TEXT_LINE:
                RestoreLine(layout, parent);
                RestoreLayerPlaces(layout);
                break;
            case CRegion::TYPE_WORD:
                RestoreWord(layout, parent);
                RestoreLayerPlaces(layout);
                break;
            case CRegion::TYPE_GLYPH:
                RestoreGlyph(layout, parent);
                RestoreLayerPlaces(layout);
                break;
            default:
                break;
            }
        }))
        return false;
    if (IsCounterpart())
        return true;
    bool orderRemoved = false;
    try {
        if (m_Relations)
            RestoreRelations(layout);
        if (m_ReadingOrder) {
            // The old order goes first, so that its group ids are free for the copy.
            layout->SetReadingOrder(nullptr);
            orderRemoved = true;
            layout->SetReadingOrder(m_ReadingOrder->Clone(layout->GetIdRegister()));
            RefreshReadingOrderWindow();
        }
    } catch (const std::bad_alloc&) {
        // The half copy is gone: the order of before fits into what it freed. The object goes
        // out again as its redo takes it, so that the undo leaves the page as it found it.
        if (orderRemoved && fallbackOrder)
            layout->SetReadingOrder(fallbackOrder->Clone(layout->GetIdRegister()));
        RefreshReadingOrderWindow();
        GetCounterpart()->Undo();
        ReportOutOfMemory();
        return false;
    }
    return true;
}

int CDeleteRegionOperation::IndexAmongSiblings(CDocumentLayout* layout, CRegion* object)
{
    CRegion* parent = object->GetParent();
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        for (int i = 0; layout && i < layout->GetRegionCount(); ++i)
            if (layout->GetRegion(i) == object)
                return i;
        break;
    case CRegion::TYPE_TEXT_LINE:
        if (CTextRegionInfo* info = parent ? TextRegionInfoOf(parent) : nullptr)
            for (int i = 0; i < info->GetTextLineCount(); ++i)
                if (info->GetTextLine(i) == object)
                    return i;
        break;
    case CRegion::TYPE_WORD:
        for (int i = 0; parent && i < static_cast<CTextLine*>(parent)->GetWordCount(); ++i)
            if (static_cast<CTextLine*>(parent)->GetWord(i) == object)
                return i;
        break;
    case CRegion::TYPE_GLYPH:
        for (int i = 0; parent && i < static_cast<CWord*>(parent)->GetGlyphCount(); ++i)
            if (static_cast<CWord*>(parent)->GetGlyph(i) == object)
                return i;
        break;
    default:
        break;
    }
    return -1;
}

void CDeleteRegionOperation::KeepLayerPlaces(CLayerCollection* layers,
                                             const std::vector<CUniString>& ids)
{
    // The deletion takes an id out of every layer, also of a second one that a file put it in.
    for (const CUniString& id : ids)
        for (int l = 0; l < layers->GetSize(); ++l) {
            CLayer* layer = layers->GetLayer(l);
            for (int i = 0; i < layer->GetRegionRefCount(); ++i)
                if (layer->GetRegionRef(i) == id)
                    m_LayerPlaces.push_back({id, layer->GetId(), i});
        }
    // Put back from the front, each reference finds those that stood before it in place.
    std::stable_sort(
        m_LayerPlaces.begin(), m_LayerPlaces.end(),
        [](const LayerPlace& a, const LayerPlace& b) { return a.m_Position < b.m_Position; });
}

void CDeleteRegionOperation::RestoreLayerPlaces(CDocumentLayout* layout) const
{
    CLayerCollection* layers = layout->GetLayers();
    for (const LayerPlace& place : m_LayerPlaces) {
        CLayer* layer = nullptr;
        for (int i = 0; layers && !layer && i < layers->GetSize(); ++i)
            if (layers->GetLayer(i)->GetId() == place.m_LayerId)
                layer = layers->GetLayer(i);
        // The layer's own add: a region that a file put into two layers goes back into both.
        if (!layer || !layer->AddRegionRef(place.m_Id))
            continue;
        // Appended: the references that stood after it move behind it again.
        const int count = layer->GetRegionRefCount();
        for (int moved = place.m_Position; moved >= 0 && moved < count - 1; ++moved) {
            const CUniString after = layer->GetRegionRef(place.m_Position);
            layer->RemoveRegionRef(place.m_Position);
            layer->AddRegionRef(after);
        }
    }
}

bool CDeleteRegionOperation::RestoreRegion(CDocumentLayout* layout)
{
    // Held until the page takes it: a copy that runs out of memory on the way frees its ids.
    std::unique_ptr<CLayoutRegion> copy(
        static_cast<CLayoutRegion*>(m_Copy.get())->Clone(layout, true));
    CopyOutlineMarks(m_Copy.get(), copy.get());
    CLayoutRegion* restored = copy.get();
    const CUniString regionId = restored->GetId();
    RestoreLayerPlaces(layout);
    const bool hadLayer =
        std::any_of(m_LayerPlaces.begin(), m_LayerPlaces.end(),
                    [&regionId](const LayerPlace& place) { return place.m_Id == regionId; });
    layout->AddRegion(restored, m_Index);
    copy.release();
    // A view puts an added region into its current layer: one that had none is taken out.
    CLayerCollection* layers = layout->GetLayers();
    if (CLayer* joined = !hadLayer && layers ? layers->GetLayerOfRegionRef(regionId) : nullptr)
        joined->RemoveRegionRef(regionId);
    CTextRegionInfo* info = TextRegionInfoOf(restored);
    for (const CUniString& id : m_ChildIds) {
        auto* line = static_cast<CTextLine*>(layout->FindRegion(CRegion::TYPE_TEXT_LINE, id));
        if (!line || !info)
            continue;
        if (CTextRegionInfo* present =
                line->GetParent() ? TextRegionInfoOf(line->GetParent()) : nullptr)
            present->RemoveTextLine(line);
        info->AddTextLine(line);
    }
    return true;
}

void CDeleteRegionOperation::RestoreLine(CDocumentLayout* layout, CRegion* parent)
{
    CTextRegionInfo* info = parent ? TextRegionInfoOf(parent) : nullptr;
    if (!info)
        return;
    std::unique_ptr<CTextLine> copy(
        static_cast<CTextLine*>(m_Copy.get())->Clone(layout, static_cast<CLayoutRegion*>(parent)));
    CopyOutlineMarks(m_Copy.get(), copy.get());
    CTextLine* restored = copy.get();
    info->AddTextLine(restored, m_Index);
    copy.release();
    for (const CUniString& id : m_ChildIds) {
        auto* word = static_cast<CWord*>(layout->FindRegion(CRegion::TYPE_WORD, id));
        if (!word)
            continue;
        if (auto* present = static_cast<CTextLine*>(word->GetParent()))
            present->RemoveWord(word);
        restored->AddWord(word);
    }
    if (restored->IsTemporary()) {
        // Deleting the holder with its words kept made a new holder for them: the restored one
        // takes back whatever is left in it and its place, so that the page has one holder.
        CTextLine* holder = layout->GetTempTextLine();
        while (holder != restored && holder->GetWordCount() > 0) {
            CWord* word = holder->GetWord(0);
            holder->RemoveWord(0);
            restored->AddWord(word);
        }
        layout->SetTempTextLine(restored);
        if (holder != restored)
            layout->DeleteRegion(holder, false);
    }
}

void CDeleteRegionOperation::RestoreWord(CDocumentLayout* layout, CRegion* parent)
{
    if (!parent || parent->GetTypeId() != CRegion::TYPE_TEXT_LINE)
        return;
    auto* line = static_cast<CTextLine*>(parent);
    std::unique_ptr<CWord> copy(static_cast<CWord*>(m_Copy.get())->Clone(layout, line));
    CopyOutlineMarks(m_Copy.get(), copy.get());
    CWord* restored = copy.get();
    line->AddWord(restored, m_Index);
    copy.release();
    for (const CUniString& id : m_ChildIds) {
        auto* glyph = static_cast<CGlyph*>(layout->FindRegion(CRegion::TYPE_GLYPH, id));
        if (!glyph)
            continue;
        if (auto* present = static_cast<CWord*>(glyph->GetParent()))
            present->RemoveGlyph(glyph);
        restored->AddGlyph(glyph);
    }
    if (restored->IsTemporary()) {
        // As for a line: the holder the deletion made gives its glyphs and its place back.
        CWord* holder = layout->GetTempWord();
        while (holder != restored && holder->GetGlyphCount() > 0) {
            CGlyph* glyph = holder->GetGlyph(0);
            holder->RemoveGlyph(0);
            restored->AddGlyph(glyph);
        }
        layout->SetTempWord(restored);
        if (holder != restored)
            layout->DeleteRegion(holder, false);
    }
}

void CDeleteRegionOperation::RestoreGlyph(CDocumentLayout* layout, CRegion* parent)
{
    if (!parent || parent->GetTypeId() != CRegion::TYPE_WORD)
        return;
    auto* word = static_cast<CWord*>(parent);
    std::unique_ptr<CGlyph> copy(static_cast<CGlyph*>(m_Copy.get())->Clone(layout, word));
    CopyOutlineMarks(m_Copy.get(), copy.get());
    word->AddGlyph(copy.get(), m_Index);
    copy.release();
}

void CDeleteRegionOperation::RestoreRelations(CDocumentLayout* layout) const
{
    // The steps after the deletion are undone, so the relations are those it left: the copy
    // brings back the ones it removed, in their order, as far as both of their objects are there.
    auto* relations = new CRelations();
    for (int i = 0; i < m_Relations->GetSize(); ++i) {
        const CRelation* record = m_Relations->GetRelation(i);
        if (layout->FindRegion(record->GetRegion1()) && layout->FindRegion(record->GetRegion2()))
            relations->AddRelation(record->Clone());
    }
    layout->SetRelations(relations);
}

CUniString CDeleteRegionOperation::GetLogMessage() const
{
    return CUniString(COperation::GetLogMessage() + QLatin1Char(' ')
                      + (m_Copy ? QString(m_Copy->GetId()) : QString()));
}

} // namespace Ostrel
