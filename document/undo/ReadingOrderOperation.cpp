#include "document/undo/ReadingOrderOperation.h"

#include "foundation/IdRegister.h"
#include "layout/DocumentLayout.h"
#include "layout/ReadingOrder.h"

namespace Ostrel {

CReadingOrderOperation::CReadingOrderOperation(bool isCounterpart, COperationHistory* history,
                                               CReadingOrder* readingOrder)
    : COperation(history, isCounterpart), m_IdRegister(std::make_unique<CIdRegister<void*>>())
{
    if (readingOrder)
        m_ReadingOrder.reset(readingOrder->Clone(m_IdRegister.get()));
}

CReadingOrderOperation::~CReadingOrderOperation() = default;

bool CReadingOrderOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout)
        return false;
    if (!IsCounterpart())
        SetCounterpart(new CReadingOrderOperation(true, GetHistory(), layout->GetReadingOrder()));
    // The old order goes first, so that its group ids are free for the copy.
    layout->SetReadingOrder(nullptr);
    if (m_ReadingOrder)
        layout->SetReadingOrder(m_ReadingOrder->Clone(layout->GetIdRegister()));
    RefreshReadingOrderWindow();
    return true;
}

} // namespace Ostrel
