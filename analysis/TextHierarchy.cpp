/*
 * Lets callers handle the text levels through plain CRegion pointers: each function looks at the
 * object's type id and forwards to the class of that level. Null and types without a case end in
 * an empty result.
 */
#include "analysis/TextHierarchy.h"

#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/LevelText.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace Ostrel::TextHierarchy {

std::vector<CRegion*> ChildrenOf(CRegion* object)
{
    // A snapshot of pointers: children added later do not appear in it, and one deleted while a
    // caller walks it leaves its entry dangling.
    std::vector<CRegion*> children;
    if (object == nullptr)
        return children;
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        if (CTextRegionInfo* info = TextRegionInfoOf(object)) {
            for (int i = 0; i < info->GetTextLineCount(); ++i)
                children.push_back(info->GetTextLine(i));
        }
        break;
    case CRegion::TYPE_TEXT_LINE: {
        // The type id is the only check before this cast, so an object reporting TYPE_TEXT_LINE
        // must be a CTextLine; the word case relies on the same rule.
        auto* line = static_cast<CTextLine*>(object);
        for (int i = 0; i < line->GetWordCount(); ++i)
            children.push_back(line->GetWord(i));
        break;
    }
    case CRegion::TYPE_WORD: {
        auto* word = static_cast<CWord*>(object);
        for (int i = 0; i < word->GetGlyphCount(); ++i)
            children.push_back(word->GetGlyph(i));
        break;
    }
    default:
        break;
    }
    return children;
}

CTextContent* TextContentOf(CRegion* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION)
        return TextRegionInfoOf(object);
    // The object is not const, so neither is its text content.
    return const_cast<CTextContent*>(LevelTextContentOf(object));
}

CUniString TextFromChildren(CRegion* object, CUniString* messages)
{
    if (object == nullptr)
        return CUniString();
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        if (CTextRegionInfo* info = TextRegionInfoOf(object))
            return info->RetrieveText(true, false, messages, false);
        break;
    case CRegion::TYPE_TEXT_LINE:
        return static_cast<CTextLine*>(object)->RetrieveText(true, false, true, false, messages,
                                                             false);
    case CRegion::TYPE_WORD:
        return static_cast<CWord*>(object)->RetrieveText(true, false, true, false, messages, false);
    default:
        break;
    }
    // Reached by a glyph, or by a layout region without text info. Clearing keeps a message from
    // an earlier call from passing for the reason of this empty result; a null object returns
    // before this and leaves messages untouched.
    if (messages != nullptr)
        messages->Clear();
    return CUniString();
}

} // namespace Ostrel::TextHierarchy
