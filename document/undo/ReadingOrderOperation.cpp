#include "document/undo/ReadingOrderOperation.h"

#include "foundation/IdRegister.h"
#include "layout/DocumentLayout.h"
#include "layout/ReadingOrder.h"

#include <new>

namespace Ostrel {

CReadingOrderOperation::CReadingOrderOperation(bool isCounterpart, COperationHistory* history,
                                               CReadingOrder* readingOrder)
    : COperation(history, isCounterpart)
{
    Record([this, readingOrder] {
        m_IdRegister = std::make_unique<CIdRegister<void*>>();
        if (readingOrder)
            m_ReadingOrder.reset(readingOrder->Clone(m_IdRegister.get()));
    });
}

CReadingOrderOperation::~CReadingOrderOperation() = default;

bool CReadingOrderOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout || !IsRecorded())
        return false;
    // The order of this moment, which a restore that runs out of memory goes back to.
    const CReadingOrder* current = m_Before;
    if (!IsCounterpart()) {
        CReadingOrderOperation* counterpart = KeepCounterpart([this, layout] {
            return std::make_unique<CReadingOrderOperation>(true, GetHistory(),
                                                            layout->GetReadingOrder());
        });
        if (!counterpart)
            return false;
        current = counterpart->m_ReadingOrder.get();
        // A redo starts from the order this undo leaves: this step's copy.
        counterpart->m_Before = m_ReadingOrder.get();
    }
    // The old order goes first, so that its group ids are free for the copy.
    layout->SetReadingOrder(nullptr);
    bool restored = true;
    try {
        if (m_ReadingOrder)
            layout->SetReadingOrder(m_ReadingOrder->Clone(layout->GetIdRegister()));
    } catch (const std::bad_alloc&) {
        // The half copy is gone: the order of before fits into what it freed.
        restored = false;
        if (current)
            layout->SetReadingOrder(current->Clone(layout->GetIdRegister()));
        ReportOutOfMemory();
    }
    RefreshReadingOrderWindow();
    return restored;
}

} // namespace Ostrel
