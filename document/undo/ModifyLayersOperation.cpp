#include "document/undo/ModifyLayersOperation.h"

#include "document/QuilloraView.h"
#include "foundation/IdRegister.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"

namespace Ostrel {

CModifyLayersOperation::CModifyLayersOperation(bool isCounterpart, COperationHistory* history,
                                               const CUniString& caption)
    : COperation(history, isCounterpart),
      m_Caption(caption),
      m_IdRegister(std::make_unique<CIdRegister<void*>>())
{
    m_Description = CUniString("Modified region layers");
    if (!caption.isEmpty())
        m_Description = CUniString(m_Description + QStringLiteral(": ") + caption);
    if (CDocumentLayout* layout = GetLayout())
        for (int i = 0; i < layout->GetLayerCount(); ++i)
            m_Layers.emplace_back(layout->GetLayer(i)->CloneKeepingId(m_IdRegister.get()));
}

CModifyLayersOperation::~CModifyLayersOperation()
{
    m_Layers.clear();
}

bool CModifyLayersOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout)
        return false;
    if (!IsCounterpart())
        SetCounterpart(new CModifyLayersOperation(true, GetHistory(), m_Caption));
    // The view must not keep a layer that is about to go.
    if (CQuilloraView* view = GetView())
        view->SetCurrentLayer(nullptr);
    layout->SetLayers(new CLayerCollection(layout->GetIdRegister()));
    for (const std::unique_ptr<CLayer>& layer : m_Layers)
        layout->AddLayer(layer->CloneKeepingId(layout->GetIdRegister()));
    RefreshReadingOrderWindow();
    return true;
}

} // namespace Ostrel
