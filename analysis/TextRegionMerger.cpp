/*
 * Joins text lines, words or glyphs of one level in one of two ways, chosen by the constructor. In
 * the first, the objects move under a newly made region, line or word, and the regular parents
 * they leave are recorded as adjusted or emptied, to be refitted or deleted. In the second, DoRun
 * gives the first object after sorting the joint outline and text and lists the others for
 * deletion; Finish must follow to move their children over and delete them. Both ways need objects
 * of a single type and a calculated outline, and otherwise fail before the layout is changed.
 */
#include "analysis/TextRegionMerger.h"

#include "analysis/MergeReadingOrder.h"
#include "analysis/TextHierarchy.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/LevelText.h"
#include "layout/RightToLeftRuns.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>

namespace Ostrel {

namespace {

constexpr int DISTANCE = 100;

// Takes object out of its parent's children without deleting it.
void RemoveFromParent(CRegion* object)
{
    CRegion* parent = object->GetParent();
    switch (object->GetTypeId()) {
    case CRegion::TYPE_TEXT_LINE:
        if (CTextRegionInfo* info = TextRegionInfoOf(parent))
            info->RemoveTextLine(static_cast<CTextLine*>(object));
        break;
    case CRegion::TYPE_WORD:
        // The parent's type is checked before the cast; with a missing or different parent nothing
        // is removed.
        if (parent != nullptr && parent->GetTypeId() == CRegion::TYPE_TEXT_LINE)
            static_cast<CTextLine*>(parent)->RemoveWord(static_cast<CWord*>(object));
        break;
    case CRegion::TYPE_GLYPH:
        if (parent != nullptr && parent->GetTypeId() == CRegion::TYPE_WORD)
            static_cast<CWord*>(parent)->RemoveGlyph(static_cast<CGlyph*>(object));
        break;
    default:
        break;
    }
}

// Appends object to parent's children, which makes parent its parent and announces it.
void AppendToParent(CRegion* object, CRegion* parent)
{
    switch (object->GetTypeId()) {
    case CRegion::TYPE_TEXT_LINE:
        if (CTextRegionInfo* info = TextRegionInfoOf(parent))
            info->AddTextLine(static_cast<CTextLine*>(object));
        break;
    case CRegion::TYPE_WORD:
        // The cast is unchecked here and for glyphs, so the caller must pass a line as the parent
        // of a word and a word as the parent of a glyph.
        static_cast<CTextLine*>(parent)->AddWord(static_cast<CWord*>(object));
        break;
    case CRegion::TYPE_GLYPH:
        static_cast<CWord*>(parent)->AddGlyph(static_cast<CGlyph*>(object));
        break;
    default:
        break;
    }
}

// Whether the objects are all there and of one level.
bool OfOneLevel(const std::vector<CRegion*>& objects)
{
    // The null test comes first, so the first pass has checked the front object before its type is
    // read. An empty list skips the loop and gives false.
    for (const CRegion* object : objects) {
        if (object == nullptr || object->GetTypeId() != objects.front()->GetTypeId())
            return false;
    }
    return !objects.empty();
}

// Names the level of a parent in a warning; the leading line break sets it off from the text
// before.
const char* LevelWord(const CRegion* parent)
{
    switch (parent->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        return "\nRegion ";
    case CRegion::TYPE_TEXT_LINE:
        return "\nLine ";
    default:
        return "\nWord ";
    }
}

// Whether the text region that holds object reads right to left.
bool IsReadRightToLeft(CRegion* object)
{
    CRegion* region = object->GetParent();
    // The climb works from a line, word or glyph alike and ends with null if there is no region
    // above.
    while (region != nullptr && region->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        region = region->GetParent();
    return IsRightToLeftRegion(region);
}

// The text of words or glyphs of a right-to-left line, taken from the rightmost one on, as the
// merged word reads them from its glyphs: numbers and Latin letters from the left, also across
// the objects.
CUniString JoinFromTheRight(const std::vector<CRegion*>& objects,
                            const std::vector<CUniString>& texts)
{
    // These are views into the given texts, not copies, so the texts must stay unchanged until the
    // join at the end.
    std::vector<QStringView> parts;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        std::vector<QStringView> glyphs = {texts[i]};
        // A glyph's text stays one piece, while a word's text is cut up by its glyph count so that
        // its characters can be reordered.
        if (objects[i]->GetTypeId() == CRegion::TYPE_WORD)
            glyphs =
                GlyphCharacters(texts[i], static_cast<const CWord*>(objects[i])->GetGlyphCount());
        // Runs are turned within each object first and then across all of them. For the words 34
        // and 12, rightmost first and with one glyph per digit, this gives 4, 3 and 2, 1; the
        // second turn, over 4, 3, 2, 1, gives 1234.
        TurnLeftToRightRuns(&glyphs);
        parts.insert(parts.end(), glyphs.begin(), glyphs.end());
    }
    TurnLeftToRightRuns(&parts);
    CUniString text;
    for (QStringView part : parts)
        text.append(part);
    return text;
}

// Replaces object's outline; the old one is switched to synchronised mode before it goes.
void ReplaceOutline(CRegion* object, std::unique_ptr<CRegionPointList> outline)
{
    if (CRegionPointList* old = object->GetCoords())
        old->SetSynchronized(true);
    object->SetCoords(outline.release());
    // The new outline is dereferenced at once, so callers must rule out a null one beforehand.
    object->GetCoords()->SetSynchronized(false);
}

} // namespace

CTextRegionMerger::CTextRegionMerger(CDocumentLayout* layout, std::unique_ptr<RegionVector> objects,
                                     bool adjustOutlinesOfOldParents, bool adjustTextsOfOldParents,
                                     bool deleteEmptiedParents)
    : m_CreateParentMode(true),
      m_Objects(std::move(objects)),
      m_Layout(layout),
      m_AdjustOutlinesOfOldParents(adjustOutlinesOfOldParents),
      m_AdjustTextsOfOldParents(adjustTextsOfOldParents),
      m_DeleteEmptiedParents(deleteEmptiedParents)
{
    LeaveOutTemporaryObjects();
}

CTextRegionMerger::CTextRegionMerger(CDocumentLayout* layout, std::unique_ptr<RegionVector> objects)
    : m_CreateParentMode(false), m_Objects(std::move(objects)), m_Layout(layout)
{
    LeaveOutTemporaryObjects();
}

void CTextRegionMerger::LeaveOutTemporaryObjects()
{
    // The layout's temporary region, line and word only hold orphans and are found by their
    // ids: moved into a regular parent or merged away, the page would read back differently.
    if (m_Objects)
        std::erase_if(*m_Objects, [](CRegion* object) { return object->IsTemporary(); });
}

CUniString CTextRegionMerger::GetLogMessage()
{
    CUniString message("TextRegionMerger ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CTextRegionMerger::DoRun()
{
    // The result is kept beyond the run, because Finish reads it to see whether there is a merge
    // to complete.
    m_Merged = m_CreateParentMode ? MergeAndCreateParent() : MergeOnSameLavel();
    SetSuccess(m_Merged);
}

bool CTextRegionMerger::MergeAndCreateParent()
{
    m_Warning.Clear();
    if (!m_Objects || !OfOneLevel(*m_Objects) || m_Layout == nullptr)
        return false;
    int errorCode = ERRORCODE_NO_ERROR;
    // Calculated before anything is moved, so a failure here leaves the layout as it was.
    std::unique_ptr<CRegionPointList> outline =
        CalculateOutline(*m_Objects, DISTANCE, DISTANCE, errorCode, this, this);
    if (!outline)
        return false;

    CRegion* first = m_Objects->front();
    CRegion* newParent = nullptr;
    if (first->GetTypeId() == CRegion::TYPE_TEXT_LINE) {
        auto* region = new CLayoutRegion(m_Layout, false);
        // The type is set before the lines move in, because AppendToParent reaches the line list
        // through the region's text region info.
        region->SetType(CLayoutRegion::TYPE_TEXT, true);
        region->SetCoords(outline.release());
        m_Layout->AddRegion(region);
        newParent = region;
    } else if (first->GetTypeId() == CRegion::TYPE_WORD
               || first->GetTypeId() == CRegion::TYPE_GLYPH) {
        // A new line or word goes into an existing text region, looked up at the centre of the
        // joint outline. If no text region info is found there, the merge ends with the layout
        // unchanged.
        const CRegionPoint centre = GetCenter(outline.get());
        const int index = m_Layout->FindRegionOfPoint(centre.x, centre.y, nullptr);
        CLayoutRegion* region = m_Layout->GetRegion(index);
        CTextRegionInfo* info = TextRegionInfoOf(region);
        if (info == nullptr)
            return false;
        if (first->GetTypeId() == CRegion::TYPE_WORD) {
            auto* line = new CTextLine(m_Layout, region, false);
            line->SetCoords(outline.release());
            info->AddTextLine(line);
            newParent = line;
        } else {
            // A new word needs an existing line as well, looked up at the same point; without one
            // the merge ends before the word is made.
            CTextLine* line = info->GetTextLine(info->FindTextLineOfPoint(centre.x, centre.y));
            if (line == nullptr)
                return false;
            auto* word = new CWord(m_Layout, line, false);
            word->SetCoords(outline.release());
            line->AddWord(word);
            newParent = word;
        }
    } else {
        return false;
    }

    // Has to come first, as it fills the two sets of old parents that the steps below work on.
    ReassignRegions(newParent);
    if (m_DeleteEmptiedParents && !m_EmptiedParents.empty())
        DeleteEmptyParentRegions();
    if (m_AdjustOutlinesOfOldParents)
        AdjustOutlinesOfOldParents();
    if (m_AdjustTextsOfOldParents)
        AdjustTextsOfOldParents();
    return true;
}

void CTextRegionMerger::ReassignRegions(CRegion* newParent)
{
    for (CRegion* object : *m_Objects) {
        CRegion* oldParent = object->GetParent();
        RemoveFromParent(object);
        AppendToParent(object, newParent);
        // Temporary parents are left out of both sets, so they are neither refitted nor deleted.
        if (oldParent == nullptr || oldParent->IsTemporary())
            continue;
        // A parent can pass from one set to the other as its children leave. If both words of a
        // line move, the line is recorded as adjusted after the first and as emptied after the
        // second. Without the erase, a parent that may already be deleted would be refitted.
        if (TextHierarchy::ChildrenOf(oldParent).empty()) {
            m_EmptiedParents.insert(oldParent);
            m_AdjustedParents.erase(oldParent);
        } else {
            m_AdjustedParents.insert(oldParent);
        }
    }
    // Read only after all objects have moved, so that it covers every child. An empty result is
    // not written to the new parent.
    const CUniString text = TextHierarchy::TextFromChildren(newParent, nullptr);
    if (!text.isEmpty())
        TextHierarchy::TextContentOf(newParent)->SetTextUnicode(text);
}

void CTextRegionMerger::AdjustOutlinesOfOldParents()
{
    for (CRegion* parent : m_AdjustedParents) {
        int errorCode = ERRORCODE_NO_ERROR;
        std::unique_ptr<CRegionPointList> outline = CalculateOutline(
            TextHierarchy::ChildrenOf(parent), DISTANCE, DISTANCE, errorCode, nullptr, nullptr);
        // A parent whose outline cannot be calculated keeps its old one.
        if (outline)
            ReplaceOutline(parent, std::move(outline));
    }
}

void CTextRegionMerger::AdjustTextsOfOldParents()
{
    for (CRegion* parent : m_AdjustedParents) {
        CUniString messages;
        const CUniString text = TextHierarchy::TextFromChildren(parent, &messages);
        // An empty text is not written, so the parent keeps the one it had, and the messages go
        // into the warning. If there is text, it is used and the messages are dropped.
        if (!text.isEmpty()) {
            TextHierarchy::TextContentOf(parent)->SetTextUnicode(text);
        } else if (!messages.isEmpty()) {
            m_Warning.Append(LevelWord(parent));
            m_Warning.Append(parent->GetId());
            m_Warning.Append(":\n");
            m_Warning.Append(messages);
        }
    }
}

bool CTextRegionMerger::MergeOnSameLavel()
{
    if (!m_Objects || !OfOneLevel(*m_Objects) || m_Layout == nullptr)
        return false;
    // Sorting by position needs every outline.
    for (CRegion* object : *m_Objects) {
        if (object->GetCoords() == nullptr)
            return false;
    }
    // Sorts the list itself, and the later steps rely on that order: the front object survives,
    // the texts are joined in it and Finish moves the children over in it.
    const bool fromTheRight = SortInMergeReadingOrder(m_Objects.get());
    m_ResultObject = m_Objects->front();

    CRegionPointList* bounding = nullptr;
    // Only a regular parent's outline is passed on as the bounding one; without such a parent it
    // stays null.
    if (CRegion* parent = m_ResultObject->GetParent(); parent != nullptr && !parent->IsTemporary())
        bounding = parent->GetCoords();
    m_Warning.Clear();
    int errorCode = ERRORCODE_NO_ERROR;
    std::unique_ptr<CRegionPointList> outline =
        CalculateOutline(*m_Objects, DISTANCE, DISTANCE, nullptr, bounding, errorCode, this, this);
    // Up to here only the order of the list has changed, so a failure leaves the layout as it was.
    if (!outline)
        return false;
    ReplaceOutline(m_ResultObject, std::move(outline));

    // Joined lines stay separate words and need a space between them. Words and glyphs become one
    // word or one glyph, so their texts are put together directly.
    const bool joinWithSpace = m_ResultObject->GetTypeId() == CRegion::TYPE_TEXT_LINE;
    const std::vector<CRegion*>& reading = *m_Objects;
    std::vector<CUniString> texts;
    for (CRegion* object : reading) {
        const CTextContent* content = TextHierarchy::TextContentOf(object);
        // An object without text content still adds an empty entry, because texts and objects are
        // matched by index.
        texts.push_back(content != nullptr ? content->GetTextUnicode() : CUniString());
    }
    CUniString merged;
    // Numbers and Latin letters in the words of a right-to-left region read from the left, as the
    // text retrieval assembles the merged word from its glyphs.
    if (!joinWithSpace && fromTheRight && IsReadRightToLeft(m_ResultObject)) {
        merged = JoinFromTheRight(reading, texts);
    } else {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // An empty text brings no space with it: ab, an empty text and cd give "ab cd", with
            // one space.
            if (joinWithSpace && i > 0 && !texts[i].isEmpty())
                merged.Append(" ");
            merged.Append(texts[i]);
        }
    }
    if (CTextContent* content = TextHierarchy::TextContentOf(m_ResultObject))
        content->SetTextUnicode(merged);

    // Restricted to glyphs because GlyphsNeedCheck casts every object in the list to one.
    if (m_ResultObject->GetTypeId() == CRegion::TYPE_GLYPH)
        m_ResultShouldBeChecked = GlyphsNeedCheck(merged);
    // The list has at least one entry, as OfOneLevel refuses an empty one. With a single object
    // the deletion list stays empty.
    m_DeletionList.assign(m_Objects->begin() + 1, m_Objects->end());
    return true;
}

bool CTextRegionMerger::GlyphsNeedCheck(const CUniString& mergedText) const
{
    // A merged glyph with more than one character calls for a check, whatever its flags say.
    if (mergedText.size() > 1)
        return true;
    // For each flag, every glyph that has it set must agree with the first such glyph.
    const auto disagree = [this](bool (CGlyph::*isSet)() const, bool (CGlyph::*value)() const) {
        const CGlyph* reference = nullptr;
        for (CRegion* object : *m_Objects) {
            const auto* glyph = static_cast<const CGlyph*>(object);
            // Glyphs without the flag have no say: true, unset, true agree, while true, unset,
            // false do not.
            if (!(glyph->*isSet)())
                continue;
            if (reference == nullptr)
                reference = glyph;
            else if ((glyph->*value)() != (reference->*value)())
                return true;
        }
        return false;
    };
    return disagree(&CGlyph::IsSymbolSet, &CGlyph::GetSymbol)
           || disagree(&CGlyph::IsLigatureSet, &CGlyph::GetLigature);
}

void CTextRegionMerger::Finish()
{
    // Nothing is left to do for a new parent, after a failed merge or with a single object. A
    // successful merge implies that the list exists, so its size may be read last.
    if (m_CreateParentMode || !m_Merged || m_Objects->size() < 2)
        return;
    for (std::size_t i = 1; i < m_Objects->size(); ++i) {
        CRegion* object = (*m_Objects)[i];
        while (true) {
            // Fetched anew on each pass because every move shortens it. Taking the front child
            // keeps the children in order, and the loop ends only because RemoveFromParent really
            // takes that child out.
            std::vector<CRegion*> children = TextHierarchy::ChildrenOf(object);
            if (children.empty() || object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION)
                break;
            RemoveFromParent(children.front());
            AppendToParent(children.front(), m_ResultObject);
        }
    }
    // The deletion waits until all children have moved. Relations are passed on by id first, while
    // the object still exists.
    for (CRegion* object : m_DeletionList) {
        // One between two merged objects, or one the result has already, is dropped.
        m_Layout->PassRelationsOn(object->GetId(), {m_ResultObject});
        if (CRegionPointList* outline = object->GetCoords())
            outline->SetSynchronized(true);
        m_Layout->DeleteRegion(object, false);
    }
    m_DeletionList.clear();
    // Makes a second call return at once, before it could touch entries in the list whose objects
    // have been deleted.
    m_Merged = false;
}

// Gives the ids separated by commas. The result is empty once DeleteEmptyParentRegions has run, so
// it is useful only when the emptied parents were kept.
CUniString CTextRegionMerger::GetEmptyParentRegionIds() const
{
    CUniString ids;
    for (CRegion* parent : m_EmptiedParents) {
        if (!ids.isEmpty())
            ids.Append(", ");
        ids.Append(parent->GetId());
    }
    return ids;
}

void CTextRegionMerger::DeleteEmptyParentRegions()
{
    for (CRegion* parent : m_EmptiedParents)
        m_Layout->DeleteRegion(parent, false);
    // Drops the pointers to the deleted regions, which GetEmptyParentRegionIds would otherwise
    // still follow.
    m_EmptiedParents.clear();
}

} // namespace Ostrel
