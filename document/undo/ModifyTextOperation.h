#pragma once
// CModifyTextOperation: the plain and Unicode text of one object before a change.

#include "document/undo/Operation.h"

namespace Ostrel {

class CModifyTextOperation : public COperation
{
public:
    // object: borrowed, read at construction only.
    CModifyTextOperation(bool isCounterpart, COperationHistory* history, CRegion* object);

    bool Undo() override;
    CUniString GetDescription() const override { return CUniString("Modified text"); }
    CUniString GetLogMessage() const override;
    CUniString GetId() const { return m_Id; }

private:
    CUniString m_TextPlain;
    CUniString m_TextUnicode;
    CUniString m_Id;
    int m_Level;
};

} // namespace Ostrel
