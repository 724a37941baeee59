#pragma once
// CCreateRegionOperation: the creation of a layout region, text line, word or glyph. Its undo
// deletes the object again; the object's children move to the layout's temporary objects, or,
// for the redo of a deletion with its children, go with it.

#include "document/undo/Operation.h"

namespace Ostrel {

class CCreateRegionOperation : public COperation
{
public:
    // object: borrowed, read at construction only.
    CCreateRegionOperation(bool isCounterpart, COperationHistory* history, CRegion* object,
                           bool keepChildren = true);

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }
    CUniString GetLogMessage() const override;
    CUniString GetId() const { return m_Id; }
    int GetLevel() const { return m_Level; }

private:
    CUniString m_Description;
    CUniString m_Id;
    int m_Level;
    bool m_KeepChildren;
};

} // namespace Ostrel
