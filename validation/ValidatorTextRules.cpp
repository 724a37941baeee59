// The text rules of CDocLayoutValidator: missing Unicode text or text, deprecated, replacement
// and pending characters, and the consistency of line breaks, spaces, object counts and the
// texts of parents and children. Texts are compared as exact UTF-16 code units.

#include "validation/DocLayoutValidator.h"

#include "foundation/TextFilter.h"
#include "geometry/RegionPointList.h"
#include "layout/Glyph.h"
#include "layout/LevelText.h"
#include "layout/RightToLeftRuns.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>
#include <numeric>

namespace Ostrel {

namespace {

// Lines in the text of a region are parted by this pair and words in the text of a line by one
// space. Counting and splitting both use these constants, so the two agree on where a part ends.
constexpr QStringView CR_LF(u"\r\n");
constexpr QStringView SPACE(u" ");

CUniString PlainTextOf(CRegion* object)
{
    // The classes have separate getters, so the type id picks the cast. A region without text
    // information and an object of another type both give an empty text, which the callers treat
    // the same as having no plain text.
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION: {
        const CTextRegionInfo* info = TextRegionInfoOf(object);
        return info != nullptr ? info->GetTextPlain() : CUniString();
    }
    case CRegion::TYPE_TEXT_LINE:
        return static_cast<CTextLine*>(object)->GetTextPlain();
    case CRegion::TYPE_WORD:
        return static_cast<CWord*>(object)->GetTextPlain();
    case CRegion::TYPE_GLYPH:
        return static_cast<CGlyph*>(object)->GetTextPlain();
    default:
        return CUniString();
    }
}

// The parts of text between the separators, empty ones included (no separator, one part).
std::vector<QStringView> SplitText(QStringView text, QStringView separator)
{
    // The parts are views into the buffer of text, not copies, so text must outlive them.
    // Splitting "a  b" at a space gives "a", an empty part and "b"; an empty text gives one empty
    // part. Keeping the empty ones holds each part at its index.
    std::vector<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype hit = text.indexOf(separator); hit >= 0; hit = text.indexOf(separator, start)) {
        parts.push_back(text.mid(start, hit - start));
        start = hit + separator.size();
    }
    parts.push_back(text.mid(start));
    return parts;
}

// The number of SplitText's parts, without making them.
int CountParts(QStringView text, QStringView separator)
{
    // This must search exactly as SplitText does, since the counts are compared first and the
    // parts are then matched by index. "a b c" has two hits and so three parts.
    int parts = 1;
    for (qsizetype hit = text.indexOf(separator); hit >= 0;
         hit = text.indexOf(separator, hit + separator.size()))
        ++parts;
    return parts;
}

// The children sorted by position (byX: by the left edge only); empty when one of them has no
// outline to sort by.
std::vector<CRegion*> SortedByPosition(std::vector<CRegion*> children, bool byX, bool ascending)
{
    // One child without an outline discards the whole result instead of just that child. Leaving
    // it out would move the later children up by one and pair them with the wrong parts.
    const bool positioned = std::all_of(children.begin(), children.end(), [](CRegion* child) {
        return child->GetCoords() != nullptr;
    });
    if (!positioned)
        return {};
    // The vector was taken by value, so sorting it leaves the caller's own list as it was.
    CRegion::SortByPosition(&children, byX, ascending);
    return children;
}

} // namespace

void CDocLayoutValidator::CheckIfUnicodeTextDefined(const CGroups& groups)
{
    CValidationMessageTree message =
        CreateRuleMessage("No Unicode text defined",
                          "Some text regions have plain text defined but not Unicode text.",
                          VALIDATE_UNICODE_TEXT_DEFINED);
    // This rule and CheckTextDefined share the same walk and split the objects whose Unicode text
    // is empty: those with plain text are reported here as warnings, those without there as notes.
    // No object can get an entry from both.
    for (int level : FilteredLevels()) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const CTextStore& texts = UnicodeTexts(level);
        const std::vector<CObjectFacts>& facts = Facts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (facts[i].temporary || !texts.HasContent(i))
                continue;
            // The plain text is fetched from the object only when the Unicode text is empty, which
            // spares that read for objects that are in order.
            if (texts[i].isEmpty() && !PlainTextOf(objects[i]).isEmpty())
                AddObjectEntry(message.get(), objects[i], LevelCaption(objects[i]));
        }
    }
    AddIfNotEmpty(std::move(message), groups.warnings);
}

void CDocLayoutValidator::CheckTextDefined(const CGroups& groups)
{
    CValidationMessageTree message = CreateRuleMessage(
        "No text", "Some text regions have no text ground-truth.", VALIDATE_TEXT_DEFINED);
    for (int level : FilteredLevels()) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const CTextStore& texts = UnicodeTexts(level);
        const std::vector<CObjectFacts>& facts = Facts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (facts[i].temporary || !texts.HasContent(i))
                continue;
            // Both kinds of text must be empty. An object with plain text alone is left to
            // CheckIfUnicodeTextDefined.
            if (texts[i].isEmpty() && PlainTextOf(objects[i]).isEmpty())
                AddObjectEntry(message.get(), objects[i], LevelCaption(objects[i]));
        }
    }
    AddIfNotEmpty(std::move(message), groups.notes);
}

const CTextStore& CDocLayoutValidator::UnicodeTexts(int level) const
{
    // The result of Facts is dropped; the call is made for the text store it leaves in m_Texts,
    // which the next line reads. Without it the slot could still be unfilled. Level 1 uses slot 0.
    Facts(level);
    return *m_Texts.at(std::size_t(level - 1));
}

// Walks the levels from region to glyph directly and not through FilteredLevels, which sets the
// character rules apart from the other rules here. For regions the visitor is called only where
// the store has content; for lines, words and glyphs it also gets empty texts, so it must cope
// with them.
template <class Visit>
void CDocLayoutValidator::ForEachText(Visit visit) const
{
    for (int level = CRegion::TYPE_LAYOUT_REGION; level <= CRegion::TYPE_GLYPH; ++level) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const CTextStore& texts = UnicodeTexts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (level != CRegion::TYPE_LAYOUT_REGION || texts.HasContent(i))
                visit(objects[i], texts[i]);
        }
    }
}

void CDocLayoutValidator::CheckForDeprecatedCharacters(const CGroups& groups)
{
    // The deprecated characters are defined by the filter, so without one there is nothing to test
    // against and no message is made.
    if (m_TextFilter == nullptr)
        return;
    CValidationMessageTree message = CreateRuleMessage(
        "Deprecated Characters", "Some text elements contain deprecated Unicode characters.",
        VALIDATE_DEPRECATED_CHARACTERS);
    ForEachText([&](CRegion* object, QStringView text) {
        // An empty text cannot hold a deprecated character, and leaving early avoids the string
        // copy that toString makes for CheckText.
        if (text.isEmpty())
            return;
        const std::set<CUniString> deprecated = m_TextFilter->CheckText(text.toString());
        if (deprecated.empty())
            return;
        CUniString description("Deprecated characters found: \n");
        bool first = true;
        // The strings come from a std::set, so they are distinct and in a fixed order, which keeps
        // the description the same from run to run. Two of them are joined as "first; second".
        for (const CUniString& rule : deprecated) {
            if (!first)
                description.Append("; ");
            description.Append(rule);
            first = false;
        }
        AddObjectEntry(message.get(), object, LevelCaption(object))->SetDescription(description);
    });
    AddIfNotEmpty(std::move(message), groups.warnings);
}

void CDocLayoutValidator::CheckForReplacementCharacters(const CGroups& groups)
{
    // Differs from the pending character rule in its weight: these findings are notes, pending
    // characters are warnings.
    CheckForCharacter("Replacement Character",
                      "Some text elements contain the replacement character (Unicode U+FFFD).",
                      VALIDATE_REPLACEMENT_CHARACTER, u'\uFFFD',
                      "Replacement character(s) found.\n", groups.notes);
}

void CDocLayoutValidator::CheckForPendingCharacters(const CGroups& groups)
{
    // The code point lies in the private use area of Unicode, so its meaning is a convention of
    // the texts and not of the standard.
    CheckForCharacter(
        "Pending Character", "Some text elements contain one or more pending characters.",
        VALIDATE_PENDING_CHARACTER, u'\uF51C', "Pending character(s) found.\n", groups.warnings);
}

void CDocLayoutValidator::CheckForCharacter(const char* caption, const char* description, int check,
                                            char16_t character, const char* found,
                                            CValidationMessage* group)
{
    CValidationMessageTree message = CreateRuleMessage(caption, description, check);
    ForEachText([&](CRegion* object, QStringView text) {
        // Searches for one UTF-16 code unit, so a character that needs a surrogate pair cannot be
        // passed in. An object gets a single entry however often the character occurs in it.
        if (text.contains(QChar(character)))
            AddObjectEntry(message.get(), object, LevelCaption(object))->SetDescription(found);
    });
    AddIfNotEmpty(std::move(message), group);
}

void CDocLayoutValidator::CheckForTextInconsistencies(const CGroups& groups)
{
    CValidationMessageTree message = CreateRuleMessage(
        "Text content", "Some text elements have suspicious content.", VALIDATE_TEXT_CONTENT);
    CValidationMessage* entries = message.get();
    for (int level : FilteredLevels()) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const CTextStore& texts = UnicodeTexts(level);
        // The objects themselves are read only for an entry.
        const std::vector<std::size_t>* starts =
            level != CRegion::TYPE_GLYPH ? &ChildStarts(level) : nullptr;
        // For each object the form of the text comes first, then the number of children, and last
        // the texts of the children. The last step pairs children and parts by index, so it makes
        // sense only after the counts were found equal.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            CRegion* object = objects[i];
            const QStringView text = texts[i];
            if (level == CRegion::TYPE_LAYOUT_REGION && !texts.HasContent(i))
                continue;
            CheckLineBreakes(text, level, object, entries);
            CheckSpaces(text, level, object, entries);
            if (starts == nullptr)
                continue;
            // The range first to end indexes the list of the level below. With starts 0, 2, 5 the
            // second object has the children 2, 3 and 4, so three of them.
            const std::size_t first = (*starts)[i];
            const std::size_t end = (*starts)[i + 1];
            const int children = int(end - first);
            // Stays false not only when the counts differ but also when the text is empty or there
            // are no children, so the comparison is skipped in those cases too.
            bool countsAgree = false;
            if (level == CRegion::TYPE_LAYOUT_REGION)
                countsAgree =
                    CheckTextLineObjectTextContentEquivalence(text, object, children, entries);
            else if (level == CRegion::TYPE_TEXT_LINE)
                countsAgree =
                    CheckWordObjectTextContentEquivalence(text, object, children, entries);
            else
                countsAgree =
                    CheckGlyphObjectTextContentEquivalence(text, object, children, entries);
            if (countsAgree)
                CompareChildTexts(text, level, object, first, end, entries);
        }
    }
    AddIfNotEmpty(std::move(message), groups.warnings);
}

void CDocLayoutValidator::CheckLineBreakes(QStringView text, int level, CRegion* object,
                                           CValidationMessage* message)
{
    if (text.isEmpty())
        return;
    auto add = [&](const char* suffix, const char* description) {
        CUniString caption = LevelCaption(object);
        caption.Append(suffix);
        AddObjectEntry(message, object, caption)->SetDescription(description);
    };
    // A region may have line breaks between its lines but not at its ends or doubled. The end is
    // tested for the line feed alone, which matches with or without a carriage return, while the
    // other two tests look for the full pair. The tests are independent: a text of just two such
    // pairs gets all three entries.
    if (level == CRegion::TYPE_LAYOUT_REGION) {
        if (text.endsWith(u'\n'))
            add(" has a trailing line break", "Trailing line break found in text content");
        if (text.startsWith(CR_LF))
            add(" starts with a line break",
                "Line break found at the beginning of the text content");
        if (text.contains(u"\r\n\r\n"))
            add(" has multiple line breaks", "Multiple line breakes found in text content");
    } else if (text.contains(u'\n')) {
        // Lines, words and glyphs lie within one line, so a line feed at any place in their text
        // is reported, once per object.
        add(" contains a line break", "Line break found in text content");
    }
}

void CDocLayoutValidator::CheckSpaces(QStringView text, int level, CRegion* object,
                                      CValidationMessage* message)
{
    if (text.isEmpty())
        return;
    auto add = [&](const char* suffix, const char* description) {
        CUniString caption = LevelCaption(object);
        caption.Append(suffix);
        AddObjectEntry(message, object, caption)->SetDescription(description);
    };
    // In regions and lines a space separates words, so just its place and number are tested. The
    // text " a  b " gets three entries: trailing, leading and multiple. The test around line
    // breaks gives one entry even when spaces stand on both sides.
    if (level == CRegion::TYPE_LAYOUT_REGION || level == CRegion::TYPE_TEXT_LINE) {
        if (text.endsWith(SPACE))
            add(" has a trailing space", "Trailing space found in text content");
        if (text.startsWith(SPACE))
            add(" starts with a space", "Space found at the beginning of the text content");
        if (text.contains(u" \r\n") || text.contains(u"\r\n "))
            add(": space before or after line break",
                "A space was found directly before or after a line break in the text content");
        if (text.contains(u"  "))
            add(" has multiple spaces", "Multiple spaces found in text content");
    } else if (text.contains(SPACE)) {
        // Words and glyphs are the pieces between spaces, so one space anywhere in them is already
        // suspicious.
        add(" contains spaces", "Space(s) found in text content");
    }
}

bool CDocLayoutValidator::CountsAgree(CValidationMessage* message, CRegion* parent, int objects,
                                      int parts, const char* caption, const char* children,
                                      const char* textParts)
{
    // Equal counts return true and leave no trace. Otherwise an entry is added for the parent and
    // false tells the caller not to compare the texts. Three words for two parts read "The number
    // of word objects (3) does not equal the number of words in the text content (2)."
    if (objects == parts)
        return true;
    CUniString entryCaption = LevelCaption(parent);
    entryCaption.Append(caption);
    CUniString description("The number of ");
    description.Append(children);
    description.Append(" objects (");
    description.Append(objects);
    description.Append(") does not equal the number of ");
    description.Append(textParts);
    description.Append(" in the text content (");
    description.Append(parts);
    description.Append(").");
    AddObjectEntry(message, parent, entryCaption)->SetDescription(description);
    return false;
}

bool CDocLayoutValidator::CheckTextLineObjectTextContentEquivalence(QStringView text,
                                                                    CRegion* region, int lines,
                                                                    CValidationMessage* message)
{
    // Without this test an empty text would be reported, because CountParts gives 1 for it and not
    // 0. Missing text and missing children have rules of their own.
    if (text.isEmpty() || lines == 0)
        return false;
    // A trailing line break adds an empty last part, so "ab" followed by a break counts as two
    // lines and disagrees with a single line object.
    return CountsAgree(message, region, lines, CountParts(text, CR_LF),
                       " has inconsistent line count", "text line", "lines");
}

bool CDocLayoutValidator::CheckWordObjectTextContentEquivalence(QStringView text, CRegion* line,
                                                                int words,
                                                                CValidationMessage* message)
{
    if (text.isEmpty() || words == 0)
        return false;
    // Each space counts as a separator, so "a  b" has three parts and does not agree with two word
    // objects.
    return CountsAgree(message, line, words, CountParts(text, SPACE),
                       " has inconsistent word count", "word", "words");
}

bool CDocLayoutValidator::CheckGlyphObjectTextContentEquivalence(QStringView text, CRegion* word,
                                                                 int glyphs,
                                                                 CValidationMessage* message)
{
    if (text.isEmpty() || glyphs == 0)
        return false;
    // The number of glyphs is handed over along with the text, so the division may depend on it.
    // CompareChildTexts must pass the same number to get the same parts.
    return CountsAgree(message, word, glyphs, int(GlyphCharacters(text, glyphs).size()),
                       " has inconsistent glyph count", "glyph", "characters");
}

void CDocLayoutValidator::CompareChildren(CValidationMessage* message, CRegion* parent,
                                          std::size_t first, std::size_t end,
                                          const std::vector<QStringView>& parts,
                                          const CChildComparison& comparison,
                                          bool rightToLeft) const
{
    // Handles one pair: the child in position i and the part with that index. A child without text
    // is no mismatch, just a gap for the other rules. The entry belongs to the child, although the
    // caption names the parent as well.
    const auto compare = [&](std::size_t i, CRegion* child, QStringView own) {
        if (own.isEmpty() || own == parts[i])
            return;
        CUniString caption("Text of ");
        caption.Append(comparison.childWord);
        caption.Append(child->GetId());
        caption.Append(" does not match text of ");
        caption.Append(comparison.parentWord);
        caption.Append(parent->GetId());
        AddObjectEntry(message, child, caption)->SetDescription(comparison.description);
    };
    const std::vector<CRegion*>& objects = CollectLevel(comparison.childLevel);
    const std::vector<CObjectFacts>& facts = Facts(comparison.childLevel);
    // An outline without points sorts by a box that its shape does not know.
    const bool positioned =
        std::all_of(facts.begin() + std::ptrdiff_t(first), facts.begin() + std::ptrdiff_t(end),
                    [](const CObjectFacts& fact) { return fact.shape.points > 0; });
    // A single child without points sends the whole run through the sort on the objects
    // themselves, as boxes and outlines cannot be mixed in one order.
    if (!positioned) {
        const std::vector<CRegion*> sorted = SortedByPosition(
            {objects.begin() + std::ptrdiff_t(first), objects.begin() + std::ptrdiff_t(end)},
            comparison.byX, !rightToLeft);
        // The sorted list is empty when a child has no outline at all; the count is then 0 and
        // nothing is compared, since a guessed order could report false mismatches.
        const std::size_t count = std::min(sorted.size(), parts.size());
        // Children are lines, words or glyphs.
        for (std::size_t i = 0; i < count; ++i)
            compare(i, sorted[i], LevelTextUnicodeOf(sorted[i]));
        return;
    }
    // The same stable order as CRegion::SortByPosition, from the boxes read for the run.
    std::vector<std::size_t> order(end - first);
    // The values are indices into the lists of the whole level, not into the run: a run from 4 to
    // 7 starts as 4, 5, 6. That lets facts, objects and texts be read with them directly.
    std::iota(order.begin(), order.end(), first);
    // Words and glyphs sort by the left edge, with 0 as second value so that their height has no
    // influence. Lines sort by the top edge, and by the left edge where the tops are equal.
    const auto key = [&](std::size_t at) {
        const QRect& box = facts[at].shape.box;
        return comparison.byX ? std::pair(box.left(), 0) : std::pair(box.top(), box.left());
    };
    // For right to left the operands are swapped instead of the result being reversed, which keeps
    // ties in their original order. Children a, b, c with left edges 10, 50, 50 come out as b, c,
    // a; reversing would give c, b, a.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return rightToLeft ? key(b) < key(a) : key(a) < key(b);
    });
    const CTextStore& texts = UnicodeTexts(comparison.childLevel);
    // The counts already agree when CompareChildTexts is reached, so the minimum only guards the
    // index access.
    const std::size_t count = std::min(order.size(), parts.size());
    for (std::size_t i = 0; i < count; ++i)
        compare(i, objects[order[i]], texts[order[i]]);
}

void CDocLayoutValidator::CompareChildTexts(QStringView text, int level, CRegion* parent,
                                            std::size_t first, std::size_t end,
                                            CValidationMessage* message) const
{
    // One row for each parent level, in the order of the level constants, because the row is
    // chosen by the distance from the region level. Each row names the child level, whether to
    // sort by the left edge alone, the words for the caption and the description.
    static const CChildComparison COMPARISONS[] = {
        {CRegion::TYPE_TEXT_LINE, false, "line ", "region ",
         "The text content of the text line does not match the corresponding text of the parent "
         "region."},
        {CRegion::TYPE_WORD, true, "word ", "line ",
         "The text content of the word does not match the corresponding text of the parent text "
         "line."},
        {CRegion::TYPE_GLYPH, true, "glyph ", "word ",
         "The text content of the glyph does not match the corresponding text of the parent "
         "word."},
    };
    std::vector<QStringView> parts;
    // The parts must be made the same way as they were counted, with the same separators and the
    // same number of glyphs. Otherwise the index of a child would no longer point to its own part.
    // They are views, so text has to stay alive until the comparison is done.
    if (level == CRegion::TYPE_LAYOUT_REGION) {
        parts = SplitText(text, CR_LF);
    } else if (level == CRegion::TYPE_TEXT_LINE) {
        parts = SplitText(text, SPACE);
    } else {
        parts = GlyphCharacters(text, int(end - first));
    }
    // Words and glyphs of a right-to-left region take their parts from the right, as the text
    // retrieval shares them out.
    CRegion* line = level == CRegion::TYPE_TEXT_LINE ? parent
                    : level == CRegion::TYPE_WORD    ? parent->GetParent()
                                                     : nullptr;
    // For a region line is null, so its lines are always taken in ascending order. The type test
    // covers a word whose parent is missing or is not a text line; only a real line is asked for
    // its region.
    const bool rightToLeft = line != nullptr && line->GetTypeId() == CRegion::TYPE_TEXT_LINE
                             && IsRightToLeftRegion(line->GetParent());
    // Glyphs are paired from the right, but a run such as a number still reads from left to right
    // inside a right-to-left word. Its characters are turned first so that they meet their glyphs.
    // Words are matched whole and do not need this.
    if (rightToLeft && level == CRegion::TYPE_WORD)
        TurnLeftToRightRuns(&parts);
    CompareChildren(message, parent, first, end, parts,
                    COMPARISONS[level - CRegion::TYPE_LAYOUT_REGION], rightToLeft);
}

} // namespace Ostrel
