#include "document/undo/ModifyLayersOperation.h"

#include "document/QuilloraView.h"
#include "foundation/IdRegister.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"

#include <new>

namespace Ostrel {

namespace {

// Replaces the layers of layout by copies of layers, under their ids.
void PutLayers(CDocumentLayout* layout, const std::vector<std::unique_ptr<CLayer>>& layers)
{
    layout->SetLayers(new CLayerCollection(layout->GetIdRegister()));
    for (const std::unique_ptr<CLayer>& layer : layers) {
        std::unique_ptr<CLayer> copy(layer->CloneKeepingId(layout->GetIdRegister()));
        layout->AddLayer(copy.get());
        copy.release();
    }
}

} // namespace

CModifyLayersOperation::CModifyLayersOperation(bool isCounterpart, COperationHistory* history,
                                               const CUniString& caption)
    : COperation(history, isCounterpart), m_Caption(caption)
{
    m_Description = CUniString("Modified region layers");
    if (!caption.isEmpty())
        m_Description = CUniString(m_Description + QStringLiteral(": ") + caption);
    Record([this] {
        m_IdRegister = std::make_unique<CIdRegister<void*>>();
        if (CDocumentLayout* layout = GetLayout())
            for (int i = 0; i < layout->GetLayerCount(); ++i) {
                // Owned before the list grows: a growth that runs out frees the copy.
                std::unique_ptr<CLayer> copy(
                    layout->GetLayer(i)->CloneKeepingId(m_IdRegister.get()));
                m_Layers.push_back(std::move(copy));
            }
    });
}

CModifyLayersOperation::~CModifyLayersOperation()
{
    m_Layers.clear();
}

bool CModifyLayersOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout || !IsRecorded())
        return false;
    // The layers of this moment, which a restore that runs out of memory goes back to.
    const std::vector<std::unique_ptr<CLayer>>* current = m_Before;
    if (!IsCounterpart()) {
        CModifyLayersOperation* counterpart = KeepCounterpart([this] {
            return std::make_unique<CModifyLayersOperation>(true, GetHistory(), m_Caption);
        });
        if (!counterpart)
            return false;
        current = &counterpart->m_Layers;
        // A redo starts from the layers this undo leaves: this step's copies.
        counterpart->m_Before = &m_Layers;
    }
    if (!current)
        return false;
    // The view must not keep a layer that is about to go.
    if (CQuilloraView* view = GetView())
        view->SetCurrentLayer(nullptr);
    bool restored = true;
    try {
        PutLayers(layout, m_Layers);
    } catch (const std::bad_alloc&) {
        // The half copy goes first: the layers of before fit into what it frees.
        restored = false;
        PutLayers(layout, *current);
        ReportOutOfMemory();
    }
    RefreshReadingOrderWindow();
    return restored;
}

} // namespace Ostrel
