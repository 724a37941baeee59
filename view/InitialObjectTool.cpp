/*
 * Creates the first child of empty layout objects on a mouse click. OnButtonUp picks one of three
 * handlers by tool mode; each looks up the text region under the point, creates the missing
 * objects under the document lock, and passes each new one to Created for undo, selection and the
 * modified flag. Finish comes last, repaints and may drop back to the default tool. The handlers
 * differ in when they reach Finish, and so in which clicks leave the tool active.
 */
#include "view/InitialObjectTool.h"

#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "view/DocumentView.h"
#include "view/ToolSetting.h"
#include "view/ViewMouseHandler.h"

#include <memory>

namespace Ostrel {

namespace {

// The text region (not temporary) under the point, with its lines; null for any other region.
CTextRegionInfo* TextRegionAt(CViewMouseHandler& handler, QPoint point)
{
    auto* region = static_cast<CLayoutRegion*>(
        handler.FindObjectOfPoint(CRegion::TYPE_LAYOUT_REGION, point, nullptr));
    if (!region || region->GetType() != CLayoutRegion::TYPE_TEXT)
        return nullptr;
    // A region whose info is missing or of another kind also gives null, so callers need a single
    // check.
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

} // namespace

CInitialObjectTool::CInitialObjectTool(int mode) : CMouseTool(mode) {}

void CInitialObjectTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool)
{
    switch (GetMode()) {
    case TOOL_MODE_ADDINITIALTEXTLINE:
        AddInitialTextLine(handler, point);
        break;
    case TOOL_MODE_ADDINITIALWORD:
        AddInitialWords(handler, point);
        break;
    default:
        AddInitialGlyphs(handler, point);
        break;
    }
}

// Callers clear the selection beforehand and call this once per new object, after releasing the
// lock, so the objects of one click end up selected together. Without a history the creation just
// isn't recorded.
void CInitialObjectTool::Created(CViewMouseHandler& handler, CRegion* object)
{
    CDocumentView& view = handler.GetView();
    if (COperationHistory* history = view.GetDocument()->GetOperationHistory())
        history->AddCreateRegionOperation(object);
    view.SetObjectSelected(object, true);
    view.GetDocument()->SetModifiedFlag(true);
}

void CInitialObjectTool::Finish(CViewMouseHandler& handler)
{
    CDocumentView& view = handler.GetView();
    view.viewport()->update();
    if (!IsUserSettingTrue(view.GetHost(), SETTING_KEEP_INITIAL_OBJECT_TOOL))
        view.SetToolMode(view.GetDefaultToolMode(), false);
}

void CInitialObjectTool::AddInitialTextLine(CViewMouseHandler& handler, QPoint point)
{
    CDocumentView& view = handler.GetView();
    // Outside every region nothing happens, not even the tool's reset.
    if (!handler.FindObjectOfPoint(CRegion::TYPE_LAYOUT_REGION, point, nullptr))
        return;
    CTextRegionInfo* info = TextRegionAt(handler, point);
    // A region that already has lines, or one that is not a text region, is left unchanged, yet
    // the click still reaches Finish.
    if (info && info->GetTextLineCount() == 0) {
        CTextLine* line = nullptr;
        {
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(view.GetDocument()));
            line = info->CreateInitialTextLine();
        }
        view.SelectAll(false);
        Created(handler, line);
    }
    Finish(handler);
}

void CInitialObjectTool::AddInitialWords(CViewMouseHandler& handler, QPoint point)
{
    CDocumentView& view = handler.GetView();
    CTextRegionInfo* info = TextRegionAt(handler, point);
    if (!info || info->GetTextLineCount() == 0)
        return;
    // Cleared once before the loop, not inside it, or just the last new word would stay selected.
    view.SelectAll(false);
    for (int i = 0; i < info->GetTextLineCount(); ++i) {
        CTextLine* line = info->GetTextLine(i);
        // With lines of 3, 0 and 0 words, none temporary, the second and third get a word each.
        if (line->GetWordCount() > 0 || line->IsTemporary())
            continue;
        CWord* word = nullptr;
        {
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(view.GetDocument()));
            word = line->CreateInitialWord();
        }
        Created(handler, word);
    }
    Finish(handler);
}

void CInitialObjectTool::AddInitialGlyphs(CViewMouseHandler& handler, QPoint point)
{
    CDocumentView& view = handler.GetView();
    CTextRegionInfo* info = TextRegionAt(handler, point);
    if (!info)
        return;
    CTextLine* line = info->GetTextLine(info->FindTextLineOfPoint(point.x(), point.y()));
    // A click beside the lines deselects everything and leaves the tool active.
    if (!line || line->IsTemporary()) {
        view.SelectAll(false);
        return;
    }
    view.SelectAll(false);
    bool created = false;
    for (int i = 0; i < line->GetWordCount(); ++i) {
        CWord* word = line->GetWord(i);
        if (word->GetGlyphCount() > 0 || word->IsTemporary())
            continue;
        CGlyph* glyph = nullptr;
        {
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(view.GetDocument()));
            glyph = word->CreateInitialGlyph();
        }
        Created(handler, glyph);
        created = true;
    }
    // If no word needed a glyph, the tool mode stays as it is.
    if (created)
        Finish(handler);
}

} // namespace Ostrel
