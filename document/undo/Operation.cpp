/*
 * Carries what undo steps share: redo through the counterpart, the handling of memory that runs
 * out, and the way from a step to its page. GetDocument, GetLayout and GetView go through the
 * history on each call and give null at the first missing link, so callers must test the result.
 * TryUndo and TryRedo wrap the virtual Undo and Redo and turn std::bad_alloc into a message and a
 * false result.
 */
#include "document/undo/Operation.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/OperationHistory.h"
#include "layout/Region.h"

namespace Ostrel {

COperation::COperation(COperationHistory* history, bool isCounterpart)
    : m_History(history), m_IsCounterpart(isCounterpart)
{
}

COperation::~COperation() = default;

bool COperation::Redo()
{
    // Without a counterpart no undo has prepared a redo. A counterpart whose undo returns false is
    // kept, so the redo can be tried again.
    if (!m_Counterpart || !m_Counterpart->Undo())
        return false;
    // The next undo makes it again from the page of that moment: kept, it would hold a second
    // copy of what the page shows (a whole image for an image step) for nothing.
    m_Counterpart.reset();
    return true;
}

bool COperation::TryUndo()
{
    try {
        return Undo();
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(IsCounterpart());
        return false;
    }
}

bool COperation::TryRedo()
{
    try {
        return Redo();
    } catch (const std::bad_alloc&) {
        // Passes true because this is the step being redone, not its counterpart: IsCounterpart()
        // would make the message speak of an undo.
        ReportOutOfMemory(true);
        return false;
    }
}

// The base absorbs nothing; a step that merges with the one before it has to override this.
bool COperation::IsContinuationOf(SmartPtr<COperation>)
{
    return false;
}

CUniString COperation::GetLogMessage() const
{
    CQuilloraDoc* document = GetDocument();
    if (!m_History)
        return CUniString();
    // Without a document the title is empty and the text starts with the separator, as in " -
    // Modified text".
    return CUniString((document ? QString(document->GetTitle()) : QString()) + QStringLiteral(" - ")
                      + GetDescription());
}

CUniString COperation::LevelWord(int level)
{
    switch (level) {
    case CRegion::TYPE_LAYOUT_REGION:
        return CUniString("region");
    case CRegion::TYPE_TEXT_LINE:
        return CUniString("text line");
    case CRegion::TYPE_WORD:
        return CUniString("word");
    case CRegion::TYPE_GLYPH:
        return CUniString("glyph");
    default:
        return CUniString();
    }
}

CQuilloraDoc* COperation::GetDocument() const
{
    return m_History ? m_History->GetDocument() : nullptr;
}

CDocumentLayout* COperation::GetLayout() const
{
    CQuilloraDoc* document = GetDocument();
    return document ? document->GetDocumentLayout() : nullptr;
}

CQuilloraView* COperation::GetView() const
{
    CQuilloraDoc* document = GetDocument();
    return document ? document->GetView() : nullptr;
}

void COperation::ReportOutOfMemory(bool redo) const
{
    if (CQuilloraView* view = GetView())
        view->ShowMessage(CUniString((redo ? QStringLiteral("Not enough memory to redo: ")
                                           : QStringLiteral("Not enough memory to undo: "))
                                     + (m_Step ? m_Step : this)->GetDescription()),
                          CMessageSeconds(10), MessageAlarm::Yes);
}

void COperation::RefreshReadingOrderWindow() const
{
    CQuilloraDoc* document = GetDocument();
    if (CEditorHost* host = document ? document->GetHost() : nullptr)
        // The window's items point into the replaced reading order and layers.
        host->UpdateReadingOrderDialog(true);
}

} // namespace Ostrel
