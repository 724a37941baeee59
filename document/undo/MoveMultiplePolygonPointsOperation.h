#pragma once
// CMoveMultiplePolygonPointsOperation: the outlines that own selected points before a drag of
// those points: of objects of one level, or of the page border (level 7) or print space
// (level 8).

#include "document/undo/Operation.h"
#include "document/undo/OutlineCopies.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CPointList;
class CRegionPoint;

class CMoveMultiplePolygonPointsOperation : public COperation
{
public:
    // First form: points borrowed.
    CMoveMultiplePolygonPointsOperation(COperationHistory* history, int level,
                                        const std::vector<CRegionPoint*>& points);
    // Second form, always a counterpart: outlines of objects, or for levels 7 and 8 the one
    // outline (null for none).
    CMoveMultiplePolygonPointsOperation(COperationHistory* history, int level,
                                        COutlineCopies outlines, CPointList* pageOutline);
    ~CMoveMultiplePolygonPointsOperation() override;

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }

private:
    bool IsPageOutline() const;
    CPointList* CurrentPageOutline() const;

    CUniString m_Description;
    int m_Level;
    COutlineCopies m_Outlines;
    // Levels 7 and 8: the copy of the border or print space.
    std::unique_ptr<CPointList> m_PageOutline;
};

} // namespace Ostrel
