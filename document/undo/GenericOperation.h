#pragma once
// CGenericOperation: a copy of the whole page layout, taken under the document lock when it is
// made (before an algorithm or a bulk change). Its undo empties the layout in place and fills
// it from the copy, so every pointer to the layout object stays valid.

#include "document/undo/Operation.h"

#include <memory>
#include <new>

namespace Ostrel {

class CGenericOperation : public COperation
{
public:
    CGenericOperation(bool isCounterpart, COperationHistory* history,
                      const CUniString& description);
    ~CGenericOperation() override;

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }

    // Empties layout in place, so that its listeners hear of every removal.
    static void EmptyLayout(CDocumentLayout* layout);

private:
    // Fills layout from m_Snapshot. When memory runs out half-way, layout gets back the state
    // it had (fallback) and false is returned.
    bool Restore(CDocumentLayout* layout, CDocumentLayout* fallback);

    CUniString m_Description;
    std::unique_ptr<CDocumentLayout> m_Snapshot;
    // A counterpart's: the snapshot of the step it belongs to, the state its undo starts from.
    // Borrowed; the step owns it and this counterpart.
    CDocumentLayout* m_Before = nullptr;
};

} // namespace Ostrel
