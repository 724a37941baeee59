#include "analysis/TextRegionAdjuster.h"

#include "analysis/TextHierarchy.h"
#include "analysis/TextRegionMerger.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel {

namespace {

constexpr int DISTANCE = 100;

using RegionVector = CTextRegionAdjuster::RegionVector;

bool HasOutline(const CRegion* object)
{
    return object->GetCoords() != nullptr && object->GetCoords()->GetNoPoints() > 0;
}

// Appends the candidates whose boxes overlap the object's box.
void AddOverlapping(RegionVector& keepClear, const RegionVector& candidates,
                    const CRegionPointList& outline)
{
    for (CRegion* candidate : candidates) {
        if (HasOutline(candidate)
            && candidate->GetCoords()->DoBoundingBoxesOverlap(&outline))
            keepClear.push_back(candidate);
    }
}

// Text lines of the other text regions of the layout.
RegionVector KeepClearOfRegion(CRegion* region, CDocumentLayout* layout)
{
    RegionVector keepClear;
    for (int i = 0; i < layout->GetRegionCount(); ++i) {
        CLayoutRegion* other = layout->GetRegion(i);
        if (other != region && TextRegionInfoOf(other) != nullptr)
            AddOverlapping(keepClear, TextHierarchy::ChildrenOf(other),
                           *region->GetCoords());
    }
    return keepClear;
}

// Words of the other text lines of the line's region.
RegionVector KeepClearOfLine(CRegion* line, CDocumentLayout*)
{
    RegionVector keepClear;
    for (CRegion* other : TextHierarchy::ChildrenOf(line->GetParent())) {
        if (other != line)
            AddOverlapping(keepClear, TextHierarchy::ChildrenOf(other),
                           *line->GetCoords());
    }
    return keepClear;
}

// Glyphs of the other words of all lines of the word's text region.
RegionVector KeepClearOfWord(CRegion* word, CDocumentLayout*)
{
    RegionVector keepClear;
    CRegion* line = word->GetParent();
    CRegion* region = line != nullptr ? line->GetParent() : nullptr;
    if (TextRegionInfoOf(region) == nullptr)
        return keepClear;
    for (CRegion* otherLine : TextHierarchy::ChildrenOf(region)) {
        for (CRegion* other : TextHierarchy::ChildrenOf(otherLine)) {
            if (other != word)
                AddOverlapping(keepClear, TextHierarchy::ChildrenOf(other),
                               *word->GetCoords());
        }
    }
    return keepClear;
}

} // namespace

// What tells the three levels apart.
struct CTextRegionAdjuster::CLevel
{
    bool textRegionsOnly;
    const char* noChildrenPrefix;
    const char* noChildrenSuffix;
    // The no-children warning is given only when some object of the run has children.
    bool noChildrenWarningConditional;
    RegionVector (*keepClear)(CRegion* object, CDocumentLayout* layout);
    const char* outlinePrefix;
    const char* stopNote;
};

namespace {

const char* const NOT_ADJUSTED_COMPLETELY = " could not be adjusted completely.";
const char* const NOT_ADJUSTED = " could not be adjusted.";

} // namespace

CTextRegionAdjuster::CTextRegionAdjuster(std::unique_ptr<RegionVector> objects,
                                         CDocumentLayout* layout, bool allLevels)
    : m_Objects(std::move(objects))
    , m_AllLevels(allLevels)
    , m_Layout(layout)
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
    const int level = m_Objects && !m_Objects->empty() && m_Objects->front() != nullptr
                          ? m_Objects->front()->GetTypeId()
                          : CRegion::TYPE_UNKNOWN;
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
    int lists = 0;
    if (level == CRegion::TYPE_LAYOUT_REGION) {
        lists = 3;
        for (CRegion* region : *m_Objects) {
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
    m_Objects.reset();
    SetSuccess(true);
}

void CTextRegionAdjuster::AdjustToLines(const RegionVector& regions, double progressStart,
                                        double progressEnd)
{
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

void CTextRegionAdjuster::AdjustLevel(const CLevel& level, const RegionVector& objects,
                                      double progressStart, double progressEnd)
{
    CUniString levelText;
    int warnings = 0;
    const auto warn = [&](const CUniString& text) {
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

    bool someHaveChildren = !level.noChildrenWarningConditional;
    for (std::size_t i = 0; i < objects.size() && !someHaveChildren; ++i)
        someHaveChildren = !TextHierarchy::ChildrenOf(objects[i]).empty();

    const double step = objects.empty() ? 0.0 : (progressEnd - progressStart) / objects.size();
    double progress = progressStart;
    for (CRegion* object : objects) {
        if (HasStopSignal()) {
            warn(CUniString(level.stopNote));
            break;
        }
        const RegionVector children = TextHierarchy::ChildrenOf(object);
        if (level.textRegionsOnly && TextRegionInfoOf(object) == nullptr) {
            warn(named("Region ", object, " is not a text region."));
        } else if (children.empty()) {
            if (someHaveChildren)
                warn(named(level.noChildrenPrefix, object, level.noChildrenSuffix));
        } else {
            const RegionVector keepClear =
                HasOutline(object) ? level.keepClear(object, m_Layout) : RegionVector();
            int errorCode = CTextRegionMerger::ERRORCODE_NO_ERROR;
            std::unique_ptr<CRegionPointList> outline = CTextRegionMerger::CalculateOutline(
                children, DISTANCE, DISTANCE, &keepClear, nullptr, errorCode,
                progressEnd == 0.0 ? this : nullptr, this);
            if (outline) {
                if (CRegionPointList* current = object->GetCoords()) {
                    current->SetSynchronized(true);
                    current->CopyPoints(outline.get());
                    current->SetSynchronized(false);
                } else {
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

    SetSuccess(warnings < int(objects.size()));
    if (levelText.isEmpty())
        return;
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
