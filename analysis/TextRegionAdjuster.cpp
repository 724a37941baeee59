/*
 * Recalculates the outlines of text regions, lines and words from the outlines of their children.
 * DoRun picks the level from the type of the first object; with all levels it gathers the lines
 * and words below and works from the words up, because each level is fitted to child outlines that
 * the level before may just have changed. The three AdjustTo methods differ only in the CLevel
 * record they pass to AdjustLevel. That method asks the record's function for neighbouring
 * children to keep clear of, has the merger calculate the outline and writes it into the object.
 * The warnings of each level are joined into one message.
 */
#include "analysis/TextRegionAdjuster.h"

#include "analysis/TextHierarchy.h"
#include "analysis/TextRegionMerger.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>
#include <vector>

namespace Ostrel {

namespace {

constexpr int DISTANCE = 100;

using RegionVector = CTextRegionAdjuster::RegionVector;

// A missing outline and one without points count alike.
bool HasOutline(const CRegion* object)
{
    return object->GetCoords() != nullptr && object->GetCoords()->GetNoPoints() > 0;
}

// Collects the children whose boxes overlap the box of an object's outline (a corner of either
// box inside the other). The object's box is taken once; every child's box is brought up to date
// before it is compared.
class COverlapping
{
public:
    explicit COverlapping(const CRegionPointList& outline)
        : m_X1(outline.GetBBX1()),
          m_Y1(outline.GetBBY1()),
          m_X2(outline.GetBBX2()),
          m_Y2(outline.GetBBY2())
    {
    }

    void Add(CRegion* candidate)
    {
        const CRegionPointList* outline = candidate->GetCoords();
        // A candidate without points has no box to compare, so it cannot be in the way.
        if (outline == nullptr || outline->GetNoPoints() < 1)
            return;
        outline->RecalculateBoundingBox();
        if (outline->DoBoundingBoxesOverlap(m_X1, m_Y1, m_X2, m_Y2))
            m_Found.push_back(candidate);
    }

    // Moves the list out, so it is meant as the last call on a collector.
    RegionVector Take() { return std::move(m_Found); }

private:
    int m_X1;
    int m_Y1;
    int m_X2;
    int m_Y2;
    RegionVector m_Found;
};

// The box around the words of each text line of one text region, made once for all lines of the
// region: a line's box is compared with the words of only the lines whose words reach it. The
// words do not change while the lines are adjusted.
class CLineWordBoxes
{
public:
    // Whether a word of line l of the region may overlap the box x1, y1, x2, y2.
    bool MayReach(const CTextRegionInfo* info, int l, int x1, int y1, int x2, int y2)
    {
        // The boxes are kept for one region at a time, and a line of another region rebuilds them
        // all. A list whose lines are grouped by region therefore costs one build per region.
        if (info != m_Info)
            Make(info);
        // The index must be below the line count the region had when the boxes were made.
        const CBox& box = m_Boxes[std::size_t(l)];
        // Touching edges count as overlap: a line box from 10 to 20 and a given box from 0 to 10
        // pass in x, as 10 <= 10 and 0 <= 20. A line without outlined words never passes. The test
        // is coarse; COverlapping still compares each word by itself.
        return box.any && box.x1 <= x2 && x1 <= box.x2 && box.y1 <= y2 && y1 <= box.y2;
    }

private:
    struct CBox
    {
        // While this is false the four zeros below mean no box at all, not a box at the origin.
        bool any = false;
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
    };

    void Make(const CTextRegionInfo* info)
    {
        m_Info = info;
        m_Boxes.assign(std::size_t(info->GetTextLineCount()), CBox());
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            CBox& box = m_Boxes[std::size_t(l)];
            for (int w = 0; w < line->GetWordCount(); ++w) {
                const CRegionPointList* outline = line->GetWord(w)->GetCoords();
                if (outline == nullptr || outline->GetNoPoints() < 1)
                    continue;
                outline->RecalculateBoundingBox();
                const int x1 = outline->GetBBX1();
                const int y1 = outline->GetBBY1();
                const int x2 = outline->GetBBX2();
                const int y2 = outline->GetBBY2();
                // The first word's box is taken as it is, because joining it with the initial
                // zeros would stretch the result to the origin. Words from 10 to 20 and from 30 to
                // 40 in x give 10 to 40.
                box = box.any ? CBox{true, std::min(box.x1, x1), std::min(box.y1, y1),
                                     std::max(box.x2, x2), std::max(box.y2, y2)}
                              : CBox{true, x1, y1, x2, y2};
            }
        }
    }

    // The region the boxes were made for, null before the first build. It serves only to notice a
    // change of region.
    const CTextRegionInfo* m_Info = nullptr;
    std::vector<CBox> m_Boxes;
};

// Text lines of the other text regions of the layout.
RegionVector KeepClearOfRegion(CRegion* region, CDocumentLayout* layout, CLineWordBoxes&)
{
    COverlapping keepClear(*region->GetCoords());
    for (int i = 0; i < layout->GetRegionCount(); ++i) {
        CLayoutRegion* other = layout->GetRegion(i);
        // The region itself and those without text region info give null, which keeps the loop
        // below from running.
        CTextRegionInfo* info = other != region ? TextRegionInfoOf(other) : nullptr;
        for (int l = 0; info != nullptr && l < info->GetTextLineCount(); ++l)
            keepClear.Add(info->GetTextLine(l));
    }
    return keepClear.Take();
}

// Words of the other text lines of the line's region.
RegionVector KeepClearOfLine(CRegion* line, CDocumentLayout*, CLineWordBoxes& wordBoxes)
{
    const CRegionPointList& outline = *line->GetCoords();
    COverlapping keepClear(outline);
    // If the parent yields no text region info, the list stays empty and the line is fitted
    // without regard to neighbours.
    CTextRegionInfo* info = TextRegionInfoOf(line->GetParent());
    for (int l = 0; info != nullptr && l < info->GetTextLineCount(); ++l) {
        CTextLine* other = info->GetTextLine(l);
        if (other == line
            || !wordBoxes.MayReach(info, l, outline.GetBBX1(), outline.GetBBY1(),
                                   outline.GetBBX2(), outline.GetBBY2()))
            continue;
        for (int w = 0; w < other->GetWordCount(); ++w)
            keepClear.Add(other->GetWord(w));
    }
    return keepClear.Take();
}

// Glyphs of the other words of all lines of the word's text region.
RegionVector KeepClearOfWord(CRegion* word, CDocumentLayout*, CLineWordBoxes&)
{
    COverlapping keepClear(*word->GetCoords());
    CRegion* line = word->GetParent();
    CTextRegionInfo* info = TextRegionInfoOf(line != nullptr ? line->GetParent() : nullptr);
    for (int l = 0; info != nullptr && l < info->GetTextLineCount(); ++l) {
        CTextLine* otherLine = info->GetTextLine(l);
        for (int w = 0; w < otherLine->GetWordCount(); ++w) {
            CWord* other = otherLine->GetWord(w);
            // The word itself is ruled out in the loop condition, so its own glyphs are passed
            // over while those of the other words in the same line still count.
            for (int g = 0; other != word && g < other->GetGlyphCount(); ++g)
                keepClear.Add(other->GetGlyph(g));
        }
    }
    return keepClear.Take();
}

} // namespace

// What tells the three levels apart.
struct CTextRegionAdjuster::CLevel
{
    // Set for the level of layout regions, which need not hold text; one that does not gets a
    // warning instead of a new outline.
    bool textRegionsOnly;
    const char* noChildrenPrefix;
    const char* noChildrenSuffix;
    // The no-children warning is given only when some object of the run has children.
    bool noChildrenWarningConditional;
    // Dereferences the object's outline, so it may be called only for an object that has one.
    RegionVector (*keepClear)(CRegion* object, CDocumentLayout* layout,
                              CLineWordBoxes& wordBoxes);
    // Begins both outline warnings; the object's id and one of the two endings below follow it.
    const char* outlinePrefix;
    // Appears at most once per level, since the loop over the objects ends with it.
    const char* stopNote;
};

namespace {

const char* const NOT_ADJUSTED_COMPLETELY = " could not be adjusted completely.";
const char* const NOT_ADJUSTED = " could not be adjusted.";

} // namespace

CTextRegionAdjuster::CTextRegionAdjuster(std::unique_ptr<RegionVector> objects,
                                         CDocumentLayout* layout, bool allLevels)
    : m_Objects(std::move(objects)), m_AllLevels(allLevels), m_Layout(layout)
{
}

CUniString CTextRegionAdjuster::GetLogMessage()
{
    CUniString message("TextRegionAdjuster ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CTextRegionAdjuster::DoRun()
{
    // The first object speaks for the whole list: its type selects the level for all of them. A
    // missing or empty list, or a null first entry, gives the unknown type.
    const int level = m_Objects && !m_Objects->empty() && m_Objects->front() != nullptr
                          ? m_Objects->front()->GetTypeId()
                          : CRegion::TYPE_UNKNOWN;
    // With a single level, AdjustLevel sets the success flag itself, and the zero progress range
    // leaves the reporting to the outline calculation.
    if (!m_AllLevels) {
        if (level == CRegion::TYPE_LAYOUT_REGION)
            AdjustToLines(*m_Objects, 0.0, 0.0);
        else if (level == CRegion::TYPE_TEXT_LINE)
            AdjustToWords(*m_Objects, 0.0, 0.0);
        else if (level == CRegion::TYPE_WORD)
            AdjustToGlyphs(*m_Objects, 0.0, 0.0);
        else
            SetSuccess(false);
        return;
    }

    RegionVector lines;
    RegionVector words;
    // The number of levels to fit: three from regions down, two from lines, one for words alone
    // and none for other types.
    int lists = 0;
    if (level == CRegion::TYPE_LAYOUT_REGION) {
        lists = 3;
        for (CRegion* region : *m_Objects) {
            // Regions without text region info add no lines here. They stay in the list of objects
            // and get their warning when the regions are fitted.
            if (TextRegionInfoOf(region) != nullptr) {
                const RegionVector children = TextHierarchy::ChildrenOf(region);
                lines.insert(lines.end(), children.begin(), children.end());
            }
        }
    } else if (level == CRegion::TYPE_TEXT_LINE) {
        lists = 2;
        lines = *m_Objects;
    } else if (level == CRegion::TYPE_WORD) {
        lists = 1;
        words = *m_Objects;
    }
    if (lists >= 2) {
        for (CRegion* line : lines) {
            const RegionVector children = TextHierarchy::ChildrenOf(line);
            words.insert(words.end(), children.begin(), children.end());
        }
    }
    if (lists > 0) {
        // Progress starts at 5 and the remaining 95 are shared equally. With three lists each
        // share is about 31.7, so the ranges are 5 to 36.7, 36.7 to 68.3 and 68.3 to 100.
        const double share = 95.0 / lists;
        double progress = 5.0;
        AdjustToGlyphs(words, progress, progress + share);
        progress += share;
        if (lists >= 2) {
            AdjustToWords(lines, progress, progress + share);
            progress += share;
        }
        if (lists == 3)
            AdjustToLines(*m_Objects, progress, progress + share);
    }
    // Frees only the vector; the layout objects it lists are not touched.
    m_Objects.reset();
    // Overrides the flag that each AdjustLevel call has set from its own warnings. In a run over
    // all levels the warnings reach the caller only through the message.
    SetSuccess(true);
}

void CTextRegionAdjuster::AdjustToLines(const RegionVector& regions, double progressStart,
                                        double progressEnd)
{
    // The false makes a region without lines a warning every time. Lines and words without
    // children pass silently if no object in their list has any.
    static const CLevel level{true,
                              "Text region ",
                              " has no text lines to adjust to.",
                              false,
                              &KeepClearOfRegion,
                              "Outline of text region ",
                              "Operation stopped by user. Not all regions have been processed\n"};
    AdjustLevel(level, regions, progressStart, progressEnd);
}

void CTextRegionAdjuster::AdjustToWords(const RegionVector& lines, double progressStart,
                                        double progressEnd)
{
    static const CLevel level{
        false,
        "The text line ",
        " has no words to adjust to.",
        true,
        &KeepClearOfLine,
        "The outline of text line ",
        "Operation stopped by user. Not all text lines have been processed\n"};
    AdjustLevel(level, lines, progressStart, progressEnd);
}

void CTextRegionAdjuster::AdjustToGlyphs(const RegionVector& words, double progressStart,
                                         double progressEnd)
{
    static const CLevel level{false,
                              "The word ",
                              " has no glyphs to adjust to.",
                              true,
                              &KeepClearOfWord,
                              "The outline of word ",
                              "Operation stopped by user. Not all words have been processed\n"};
    AdjustLevel(level, words, progressStart, progressEnd);
}

// Fits the objects one after the other. An object that cannot be fitted costs a warning and the
// loop goes on; only a stop signal ends it early.
void CTextRegionAdjuster::AdjustLevel(const CLevel& level, const RegionVector& objects,
                                      double progressStart, double progressEnd)
{
    CUniString levelText;
    int warnings = 0;
    const auto warn = [&](const CUniString& text) {
        // Texts beyond the limit are dropped, but their warnings are still counted, because the
        // success flag depends on the full number.
        if (warnings < MAX_WARNINGS) {
            if (!levelText.isEmpty())
                levelText.Append("\n");
            levelText.Append(text);
        }
        ++warnings;
    };
    const auto named = [](const char* prefix, CRegion* object, const char* suffix) {
        CUniString text(prefix);
        text.Append(object->GetId());
        text.Append(suffix);
        return text;
    };

    // True from the start for a level that warns unconditionally; otherwise the search ends at the
    // first object with children.
    bool someHaveChildren = !level.noChildrenWarningConditional;
    for (std::size_t i = 0; i < objects.size() && !someHaveChildren; ++i)
        someHaveChildren = !TextHierarchy::ChildrenOf(objects[i]).empty();

    CLineWordBoxes wordBoxes;
    // The empty list is caught here because the step would otherwise be divided by zero.
    const double step = objects.empty() ? 0.0 : (progressEnd - progressStart) / objects.size();
    double progress = progressStart;
    for (CRegion* object : objects) {
        if (HasStopSignal()) {
            warn(CUniString(level.stopNote));
            break;
        }
        const RegionVector children = TextHierarchy::ChildrenOf(object);
        // Tested before the empty child list, so that a region of another kind is told apart from
        // a text region that has no lines.
        if (level.textRegionsOnly && TextRegionInfoOf(object) == nullptr) {
            warn(named("Region ", object, " is not a text region."));
        } else if (children.empty()) {
            if (someHaveChildren)
                warn(named(level.noChildrenPrefix, object, level.noChildrenSuffix));
        } else {
            const RegionVector keepClear =
                HasOutline(object) ? level.keepClear(object, m_Layout, wordBoxes) : RegionVector();
            int errorCode = CTextRegionMerger::ERRORCODE_NO_ERROR;
            std::unique_ptr<CRegionPointList> outline = CTextRegionMerger::CalculateOutline(
                children, DISTANCE, DISTANCE, &keepClear, nullptr, errorCode,
                progressEnd == 0.0 ? this : nullptr, this);
            // An outline can come with an error code. It is used all the same, and the warning
            // below then says that the fit is not complete.
            if (outline) {
                if (CRegionPointList* current = object->GetCoords()) {
                    // The points are replaced inside the existing outline, so the object keeps the
                    // same outline instance. Synchronised mode has to span the whole copy, because
                    // this runs on the algorithm thread.
                    current->SetSynchronized(true);
                    current->CopyPoints(outline.get());
                    current->SetSynchronized(false);
                } else {
                    // The pointer is released to the object, so nothing here may free the outline
                    // afterwards.
                    object->SetCoords(outline.release());
                }
                if (errorCode == CTextRegionMerger::ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS)
                    warn(named(level.outlinePrefix, object, NOT_ADJUSTED_COMPLETELY));
            } else if (HasStopSignal()) {
                warn(CUniString(level.stopNote));
                break;
            } else {
                warn(named(level.outlinePrefix, object, NOT_ADJUSTED));
            }
        }
        if (progressEnd != 0.0) {
            progress += step;
            SetProgress(int(progress));
        }
    }

    // Success needs fewer warnings than objects: two warnings for three objects still succeed,
    // three do not. The stop note counts as a warning too, and an empty list gives false.
    SetSuccess(warnings < int(objects.size()));
    if (levelText.isEmpty())
        return;
    // A blank line separates this level's warnings from those of the level before.
    if (!m_Message.isEmpty())
        m_Message.Append("\n\n");
    if (warnings > MAX_WARNINGS - 1) {
        levelText.Append("\n");
        levelText.Append(warnings - MAX_WARNINGS);
        levelText.Append(" more warnings.");
    }
    m_Message.Append(levelText);
}

} // namespace Ostrel
