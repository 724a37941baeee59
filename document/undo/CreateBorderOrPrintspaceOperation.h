#pragma once
// CCreateBorderOrPrintspaceOperation: the page border or the print space as a whole before it
// was created, replaced or emptied. Its undo puts a copy of the held polygon (or none) back.

#include "document/undo/Operation.h"

#include <memory>

namespace Ostrel {

class CPointList;

class CCreateBorderOrPrintspaceOperation : public COperation
{
public:
    // polygon: borrowed, copied; null for none.
    CCreateBorderOrPrintspaceOperation(bool isCounterpart, COperationHistory* history,
                                       CPointList* polygon, bool isBorder);
    ~CCreateBorderOrPrintspaceOperation() override;

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }

private:
    CUniString m_Description;
    std::unique_ptr<CPointList> m_Polygon;
    bool m_IsBorder;
};

} // namespace Ostrel
