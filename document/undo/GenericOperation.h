#pragma once
// CGenericOperation: a copy of the whole page layout, taken under the document lock when it is
// made (before an algorithm or a bulk change). Its undo empties the layout in place and fills
// it from the copy, so every pointer to the layout object stays valid.

#include "document/undo/Operation.h"

#include <memory>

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
    CUniString m_Description;
    std::unique_ptr<CDocumentLayout> m_Snapshot;
};

} // namespace Ostrel
