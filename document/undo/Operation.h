#pragma once
// COperation: one undo step of a document. Every undo first builds the inverse step (the
// counterpart) from the state it is about to overwrite, so redo is the counterpart's undo.
// Operations find layout objects again by level and identifier when they act, never by a
// pointer kept from the recording. GUI thread; undo and redo run under the document lock.

#include "foundation/SmartPtr.h"
#include "foundation/UniString.h"

#include <memory>
#include <new>

namespace Ostrel {

class CDocumentLayout;
class COperationHistory;
class CQuilloraDoc;
class CQuilloraView;
class CRegion;

class COperation
{
public:
    // history: borrowed, may be null (then the operation reaches no document).
    COperation(COperationHistory* history, bool isCounterpart);
    virtual ~COperation();
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

    // Restores the recorded state; false when what it concerns is gone.
    virtual bool Undo() = 0;
    // The counterpart's undo, which lets the counterpart go; false before an undo.
    virtual bool Redo();
    // Undo and Redo for their callers: memory that runs out where the step does not catch it
    // (before the step changes anything) is told as for the step, which counts as not done.
    bool TryUndo();
    bool TryRedo();
    virtual CUniString GetDescription() const = 0;
    // Whether this operation is absorbed by previous (one drag, one step).
    virtual bool IsContinuationOf(SmartPtr<COperation> previous);
    // False when memory ran out while the state to restore was copied: such a step cannot be
    // undone and is not kept.
    bool IsRecorded() const { return !m_OutOfMemory; }
    // Whether the step changes the black-and-white image rather than the layout.
    virtual bool ChangesBiLevelImage() const { return false; }
    // Document title, " - " and the description; empty without a history.
    virtual CUniString GetLogMessage() const;

    bool IsCounterpart() const { return m_IsCounterpart; }
    COperationHistory* GetHistory() const { return m_History; }
    // Borrowed; null without a history or before the counterpart was built.
    COperation* GetCounterpart() const { return m_Counterpart.get(); }

    // The level words of descriptions: "region", "text line", "word", "glyph"; empty otherwise.
    static CUniString LevelWord(int level);

protected:
    CQuilloraDoc* GetDocument() const;
    CDocumentLayout* GetLayout() const;
    CQuilloraView* GetView() const;
    // Replaces the counterpart (the previous one is deleted).
    void SetCounterpart(COperation* counterpart)
    {
        m_Counterpart.reset(counterpart);
        if (counterpart)
            counterpart->m_Step = this;
    }
    // Runs copy, which keeps the state an undo restores; memory that runs out in it leaves the
    // step unrecorded.
    template <typename Copy>
    void Record(Copy copy)
    {
        try {
            copy();
        } catch (const std::bad_alloc&) {
            m_OutOfMemory = true;
        }
    }
    // Runs change, which makes what an undo puts in place before it touches the document; false,
    // after telling that memory ran out, when it does not fit.
    template <typename Change>
    bool Prepare(Change change) const
    {
        try {
            change();
            return true;
        } catch (const std::bad_alloc&) {
        }
        ReportOutOfMemory();
        return false;
    }
    // Tells on the view that memory ran out for this undo (a counterpart's: redo), with the
    // description.
    void ReportOutOfMemory() const { ReportOutOfMemory(IsCounterpart()); }
    // Keeps the counterpart make returns for an undo, when it could record its state, and
    // returns it; null, after telling that memory ran out, when it could not (the counterpart
    // kept before stays).
    template <typename Make>
    auto KeepCounterpart(Make make) -> typename decltype(make())::pointer
    {
        decltype(make()) counterpart;
        try {
            counterpart = make();
        } catch (const std::bad_alloc&) {
        }
        if (!counterpart || !counterpart->IsRecorded()) {
            ReportOutOfMemory();
            return nullptr;
        }
        auto* kept = counterpart.get();
        SetCounterpart(counterpart.release());
        return kept;
    }
    // Marks the reading-order window for a rebuild, shown or hidden, and refills it when it shows.
    void RefreshReadingOrderWindow() const;

private:
    void ReportOutOfMemory(bool redo) const;

    COperationHistory* m_History;
    std::unique_ptr<COperation> m_Counterpart;
    // A counterpart's: the step that owns it, whose description a redo tells. Borrowed.
    COperation* m_Step = nullptr;
    bool m_IsCounterpart;
    bool m_OutOfMemory = false;
};

} // namespace Ostrel
