#pragma once
// CReadingOrderOperation: a copy of the reading order (or its absence) before a change.

#include "document/undo/Operation.h"

#include <memory>

namespace Ostrel {

class CReadingOrder;
template <class T>
class CIdRegister;

class CReadingOrderOperation : public COperation
{
public:
    // readingOrder: borrowed, copied; null for none.
    CReadingOrderOperation(bool isCounterpart, COperationHistory* history,
                           CReadingOrder* readingOrder);
    ~CReadingOrderOperation() override;

    bool Undo() override;
    CUniString GetDescription() const override { return CUniString("Modified reading order"); }

private:
    // Declared before the copy registered in it, so it goes last.
    std::unique_ptr<CIdRegister<void*>> m_IdRegister;
    std::unique_ptr<CReadingOrder> m_ReadingOrder;
    // A counterpart's: the copy of the step it belongs to, the order its undo starts from.
    // Borrowed; the step owns it and this counterpart.
    const CReadingOrder* m_Before = nullptr;
};

} // namespace Ostrel
