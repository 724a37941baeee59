/*
 * Builds one layout object from the picked connected components. OnCommand checks the
 * preconditions and branches to CreateRegion or CreateTextObject; both get the outline from
 * MakeOutline, which copies the picked runs into a container of its own and runs the outline
 * generator on it. A text object then needs a parent, found by the middle of the outline for a
 * line, by its centre of mass for a word and by a pixel vote for a glyph. Each command ends by
 * recording an undo operation and selecting the new object, or by a message, and it empties the
 * component selection either way.
 */
#include "view/ObjectsFromComponents.h"

#include "view/ViewCommandRules.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/ComponentOutlineGenerator.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/Run.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/gui/PromptService.h"

#include <memory>

namespace Ostrel {

namespace {

constexpr int SMEAR_START = 100;
constexpr int SMEAR_INCREMENT = 100;
constexpr int PARAM_KEEP_COMPONENT_SELECTION = 13001;

void Box(CEditorHost* host, const QString& caption, const QString& text, PromptIcon icon)
{
    if (host)
        host->GetPrompts().ShowMessage({caption, text, PromptButtons::Ok, icon});
}

void NotAllConnected(CEditorHost* host)
{
    Box(host, QStringLiteral("Warning"),
        QStringLiteral("The algorithm was not able to connect all components.\nThe resulting "
                       "region doesn't cover all components."),
        PromptIcon::Warning);
}

// Null when no region lies at the point or the region is not a text region. The callers turn that
// null into their refusal message.
CTextRegionInfo* TextInfoAt(CDocumentLayout* layout, int x, int y)
{
    const int index = layout->FindRegionOfPoint(x, y, nullptr);
    CLayoutRegion* region = layout->GetRegion(index);
    if (!region || region->GetType() != CLayoutRegion::TYPE_TEXT)
        return nullptr;
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

// The text line of the region holding the point, else the layout's temporary line.
CTextLine* LineAt(CDocumentLayout* layout, CTextRegionInfo* info, int x, int y)
{
    CTextLine* line = info->GetTextLine(info->FindTextLineOfPoint(x, y));
    return line ? line : layout->GetTempTextLine();
}

} // namespace

CObjectsFromComponents::CObjectsFromComponents(CQuilloraView& view, CQuilloraDoc& document)
    : m_View(view), m_Document(document)
{
}

bool CObjectsFromComponents::Handles(int id)
{
    return id == CREATE_WORD || id == CREATE_TEXT_LINE || id == CREATE_GLYPH || id == CREATE_REGION;
}

bool CObjectsFromComponents::IsEnabled(int id) const
{
    return Handles(id) && IsViewCommandEnabled(MakeCommandState(m_View, m_Document), id);
}

// The strict comparison keeps the first of equal words, and a tie with the outside count still
// goes to the word. Votes of 3, 7 and 7 choose index 1 when 7 pixels lie outside, but -1 when 8
// do. A line without words gives -1.
int CObjectsFromComponents::VoteForWord(const std::vector<int>& pixelsPerWord, int pixelsInNoWord)
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(pixelsPerWord.size()); ++i)
        if (best < 0 || pixelsPerWord[std::size_t(i)] > pixelsPerWord[std::size_t(best)])
            best = i;
    if (best < 0 || pixelsPerWord[std::size_t(best)] < pixelsInNoWord)
        return -1;
    return best;
}

CRegionPointList* CObjectsFromComponents::MakeOutline(bool& allConnected) const
{
    // Stays true on the early returns, so that a failure before the generator runs is reported as
    // a plain "not created" and not as unconnected components.
    allConnected = true;
    const CConnectedComponents* documentComponents = m_Document.GetConnectedComponents();
    if (!documentComponents)
        return nullptr;
    // A container of the picked pixels only: the document's runs stay untouched.
    CConnectedComponents pixels;
    // The container has the size of the document's own one because the runs are added at their
    // document coordinates, which makes the outline come out in document coordinates too.
    if (!pixels.SetSize(documentComponents->GetWidth(), documentComponents->GetHeight()))
        return nullptr;
    for (const CConnectedComponent* component : m_View.GetSelectedComponents())
        for (int i = 0; i < component->GetRunCount(); ++i) {
            const CRun* run = component->GetRun(i);
            if (!pixels.AddRun(run->GetY(), run->GetX1(), run->GetX2(), false))
                return nullptr;
        }
    auto outline = std::make_unique<CRegionPointList>();
    CComponentOutlineGenerator generator;
    const bool generated = generator.Generate(&pixels, outline.get(), nullptr, SMEAR_START,
                                              SMEAR_INCREMENT, false, nullptr);
    // Also after a failure: the region command then names the unconnected components as cause.
    allConnected =
        generator.GetLastError() != CComponentOutlineGenerator::ERROR_SMEARING_NOT_SUCCESSFUL;
    return generated ? outline.release() : nullptr;
}

void CObjectsFromComponents::OnCommand(int id)
{
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    // Checked again here although IsEnabled guards the command: without a picked component there
    // is nothing to outline, and a running algorithm may be using the document's data.
    if (!Handles(id) || !layout || m_Document.IsAlgorithmRunning()
        || m_View.GetSelectedComponents().empty())
        return;
    const int level = m_View.GetDisplayMode().GetObjectType();
    const int required = id == CREATE_REGION      ? CRegion::TYPE_LAYOUT_REGION
                         : id == CREATE_TEXT_LINE ? CRegion::TYPE_TEXT_LINE
                         : id == CREATE_WORD      ? CRegion::TYPE_WORD
                                                  : CRegion::TYPE_GLYPH;
    // The new object becomes the selected one, so it must be of the level on display.
    if (level != required)
        return;
    if (id == CREATE_REGION)
        CreateRegion();
    else
        CreateTextObject(id);
}

void CObjectsFromComponents::CreateRegion()
{
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    bool created = false;
    {
        // The lock covers the outline, the insertion, the undo entry and the selection, and it
        // ends with this block, before the view is repainted.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
        bool allConnected = true;
        std::unique_ptr<CRegionPointList> outline(MakeOutline(allConnected));
        if (outline) {
            auto* region = new CLayoutRegion(layout, true);
            // The region gets its outline before it joins the layout, so the layout does not
            // receive a region without coordinates.
            region->SetCoords(outline.release());
            layout->AddRegion(region);
            m_Document.GetOperationHistory()->AddCreateRegionOperation(region);
            // Deselecting first makes the new region the only selected object; the other order
            // would deselect it as well.
            m_View.SelectAll(false);
            m_View.SetObjectSelected(region, true);
            created = true;
        } else if (!allConnected) {
            NotAllConnected(m_Document.GetHost());
        } else {
            Box(m_Document.GetHost(), QStringLiteral("No Region Created"),
                QStringLiteral("No region has been created."), PromptIcon::Information);
        }
    }
    // Emptied after a failure too, so the user picks anew for the next try.
    m_View.GetSelectedComponents().clear();
    // Null without a host, without user settings or when the parameter is not a bool. The tool
    // then stays as it is: only a parameter that is present and false switches back to the default
    // tool.
    const auto* keep = dynamic_cast<const CBoolParameter*>(
        m_Document.GetHost() && m_Document.GetHost()->GetUserSettings()
            ? m_Document.GetHost()->GetUserSettings()->GetParamForId(PARAM_KEEP_COMPONENT_SELECTION)
            : nullptr);
    if (keep && !keep->GetValue())
        m_View.SetToolMode(m_View.GetDefaultToolMode(), true);
    m_View.Invalidate();
    // A failed creation changed nothing.
    if (created)
        m_Document.SetModifiedFlag(true);
}

void CObjectsFromComponents::CreateTextObject(int id)
{
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    bool allConnected = true;
    std::unique_ptr<CRegionPointList> outline(MakeOutline(allConnected));
    // The common way out of a failed creation: tell the user and drop the picked components. It
    // records no undo operation and leaves the modified flag alone.
    const auto refuse = [this](const char* caption, const char* text, PromptIcon icon) {
        Box(m_Document.GetHost(), QString::fromUtf8(caption), QString::fromUtf8(text), icon);
        m_View.GetSelectedComponents().clear();
    };
    if (!outline) {
        if (id == CREATE_TEXT_LINE)
            refuse("No Line Created", "No line has been created.", PromptIcon::Information);
        else if (id == CREATE_WORD)
            refuse("No Word Created", "No word has been created.", PromptIcon::Information);
        else
            refuse("No Glyph Created", "No glyph has been created.", PromptIcon::Information);
        return;
    }
    // An outline can exist although some components were left out. The user is warned and the
    // object is still made from that outline.
    if (!allConnected)
        NotAllConnected(m_Document.GetHost());
    // The middle of the bounding box, cut to whole pixels: edges 10 and 21 give 15. Lines and
    // glyphs look up their region here, while words use the centre of mass.
    const int cx = (outline->GetBBX1() + outline->GetBBX2()) / 2;
    const int cy = (outline->GetBBY1() + outline->GetBBY2()) / 2;
    CRegion* created = nullptr;
    if (id == CREATE_TEXT_LINE) {
        CTextRegionInfo* info = TextInfoAt(layout, cx, cy);
        // Returning here frees the outline through its unique_ptr, as do the other refusals below.
        if (!info)
            return refuse("Line not Created", "The line could not be assigend to a text region.",
                          PromptIcon::Warning);
        // Taken only once the parent is known, so the refusal box above is shown without this
        // lock. It is released at the end of the branch, before Finish.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
        CTextLine* line = info->AddTextLine();
        line->SetCoords(outline.release());
        created = line;
    } else if (id == CREATE_WORD) {
        const CRegionPoint centre = outline->GetCenterOfMass();
        CTextRegionInfo* info = TextInfoAt(layout, centre.x, centre.y);
        CTextLine* parent = info ? LineAt(layout, info, centre.x, centre.y) : nullptr;
        if (!parent)
            return refuse("Word not Created", "The word could not be assigend to a text line.",
                          PromptIcon::Warning);
        {
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
            CWord* word = parent->AddWord();
            word->SetCoords(outline.release());
            created = word;
        }
        // A word on the temporary line has no real parent yet, so a message of five seconds tells
        // the user that it is pending.
        if (parent->IsTemporary())
            m_View.ShowMessage(CUniString("Created pending word"), CMessageSeconds(5),
                               MessageAlarm::No);
    } else {
        CTextRegionInfo* info = TextInfoAt(layout, cx, cy);
        CTextLine* line = info ? LineAt(layout, info, cx, cy) : nullptr;
        if (!line)
            return refuse("Glyph not Created", "The glyph could not be assigend to a word.",
                          PromptIcon::Warning);
        // One counter for each word of the line, with the word's index as its place, so that the
        // winning place can be passed straight to GetWord.
        std::vector<int> votes(std::size_t(line->GetWordCount()), 0);
        int outside = 0;
        for (const CConnectedComponent* component : m_View.GetSelectedComponents())
            for (int i = 0; i < component->GetRunCount(); ++i) {
                const CRun* run = component->GetRun(i);
                // Each pixel votes, both ends of the run included: a run from 5 to 7 casts three
                // votes. A run that crosses two words is thus shared between them by length.
                for (int x = run->GetX1(); x <= run->GetX2(); ++x) {
                    const int word = line->FindWordOfPoint(x, run->GetY());
                    const CWord* hit = line->GetWord(word);
                    // Pixels in a temporary word count as outside, like those in no word, so they
                    // speak for the temporary parent instead of a real word.
                    if (hit && !hit->IsTemporary())
                        ++votes[std::size_t(word)];
                    else
                        ++outside;
                }
            }
        const int chosen = VoteForWord(votes, outside);
        // When the outside pixels win, the glyph goes to the layout's temporary word, and the
        // message below calls it pending.
        CWord* parent = chosen >= 0 ? line->GetWord(chosen) : layout->GetTempWord();
        if (!parent)
            return refuse("Glyph not Created", "The glyph could not be assigend to a word.",
                          PromptIcon::Warning);
        {
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
            CGlyph* glyph = parent->AddGlyph();
            glyph->SetCoords(outline.release());
            created = glyph;
        }
        if (parent->IsTemporary())
            m_View.ShowMessage(CUniString("Created pending glyph"), CMessageSeconds(5),
                               MessageAlarm::No);
    }
    Finish(created);
}

// Expects an object that already has its parent and its outline, since the undo operation and the
// selection both refer to it. The callers have released their document lock by then.
void CObjectsFromComponents::Finish(CRegion* created)
{
    m_Document.GetOperationHistory()->AddCreateRegionOperation(created);
    m_View.SelectAll(false);
    m_View.SetObjectSelected(created, true);
    m_View.GetSelectedComponents().clear();
    CEditorHost* host = m_Document.GetHost();
    const auto* keep = dynamic_cast<const CBoolParameter*>(
        host && host->GetUserSettings()
            ? host->GetUserSettings()->GetParamForId(PARAM_KEEP_COMPONENT_SELECTION)
            : nullptr);
    if (keep && !keep->GetValue())
        m_View.SetToolMode(m_View.GetDefaultToolMode(), true);
    m_View.Invalidate();
    m_Document.SetModifiedFlag(true);
}

} // namespace Ostrel
