#pragma once
// CCreateOrDeleteMultiplePolygonPointsOperation: the outlines of the objects that owned
// selected points before those points were deleted (deleting form), or, as the counterpart, the
// outlines before the undo put them back (creating form).

#include "document/undo/Operation.h"
#include "document/undo/OutlineCopies.h"

#include <vector>

namespace Ostrel {

class CRegionPoint;

class CCreateOrDeleteMultiplePolygonPointsOperation : public COperation
{
public:
    // Deleting form: points borrowed, level 1 to 4.
    CCreateOrDeleteMultiplePolygonPointsOperation(COperationHistory* history, int level,
                                                  const std::vector<CRegionPoint*>& points);
    // Creating form, always a counterpart.
    CCreateOrDeleteMultiplePolygonPointsOperation(COperationHistory* history, int level,
                                                  COutlineCopies outlines);

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }

private:
    CUniString m_Description;
    int m_Level;
    COutlineCopies m_Outlines;
};

} // namespace Ostrel
