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
    // The counterpart's undo; false before the first undo.
    virtual bool Redo();
    virtual CUniString GetDescription() const = 0;
    // Whether this operation is absorbed by previous (one drag, one step).
    virtual bool IsContinuationOf(SmartPtr<COperation> previous);
    // False when memory ran out while the state to restore was copied: such a step cannot be
    // undone and is not kept.
    virtual bool IsRecorded() const { return true; }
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
    void SetCounterpart(COperation* counterpart) { m_Counterpart.reset(counterpart); }
    // Tells on the view that memory ran out for this undo (a counterpart's: redo), with the
    // description.
    void ReportOutOfMemory() const;
    // The counterpart make returns for an undo, when it could record its state; null, after
    // telling that memory ran out, when it could not.
    template <typename Make>
    auto MakeCounterpart(Make make) const -> decltype(make())
    {
        decltype(make()) counterpart;
        try {
            counterpart = make();
        } catch (const std::bad_alloc&) {
        }
        if (counterpart && counterpart->IsRecorded())
            return counterpart;
        ReportOutOfMemory();
        return nullptr;
    }
    // Marks the reading-order window for a rebuild, shown or hidden, and refills it when it shows.
    void RefreshReadingOrderWindow() const;

private:
    COperationHistory* m_History;
    std::unique_ptr<COperation> m_Counterpart;
    bool m_IsCounterpart;
};

} // namespace Ostrel
