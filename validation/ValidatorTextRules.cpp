// The text rules of CDocLayoutValidator: missing Unicode text or text, deprecated, replacement
// and pending characters, and the consistency of line breaks, spaces, object counts and the
// texts of parents and children. Texts are compared as exact UTF-16 code units.

#include "validation/DocLayoutValidator.h"

#include "foundation/ExtraString.h"
#include "foundation/TextFilter.h"
#include "geometry/RegionPointList.h"
#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>

namespace Ostrel {

namespace {

const CUniString CR_LF("\r\n");
const CUniString SPACE(" ");

// The text content of a text region, line, word or glyph; null for every other object.
CTextContent* TextContentOf(CRegion* object)
{
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        return TextRegionInfoOf(object);
    case CRegion::TYPE_TEXT_LINE:
        return static_cast<CTextLine*>(object);
    case CRegion::TYPE_WORD:
        return static_cast<CWord*>(object);
    case CRegion::TYPE_GLYPH:
        return static_cast<CGlyph*>(object);
    default:
        return nullptr;
    }
}

CUniString UnicodeTextOf(CRegion* object)
{
    const CTextContent* content = TextContentOf(object);
    return content != nullptr ? content->GetTextUnicode() : CUniString();
}

CUniString PlainTextOf(CRegion* object)
{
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

std::vector<CUniString> SplitText(const CUniString& text, const CUniString& separator)
{
    std::vector<CUniString> parts;
    text.Split(separator, parts);
    return parts;
}

// The children sorted by position (byX: by the left edge only); empty when one of them has no
// outline to sort by.
std::vector<CRegion*> SortedByPosition(std::vector<CRegion*> children, bool byX)
{
    const bool positioned = std::all_of(children.begin(), children.end(), [](CRegion* child) {
        return child->GetCoords() != nullptr;
    });
    if (!positioned)
        return {};
    CRegion::SortByPosition(&children, byX, true);
    return children;
}

} // namespace

void CDocLayoutValidator::CheckIfUnicodeTextDefined(const CGroups& groups)
{
    CValidationMessageTree message =
        CreateRuleMessage("No Unicode text defined",
                          "Some text regions have plain text defined but not Unicode text.",
                          VALIDATE_UNICODE_TEXT_DEFINED);
    for (int level : FilteredLevels()) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const std::vector<CUniString>& texts = UnicodeTexts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            CRegion* object = objects[i];
            if (object->IsTemporary() || TextContentOf(object) == nullptr)
                continue;
            if (!PlainTextOf(object).isEmpty() && texts[i].isEmpty())
                AddObjectEntry(message.get(), object, LevelCaption(object));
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
        const std::vector<CUniString>& texts = UnicodeTexts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            CRegion* object = objects[i];
            if (object->IsTemporary() || TextContentOf(object) == nullptr)
                continue;
            if (texts[i].isEmpty() && PlainTextOf(object).isEmpty())
                AddObjectEntry(message.get(), object, LevelCaption(object));
        }
    }
    AddIfNotEmpty(std::move(message), groups.notes);
}

const std::vector<CUniString>& CDocLayoutValidator::UnicodeTexts(int level) const
{
    std::optional<std::vector<CUniString>>& texts = m_Texts.at(std::size_t(level - 1));
    if (!texts) {
        texts.emplace();
        for (CRegion* object : CollectLevel(level))
            texts->push_back(UnicodeTextOf(object));
    }
    return *texts;
}

template <class Visit>
void CDocLayoutValidator::ForEachText(Visit visit) const
{
    for (int level = CRegion::TYPE_LAYOUT_REGION; level <= CRegion::TYPE_GLYPH; ++level) {
        const std::vector<CRegion*>& objects = CollectLevel(level);
        const std::vector<CUniString>& texts = UnicodeTexts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (level != CRegion::TYPE_LAYOUT_REGION || TextRegionInfoOf(objects[i]) != nullptr)
                visit(objects[i], texts[i]);
        }
    }
}

void CDocLayoutValidator::CheckForDeprecatedCharacters(const CGroups& groups)
{
    if (m_TextFilter == nullptr)
        return;
    CValidationMessageTree message = CreateRuleMessage(
        "Deprecated Characters", "Some text elements contain deprecated Unicode characters.",
        VALIDATE_DEPRECATED_CHARACTERS);
    ForEachText([&](CRegion* object, const CUniString& text) {
        if (text.isEmpty())
            return;
        const std::set<CUniString> deprecated = m_TextFilter->CheckText(text);
        if (deprecated.empty())
            return;
        CUniString description("Deprecated characters found: \n");
        bool first = true;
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
    CheckForCharacter("Replacement Character",
                      "Some text elements contain the replacement character (Unicode U+FFFD).",
                      VALIDATE_REPLACEMENT_CHARACTER, u'\uFFFD',
                      "Replacement character(s) found.\n", groups.notes);
}

void CDocLayoutValidator::CheckForPendingCharacters(const CGroups& groups)
{
    CheckForCharacter(
        "Pending Character", "Some text elements contain one or more pending characters.",
        VALIDATE_PENDING_CHARACTER, u'\uF51C', "Pending character(s) found.\n", groups.warnings);
}

void CDocLayoutValidator::CheckForCharacter(const char* caption, const char* description, int check,
                                            char16_t character, const char* found,
                                            CValidationMessage* group)
{
    CValidationMessageTree message = CreateRuleMessage(caption, description, check);
    const CUniString searched{QString(QChar(character))};
    ForEachText([&](CRegion* object, CUniString text) {
        if (CExtraString::repl(text, searched, CUniString()) > 0)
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
        const std::vector<CUniString>& texts = UnicodeTexts(level);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            CRegion* object = objects[i];
            const CUniString& text = texts[i];
            if (level == CRegion::TYPE_LAYOUT_REGION && TextRegionInfoOf(object) == nullptr)
                continue;
            CheckLineBreakes(text, object, entries);
            CheckSpaces(text, object, entries);
            if (level == CRegion::TYPE_LAYOUT_REGION) {
                if (CheckTextLineObjectTextContentEquivalence(text, object, entries))
                    CompareTextLineTextWithParentRegionText(text, object, entries);
            } else if (level == CRegion::TYPE_TEXT_LINE) {
                auto* line = static_cast<CTextLine*>(object);
                if (CheckWordObjectTextContentEquivalence(text, line, entries))
                    CompareWordTextWithParentLineText(text, line, entries);
            } else if (level == CRegion::TYPE_WORD) {
                auto* word = static_cast<CWord*>(object);
                if (CheckGlyphObjectTextContentEquivalence(text, word, entries))
                    CompareGlyphTextWithParentWordText(text, word, entries);
            }
        }
    }
    AddIfNotEmpty(std::move(message), groups.warnings);
}

void CDocLayoutValidator::CheckLineBreakes(const CUniString& text, CRegion* object,
                                           CValidationMessage* message)
{
    if (text.isEmpty())
        return;
    auto add = [&](const char* suffix, const char* description) {
        CUniString caption = LevelCaption(object);
        caption.Append(suffix);
        AddObjectEntry(message, object, caption)->SetDescription(description);
    };
    if (object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION) {
        if (text.endsWith(u'\n'))
            add(" has a trailing line break", "Trailing line break found in text content");
        if (text.startsWith(CR_LF))
            add(" starts with a line break",
                "Line break found at the beginning of the text content");
        if (text.contains(u"\r\n\r\n"))
            add(" has multiple line breaks", "Multiple line breakes found in text content");
    } else if (text.contains(u'\n')) {
        add(" contains a line break", "Line break found in text content");
    }
}

void CDocLayoutValidator::CheckSpaces(const CUniString& text, CRegion* object,
                                      CValidationMessage* message)
{
    if (text.isEmpty())
        return;
    auto add = [&](const char* suffix, const char* description) {
        CUniString caption = LevelCaption(object);
        caption.Append(suffix);
        AddObjectEntry(message, object, caption)->SetDescription(description);
    };
    const int level = object->GetTypeId();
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
        add(" contains spaces", "Space(s) found in text content");
    }
}

bool CDocLayoutValidator::CountsAgree(CValidationMessage* message, CRegion* parent, int objects,
                                      int parts, const char* caption, const char* children,
                                      const char* textParts)
{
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

bool CDocLayoutValidator::CheckTextLineObjectTextContentEquivalence(const CUniString& text,
                                                                    CRegion* region,
                                                                    CValidationMessage* message)
{
    const CTextRegionInfo* info = TextRegionInfoOf(region);
    if (text.isEmpty() || info == nullptr || info->GetTextLineCount() == 0)
        return false;
    return CountsAgree(message, region, info->GetTextLineCount(),
                       int(SplitText(text, CR_LF).size()), " has inconsistent line count",
                       "text line", "lines");
}

bool CDocLayoutValidator::CheckWordObjectTextContentEquivalence(const CUniString& text,
                                                                CTextLine* line,
                                                                CValidationMessage* message)
{
    if (text.isEmpty() || line->GetWordCount() == 0)
        return false;
    return CountsAgree(message, line, line->GetWordCount(), int(SplitText(text, SPACE).size()),
                       " has inconsistent word count", "word", "words");
}

bool CDocLayoutValidator::CheckGlyphObjectTextContentEquivalence(const CUniString& text,
                                                                 CWord* word,
                                                                 CValidationMessage* message)
{
    if (text.isEmpty() || word->GetGlyphCount() == 0)
        return false;
    return CountsAgree(message, word, word->GetGlyphCount(), int(text.size()),
                       " has inconsistent glyph count", "glyph", "characters");
}

void CDocLayoutValidator::CompareChildren(CValidationMessage* message, CRegion* parent,
                                          const std::vector<CRegion*>& children,
                                          const std::vector<CUniString>& parts,
                                          const char* childWord, const char* parentWord,
                                          const char* description)
{
    const std::size_t count = std::min(children.size(), parts.size());
    for (std::size_t i = 0; i < count; ++i) {
        const CUniString own = UnicodeTextOf(children[i]);
        if (own.isEmpty() || own == parts[i])
            continue;
        CUniString caption("Text of ");
        caption.Append(childWord);
        caption.Append(children[i]->GetId());
        caption.Append(" does not match text of ");
        caption.Append(parentWord);
        caption.Append(parent->GetId());
        AddObjectEntry(message, children[i], caption)->SetDescription(description);
    }
}

void CDocLayoutValidator::CompareTextLineTextWithParentRegionText(const CUniString& text,
                                                                  CRegion* region,
                                                                  CValidationMessage* message)
{
    const CTextRegionInfo* info = TextRegionInfoOf(region);
    std::vector<CRegion*> lines;
    for (int i = 0; i < info->GetTextLineCount(); ++i)
        lines.push_back(info->GetTextLine(i));
    CompareChildren(message, region, SortedByPosition(lines, false), SplitText(text, CR_LF),
                    "line ", "region ",
                    "The text content of the text line does not match the corresponding text of "
                    "the parent region.");
}

void CDocLayoutValidator::CompareWordTextWithParentLineText(const CUniString& text, CTextLine* line,
                                                            CValidationMessage* message)
{
    std::vector<CRegion*> words;
    for (int i = 0; i < line->GetWordCount(); ++i)
        words.push_back(line->GetWord(i));
    CompareChildren(message, line, SortedByPosition(words, true), SplitText(text, SPACE), "word ",
                    "line ",
                    "The text content of the word does not match the corresponding text of the "
                    "parent text line.");
}

void CDocLayoutValidator::CompareGlyphTextWithParentWordText(const CUniString& text, CWord* word,
                                                             CValidationMessage* message)
{
    std::vector<CRegion*> glyphs;
    for (int i = 0; i < word->GetGlyphCount(); ++i)
        glyphs.push_back(word->GetGlyph(i));
    std::vector<CUniString> characters;
    for (QChar character : text)
        characters.emplace_back(QString(character));
    CompareChildren(message, word, SortedByPosition(glyphs, true), characters, "glyph ", "word ",
                    "The text content of the glyph does not match the corresponding text of the "
                    "parent word.");
}

} // namespace Ostrel
