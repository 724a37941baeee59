/*
 * Splits a text line, word or glyph along a polyline into sibling objects and tidies the hierarchy
 * afterwards. A run finds the object for the split line, cuts a mask of its outline and inserts a
 * sibling per piece right behind the object, which stays in place for now. What to delete is
 * recorded as child indices in the parent. ReassignChildRegionsAfterSplit has to follow, after a
 * failure too, since it does the deletions and hands relations and children on. Adding or removing
 * children of that parent in between would make the indices point elsewhere.
 */
#include "analysis/TextRegionSplitter.h"

#include "analysis/ReassignRegions.h"
#include "analysis/TextHierarchy.h"
#include "foundation/Diagnostics.h"
#include "geometry/RegionPointList.h"
#include "imaging/ComponentOutlineGenerator.h"
#include "imaging/ConnCompCollection.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextContent.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>

namespace Ostrel {

namespace {

const char16_t* const LINE_NOT_SPLIT = u"The textline has not been split. This can happen if one "
                                       u"split part contains no connected components.";
const char16_t* const WORD_NOT_SPLIT = u"The word has not been split. This can happen if one "
                                       u"split part contains no connected components.";
const char16_t* const GLYPH_NOT_SPLIT = u"The glyph has not been split. This can happen if one "
                                        u"split part contains no connected components.";
const char16_t* const TOO_LARGE = u"The object is too large to be split.";

// Components lent by another set for one outline generation; they go back untouched.
class CLentComponents
{
public:
    CLentComponents() = default;
    CLentComponents(const CLentComponents&) = delete;
    CLentComponents& operator=(const CLentComponents&) = delete;
    // The set is emptied before m_Set itself is destroyed, because the components still belong to
    // the set that lent them.
    ~CLentComponents() { m_Set.DeleteArrays(true); }

    CConnectedComponents* Get() { return &m_Set; }

private:
    CConnectedComponents m_Set;
};

// An object without text content yields an empty string, so the caller needs no null check.
CUniString TextOf(CRegion* object)
{
    const CTextContent* content = TextHierarchy::TextContentOf(object);
    return content != nullptr ? content->GetTextUnicode() : CUniString();
}

} // namespace

// The split line is taken over, while layout and components stay with the caller. The layout must
// outlive the follow-up as well as the run. With useComponents, existing components are dealt out
// whole to the pieces; without it, the ink is redrawn and cut, so a component crossing the line
// can be divided.
CTextRegionSplitter::CTextRegionSplitter(int level, bool useComponents,
                                         std::unique_ptr<std::vector<CRegionPoint>> splitLine,
                                         CDocumentLayout* layout, CConnectedComponents* components)
    : m_UseComponents(useComponents),
      m_Level(level),
      m_SplitLine(std::move(splitLine)),
      m_Layout(layout),
      m_Components(components)
{
}

CTextRegionSplitter::~CTextRegionSplitter() = default;

CUniString CTextRegionSplitter::GetLogMessage()
{
    CUniString message("TextRegionSplitter ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CTextRegionSplitter::DoRun()
{
    // Failure is set first so that the early returns below report it. The resets let the same
    // splitter run again without indices or parents from the previous run; the split line is kept.
    SetSuccess(false);
    m_Message.clear();
    m_ParentRegion = nullptr;
    m_ParentLine = nullptr;
    m_ParentWord = nullptr;
    m_DeletionList.clear();
    m_TextCopied = false;
    m_NotAllChildrenReassigned = false;
    m_ObjectIndex = -1;
    m_Created.clear();
    m_WithoutOutline.clear();
    if (m_Layout == nullptr || m_SplitLine == nullptr)
        return;

    bool split = false;
    switch (m_Level) {
    case CRegion::TYPE_TEXT_LINE:
        split = SplitTextLine();
        break;
    case CRegion::TYPE_WORD:
        split = SplitWord();
        break;
    case CRegion::TYPE_GLYPH:
        split = SplitGlyph();
        break;
    default:
        return;
    }
    // After a failure the object stays as it was: only what this run created goes.
    if (split) {
        // The indices come out ascending, as the pieces stand behind the object. With the object
        // at 3 and pieces at 4, 5 and 6, of which 5 got no outline, the list is 3, 5.
        m_DeletionList.push_back(m_ObjectIndex);
        m_DeletionList.insert(m_DeletionList.end(), m_WithoutOutline.begin(),
                              m_WithoutOutline.end());
    } else {
        m_DeletionList = m_Created;
    }
    SetSuccess(split);
}

// Falls back to the layout's temporary text region when no region matches the split line. Returns
// null if the region found carries no text information, which ends the split without a message.
CLayoutRegion* CTextRegionSplitter::FindTextRegion()
{
    SetProgress(0);
    const int index = m_Layout->FindRegionOfLine(m_SplitLine.get(), nullptr);
    CLayoutRegion* region = index >= 0 ? m_Layout->GetRegion(index) : m_Layout->GetTempTextRegion();
    SetProgress(1);
    return TextRegionInfoOf(region) != nullptr ? region : nullptr;
}

// Expects a region that came from FindTextRegion, because the text information is used unchecked.
// Without a matching line the layout's temporary line serves as container.
CTextLine* CTextRegionSplitter::FindContainerLine(CLayoutRegion* region)
{
    CTextRegionInfo* info = TextRegionInfoOf(region);
    const short index = info->FindTextLineOfLine(*m_SplitLine);
    return index >= 0 ? info->GetTextLine(index) : m_Layout->GetTempTextLine();
}

bool CTextRegionSplitter::SplitTextLine()
{
    CLayoutRegion* region = FindTextRegion();
    if (region == nullptr)
        return false;
    CTextRegionInfo* info = TextRegionInfoOf(region);
    // Set before anything can fail: the follow-up reaches the lines through this parent, also when
    // it has to remove an initial line again.
    m_ParentRegion = info;
    if (!region->IsTemporary() && info->GetTextLineCount() == 0) {
        info->CreateInitialTextLine();
        // The new line is the first child, hence index 0. Recording it as created lets a failed
        // run take it away; after a successful split it is the object itself and goes too.
        m_Created.push_back(0);
    }
    const short index = info->FindTextLineOfLine(*m_SplitLine);
    SetProgress(2);
    if (index < 0) {
        CDiagnostics::Print(CDiagnostics::Stream::Error, "TLIndex == -1\n");
        return false;
    }
    m_ObjectIndex = index;
    CSplitTarget target;
    CTextLine* object = info->GetTextLine(index);
    target.object = object;
    // Called by SplitObject while this function is still active, so the captured pointers stay
    // valid. The position matters: SplitObject relies on the sibling standing exactly at the index
    // it passes.
    target.addSibling = [this, region, info, object](int at) -> CRegion* {
        auto* sibling = new CTextLine(m_Layout, region, false);
        object->CopyPropertiesTo(sibling);
        info->AddTextLine(sibling, at);
        return sibling;
    };
    // The region's outline is the starting shape for the pieces when components are not used. A
    // temporary region gives none, and the new outline is then left as it is.
    target.area = region->IsTemporary() ? nullptr : region->GetCoords();
    target.failureText = LINE_NOT_SPLIT;
    return SplitObject(target);
}

bool CTextRegionSplitter::SplitWord()
{
    CLayoutRegion* region = FindTextRegion();
    if (region == nullptr)
        return false;
    CTextLine* line = FindContainerLine(region);
    // Setting the line alone, with the parent region left null, makes the follow-up take its word
    // branch.
    m_ParentLine = line;
    if (!line->IsTemporary() && line->GetWordCount() == 0) {
        line->CreateInitialWord();
        m_Created.push_back(0);
    }
    const short index = line->FindWordOfLine(*m_SplitLine);
    if (index < 0)
        return false;
    m_ObjectIndex = index;
    CSplitTarget target;
    CWord* object = line->GetWord(index);
    target.object = object;
    target.addSibling = [this, line, object](int at) -> CRegion* {
        auto* sibling = new CWord(m_Layout, line, false);
        object->CopyPropertiesTo(sibling);
        line->AddWord(sibling, at);
        return sibling;
    };
    target.area = line->IsTemporary() ? nullptr : line->GetCoords();
    target.failureText = WORD_NOT_SPLIT;
    return SplitObject(target);
}

bool CTextRegionSplitter::SplitGlyph()
{
    CLayoutRegion* region = FindTextRegion();
    if (region == nullptr)
        return false;
    CTextLine* line = FindContainerLine(region);
    const short wordIndex = line->FindWordOfLine(*m_SplitLine);
    // A line without a matching word leads to the temporary word. No initial word is made here,
    // unlike the initial glyph below, which is made for a real word that has no glyphs.
    CWord* word = wordIndex >= 0 ? line->GetWord(wordIndex) : m_Layout->GetTempWord();
    m_ParentWord = word;
    if (!word->IsTemporary() && word->GetGlyphCount() == 0) {
        word->CreateInitialGlyph();
        m_Created.push_back(0);
    }
    const short index = word->FindGlyphOfLine(*m_SplitLine);
    if (index < 0)
        return false;
    m_ObjectIndex = index;
    CSplitTarget target;
    CGlyph* object = word->GetGlyph(index);
    target.object = object;
    target.addSibling = [this, word, object](int at) -> CRegion* {
        auto* sibling = new CGlyph(m_Layout, word, false);
        object->CopyPropertiesTo(sibling);
        word->AddGlyph(sibling, at);
        return sibling;
    };
    target.failureText = GLYPH_NOT_SPLIT;
    return SplitObject(target);
}

// Shared by the three levels; the target supplies the object, the way to add a sibling, an
// optional starting area and the failure text. Returns true when at least two pieces got an
// outline. On false, siblings may already exist; they are listed in m_Created for removal.
bool CTextRegionSplitter::SplitObject(const CSplitTarget& target)
{
    CRegionPointList* outline = target.object->GetCoords();
    std::unique_ptr<COpenCvBiLevelImage> mask(outline != nullptr ? outline->CreateMap() : nullptr);
    if (mask == nullptr) {
        m_Message.Append(TOO_LARGE);
        return false;
    }
    const int left = outline->GetBBX1();
    const int top = outline->GetBBY1();
    std::unique_ptr<CRegionPointList> outlineCopy(static_cast<CRegionPointList*>(outline->Clone()));

    CConnectedComponents candidates;
    // An object without components cannot be divided in this mode, so the run stops before any
    // sibling is created.
    if (m_UseComponents
        && (!candidates.CreateSubSet(m_Components, outline, 1, false)
            || candidates.GetCcCount() == 0))
        return false;
    SetProgress(5);
    if (HasStopSignal())
        return false;

    const std::vector<CRegionPoint>& line = *m_SplitLine;
    // The mask starts at the outline's top left corner, so page coordinates are shifted: with left
    // at 100, x 130 becomes 30. Drawing the line cuts the shape, and the component search below
    // then finds the parts. A split line with fewer than two points draws nothing.
    for (std::size_t i = 1; i < line.size(); ++i)
        mask->DrawLine(line[i - 1].x - left, line[i - 1].y - top, line[i].x - left, line[i].y - top,
                       false, false);
    CConnectedComponents parts;
    if (!parts.CreateFromImage(mask.get(), true, true, 0, nullptr, nullptr))
        return false;
    SetProgress(10);
    if (HasStopSignal())
        return false;

    const std::unique_ptr<COpenCvBiLevelImage> ink = m_UseComponents ? nullptr : CreateInkImage();
    std::vector<bool> taken(std::size_t(candidates.GetCcCount()), false);
    const CUniString text = TextOf(target.object);
    // The pieces share the progress from 10 to 95. Two pieces give steps of 42.5, reported as 52
    // and 95. With no pieces the loop is skipped and the step is never used.
    const double step = 85.0 / parts.GetCcCount();
    double progress = 10.0;
    int made = 0;
    for (int p = 0; p < parts.GetCcCount(); ++p) {
        CConnectedComponent* part = parts.GetCC(p);
        CLentComponents lent;
        CConnectedComponents own;
        CConnectedComponents* partComponents = m_UseComponents ? lent.Get() : &own;
        if (m_UseComponents) {
            // Each candidate goes to the one piece that overlaps it, the one holding its
            // centre first.
            for (int c = 0; c < candidates.GetCcCount(); ++c) {
                CConnectedComponent* candidate = candidates.GetCC(c);
                // The parts lie in mask coordinates and the candidates in page coordinates, hence
                // the negative offsets. The taken flag spares the search for candidates already
                // dealt out.
                if (!taken[std::size_t(c)]
                    && parts.FindOverlappingComponent(candidate, true, -left, -top) == part) {
                    taken[std::size_t(c)] = true;
                    partComponents->AddCC(candidate);
                }
            }
        } else if (ink != nullptr) {
            std::unique_ptr<COpenCvBiLevelImage> pixels(
                COpenCvBiLevelImage::Create(ink->GetWidth(), ink->GetHeight(), RGBCOLOUR_WHITE));
            if (pixels != nullptr) {
                // The offsets move the piece from the mask back to its place on the page, where
                // the ink image has its coordinates.
                CConnCompCollection::DrawComponent(part, pixels.get(), left, top);
                // Black stays only where the piece and the ink are both black.
                pixels->BitwiseOr(ink.get());
                own.CreateFromImage(pixels.get(), true, true, 0, nullptr, nullptr);
            }
        }

        // Piece p goes behind the object and the earlier pieces: with the object at 3, the first
        // lands at 4 and the second at 5. Neither the object nor a failed piece may be removed
        // inside this loop, or these positions would shift.
        const int siblingIndex = m_ObjectIndex + 1 + p;
        CRegion* sibling = target.addSibling(siblingIndex);
        m_Created.push_back(siblingIndex);
        CRegionPointList* siblingOutline = sibling->GetCoords();
        siblingOutline->SetSynchronized(true);
        if (m_UseComponents)
            siblingOutline->CopyPoints(outlineCopy.get());
        else if (target.area != nullptr)
            siblingOutline->CopyPoints(target.area);
        CComponentOutlineGenerator generator;
        const bool generated = generator.Generate(partComponents, siblingOutline, nullptr, nullptr,
                                                  100, 100, true, nullptr);
        siblingOutline->SetSynchronized(false);
        if (generated)
            ++made;
        else
            m_WithoutOutline.push_back(siblingIndex);

        progress += step;
        SetProgress(int(progress));
        // The full text goes to each piece, as nothing here tells which part of it belongs where.
        TextHierarchy::TextContentOf(sibling)->SetTextUnicode(text);
        // A stop counts as failure even after the last piece, so the siblings made so far are
        // removed by the follow-up.
        if (HasStopSignal())
            return false;
    }

    SetProgress(95);
    // One usable piece would merely replace the object. If two pieces are found and one gets no
    // outline, the count is 1 and both are discarded.
    const bool split = made >= 2;
    if (split)
        m_TextCopied = !text.isEmpty();
    else
        m_Message.Append(target.failureText);
    SetProgress(100);
    return split;
}

// Draws the whole component set at page position, not just the object's share; SplitObject narrows
// it to each piece. Returns null without components or when the image cannot be created, and the
// pieces then start from an empty component set.
std::unique_ptr<COpenCvBiLevelImage> CTextRegionSplitter::CreateInkImage() const
{
    if (m_Components == nullptr)
        return nullptr;
    std::unique_ptr<COpenCvBiLevelImage> ink(COpenCvBiLevelImage::Create(
        m_Components->GetWidth(), m_Components->GetHeight(), RGBCOLOUR_WHITE));
    if (ink == nullptr)
        return nullptr;
    for (int c = 0; c < m_Components->GetCcCount(); ++c)
        CConnCompCollection::DrawComponent(m_Components->GetCC(c), ink.get());
    return ink;
}

// Has to run before the deletions, while the object and its pieces still stand at the recorded
// indices.
void CTextRegionSplitter::PassRelationsToPieces()
{
    const auto childAt = [this](int index) -> CRegion* {
        if (m_ParentRegion != nullptr)
            return m_ParentRegion->GetTextLine(index);
        if (m_ParentLine != nullptr)
            return m_ParentLine->GetWord(index);
        return m_ParentWord != nullptr ? m_ParentWord->GetGlyph(index) : nullptr;
    };
    CRegion* object = childAt(m_ObjectIndex);
    if (object == nullptr)
        return;
    // The pieces are what the run created and the follow-up keeps, in the order they stand.
    std::vector<CRegion*> pieces;
    for (int index : m_Created)
        if (std::find(m_DeletionList.begin(), m_DeletionList.end(), index) == m_DeletionList.end())
            if (CRegion* piece = childAt(index))
                pieces.push_back(piece);
    // Which piece a link or join was meant for cannot be told: every piece keeps it.
    m_Layout->PassRelationsOn(object->GetId(), pieces);
}

// Completes a run in either outcome: after a success it removes the old object and the pieces
// without outline, after a failure whatever the run created. A null splitter is ignored.
void ReassignChildRegionsAfterSplit(CTextRegionSplitter* splitter)
{
    if (splitter == nullptr)
        return;
    const bool split = splitter->IsSuccess();
    std::vector<CRegion*> children;
    const std::vector<int>& indices = splitter->m_DeletionList;
    if (split)
        splitter->PassRelationsToPieces();
    // Deleting from the highest index down keeps the lower ones valid. For 3 and 5, removing 5
    // first leaves 3 in place; the pieces from 4 and 6 end up at 3 and 4.
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
        if (CTextRegionInfo* region = splitter->m_ParentRegion) {
            if (split) {
                // The words are gathered before their line is deleted, as the reassignment below
                // still needs them. After a failure the old object keeps its children, so nothing
                // is collected.
                if (CTextLine* line = region->GetTextLine(*index))
                    for (int w = 0; w < line->GetWordCount(); ++w)
                        children.push_back(line->GetWord(w));
            }
            region->DeleteTextLine(*index, split);
        } else if (CTextLine* line = splitter->m_ParentLine) {
            if (split) {
                if (CWord* word = line->GetWord(*index))
                    for (int g = 0; g < word->GetGlyphCount(); ++g)
                        children.push_back(word->GetGlyph(g));
            }
            line->DeleteWord(*index, split);
        } else if (CWord* word = splitter->m_ParentWord) {
            // Glyphs have no children to hand on, so the list stays empty and the function ends
            // before the reassignment.
            word->DeleteGlyph(*index);
        }
    }
    // The indices are spent: a second call must not delete other objects.
    splitter->m_DeletionList.clear();
    if (!split || children.empty())
        return;
    CReassignRegions reassigner(splitter->m_Layout, &children, false);
    reassigner.Run();
    // A partial result counts too: with 5 children and 4 reassigned the flag is set, while the
    // split itself remains successful.
    if (!reassigner.IsSuccess() || reassigner.GetReassignedCount() != int(children.size()))
        splitter->m_NotAllChildrenReassigned = true;
}

} // namespace Ostrel
