#pragma once
// CUndoRedoListener: told after every successful undo or redo of a document's history.

namespace Ostrel {

class COperation;

class CUndoRedoListener
{
public:
    virtual ~CUndoRedoListener() = default;
    // operation: borrowed, valid for the duration of the call only.
    virtual void UndoRedoPerformed(COperation* operation) = 0;
};

} // namespace Ostrel
