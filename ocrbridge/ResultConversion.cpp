#include "ocrbridge/ResultConversion.h"

#include "foundation/TextFilter.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionIterator.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "ocrbridge/BlockTypes.h"
#include "ocrbridge/DebugOutput.h"
#include "ocrbridge/EngineOutlines.h"
#include "ocrbridge/OutlineRecalculation.h"

#include <allheaders.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>

namespace Ostrel {

namespace {

using tesseract::RIL_BLOCK;
using tesseract::RIL_PARA;
using tesseract::RIL_SYMBOL;
using tesseract::RIL_TEXTLINE;
using tesseract::RIL_WORD;

// The element's text at the level, decoded; an unset (null) text when the engine has none.
// The engine's text is plain text: "&amp;" on the page is read as those five characters and
// must stay so, on every level alike.
bool EngineText(const tesseract::LTRResultIterator* iterator, tesseract::PageIteratorLevel level,
                CUniString& text)
{
    std::unique_ptr<char[]> bytes(iterator->GetUTF8Text(level));
    if (!bytes)
        return false;
    text = CUniString(QString::fromUtf8(bytes.get()));
    return true;
}

// The element's box with inclusive corners, as outlines are: the engine's right and bottom
// edges lie one past the element's last column and row. False, with the coordinates untouched,
// when the engine has none.
bool EngineBox(const tesseract::PageIterator* iterator, tesseract::PageIteratorLevel level,
               int& left, int& top, int& right, int& bottom)
{
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    if (!iterator->BoundingBox(level, &l, &t, &r, &b))
        return false;
    left = l;
    top = t;
    right = std::max(l, r - 1);
    bottom = std::max(t, b - 1);
    return true;
}

// Whether the engine reports an element that covers no pixel of the page and holds no text. The
// engine places some picture blocks of turned text off the page and reports them with their box
// cut down to a page edge, along with an empty line, word and glyph in each: as regions they
// would be outlines without area, stacked on one another.
bool IsPhantom(const tesseract::PageIterator* iterator, tesseract::PageIteratorLevel level)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (!iterator->BoundingBox(level, &left, &top, &right, &bottom)
        || (right > left && bottom > top))
        return false;
    const auto* result = dynamic_cast<const tesseract::LTRResultIterator*>(iterator);
    CUniString text;
    return result == nullptr || !EngineText(result, level, text) || text.trimmed().isEmpty();
}

// Sets the text, trimmed of white space at both ends, when the engine gives one.
template <typename Object>
void SetTrimmedText(Object* object, const tesseract::ResultIterator* iterator,
                    tesseract::PageIteratorLevel level)
{
    CUniString text;
    if (EngineText(iterator, level, text))
        object->SetTextUnicode(CUniString(text.trimmed()));
}

// A new paragraph region with text, added to the reading order when asked.
CLayoutRegion* CreateParagraphRegion(CReadingOrderGroup*& listGroup, CDocumentLayout* layout,
                                     tesseract::ResultIterator* iterator, bool readingOrder)
{
    CLayoutRegion* region = CreateRegionFromBlock(layout, iterator, RIL_PARA, false, true);
    if (readingOrder)
        AddParagraphToReadingOrder(listGroup, layout, region, iterator);
    return region;
}

// The paragraphs alone: each one a region outlined from its own mask or box.
void ConvertParagraphRegions(CReadingOrderGroup*& listGroup, CDocumentLayout* layout,
                             tesseract::ResultIterator* iterator, bool useMasks, bool readingOrder)
{
    DebugPrint(" Processing paragraphs...\n");
    if (iterator == nullptr)
        return;
    iterator->Begin();
    if (!iterator->IsAtBeginningOf(RIL_BLOCK))
        return;
    do {
        const int blockType = iterator->BlockType();
        if (!IsTextBlock(blockType)) {
            listGroup = nullptr;
            if (IsTableBlock(blockType) && iterator->IsAtBeginningOf(RIL_BLOCK))
                CreateTableTextRegion(layout, iterator, useMasks, true);
            continue;
        }
        CLayoutRegion* region = CreateRegionFromBlock(layout, iterator, RIL_PARA, useMasks, true);
        if (readingOrder)
            AddParagraphToReadingOrder(listGroup, layout, region, iterator);
    } while (iterator->Next(RIL_PARA));
    DebugPrint(" Finished paragraphs...\n");
}

// How the walk below the paragraphs goes for one recognition level: the engine level it steps
// by and the words of its progress prints.
struct TextWalk
{
    int level;
    tesseract::PageIteratorLevel step;
    const char* elements;
    const char* recalculated;
};

const TextWalk* TextWalkOf(int level)
{
    static constexpr TextWalk walks[] = {
        {RECOGNITION_LEVEL_TEXT_LINES, RIL_TEXTLINE, "paragraphs and text lines", "region"},
        {RECOGNITION_LEVEL_WORDS, RIL_WORD, "paragraphs, text lines and words",
         "text line and region"},
        {RECOGNITION_LEVEL_GLYPHS, RIL_SYMBOL, "paragraphs, text lines, words and glyphs",
         "word, text line and region"},
    };
    for (const TextWalk& walk : walks) {
        if (walk.level == level)
            return &walk;
    }
    return nullptr;
}

void AddGlyph(CWord* word, const tesseract::ResultIterator* iterator)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (!EngineBox(iterator, RIL_SYMBOL, left, top, right, bottom)
        || IsPhantom(iterator, RIL_SYMBOL))
        return;
    // The engine reports the glyph boxes of text it recognised turned (vertical text) in the
    // turned frame, away from the word and even off the page. Such a box says nothing of where
    // the glyph is; its word's box does.
    if (const CRegionPointList* wordBox = word->GetCoords();
        !word->IsTemporary() && wordBox != nullptr
        && (right < wordBox->GetBBX1() || left > wordBox->GetBBX2() || bottom < wordBox->GetBBY1()
            || top > wordBox->GetBBY2())) {
        left = wordBox->GetBBX1();
        top = wordBox->GetBBY1();
        right = wordBox->GetBBX2();
        bottom = wordBox->GetBBY2();
    }
    CGlyph* glyph = word->AddGlyph();
    glyph->SetCoords(CreateRectangleOutline(left, top, right, bottom));
    CUniString text;
    if (EngineText(iterator, RIL_SYMBOL, text))
        glyph->SetTextUnicode(text);
}

// Paragraphs, then lines, words and glyphs down to the walk's level, one engine element per
// step. Elements outside a paragraph, line or word go to the layout's temporary parents so that
// no recognised text is lost.
void ConvertTextLevels(CReadingOrderGroup*& listGroup, CDocumentLayout* layout,
                       tesseract::ResultIterator* iterator, const TextWalk& walk, bool useMasks,
                       bool readingOrder)
{
    DebugPrint(" Processing %s...\n", walk.elements);
    layout->CreateTempRegions();
    if (iterator != nullptr) {
        iterator->Begin();
        if (iterator->IsAtBeginningOf(RIL_BLOCK)) {
            CLayoutRegion* paragraph = nullptr;
            CLayoutRegion* tableText = nullptr;
            CTextLine* line = nullptr;
            CWord* word = nullptr;
            // Where the line after the current one begins. The engine's check for the start of
            // a line walks the page up to the line, so it is asked again only at or past that
            // position: every word before it lies on the current line.
            std::unique_ptr<tesseract::ResultIterator> nextLine;
            do {
                // Each step begins an element of its own level; a glyph step begins coarser
                // elements only at the first glyph of a word. A paragraph or block begins only
                // where a line does: the engine's check of a coarser level walks the whole line,
                // so it is asked once a line has begun.
                const bool wordStart =
                    walk.step != RIL_SYMBOL || iterator->IsAtBeginningOf(RIL_WORD);
                bool lineStart = walk.step == RIL_TEXTLINE;
                if (!lineStart && wordStart && (!nextLine || iterator->Cmp(*nextLine) >= 0)) {
                    lineStart = iterator->IsAtBeginningOf(RIL_TEXTLINE);
                    if (lineStart) {
                        nextLine = std::make_unique<tesseract::ResultIterator>(*iterator);
                        nextLine->Next(RIL_TEXTLINE);
                    }
                }
                const auto begins = [&](tesseract::PageIteratorLevel level) {
                    if (level == walk.step)
                        return true;
                    if (level == RIL_WORD)
                        return wordStart;
                    if (level == RIL_TEXTLINE)
                        return lineStart;
                    return lineStart && iterator->IsAtBeginningOf(level);
                };
                CLayoutRegion* region = layout->GetTempTextRegion();
                const int blockType = iterator->BlockType();
                if (IsTextBlock(blockType)) {
                    if (begins(RIL_PARA)) {
                        paragraph =
                            CreateParagraphRegion(listGroup, layout, iterator, readingOrder);
                        DebugPrint(" Using region %s\n", paragraph->GetId().ToC_Str());
                    }
                    if (paragraph != nullptr)
                        region = paragraph;
                    else
                        DebugPrint(" Using temporary region\n");
                } else {
                    listGroup = nullptr;
                    if (IsTableBlock(blockType)) {
                        if (begins(RIL_BLOCK))
                            tableText = CreateTableTextRegion(layout, iterator, false, true);
                        if (tableText != nullptr)
                            region = tableText;
                    }
                }
                if (begins(RIL_TEXTLINE)) {
                    line = CreateTextLine(iterator, region);
                    if (line != nullptr)
                        DebugPrint(" Using text line %s\n", line->GetId().ToC_Str());
                    else
                        DebugPrint("  Using temporary text line\n");
                }
                if (walk.level >= RECOGNITION_LEVEL_WORDS && begins(RIL_WORD))
                    word = CreateWord(line != nullptr ? line : layout->GetTempTextLine(), iterator);
                if (walk.level == RECOGNITION_LEVEL_GLYPHS)
                    AddGlyph(word != nullptr ? word : layout->GetTempWord(), iterator);
            } while (iterator->Next(walk.step));
        }
    }
    if (useMasks) {
        DebugPrint(" Recalculating %s outlines...\n", walk.recalculated);
        RecalculateOutlines(layout, walk.level);
    }
    DebugPrint(" Finished %s...\n", walk.elements);
}

} // namespace

CDocumentLayout* CreatePage(int width, int height, const CUniString& imageName)
{
    auto* layout = new CDocumentLayout();
    layout->SetWidth(width);
    layout->SetHeight(height);
    CUniString name(imageName);
    layout->SetImageFileNameCol(name.ToC_Str());
    return layout;
}

CDocumentLayout* CreatePageFromResult(tesseract::ResultIterator* iterator, CTextFilter* filter,
                                      int level, bool readingOrder, bool useMasks, int width,
                                      int height, const CUniString& imageName)
{
    CDocumentLayout* layout = CreatePage(width, height, imageName);
    CReadingOrderGroup* listGroup = nullptr;
    ConvertBlocks(layout, iterator, useMasks, true);
    ConvertParagraphs(listGroup, layout, iterator, level, useMasks, readingOrder);
    if (filter != nullptr)
        ApplyTextFilter(layout, filter);
    return layout;
}

void ConvertBlocks(CDocumentLayout* layout, tesseract::PageIterator* iterator, bool useMasks,
                   bool skipText)
{
    DebugPrint(" Processing blocks...\n");
    if (iterator != nullptr) {
        iterator->Begin();
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (EngineBox(iterator, RIL_BLOCK, left, top, right, bottom)) {
            do {
                if ((skipText && IsTextBlock(iterator->BlockType()))
                    || IsPhantom(iterator, RIL_BLOCK))
                    continue;
                CreateRegionFromBlock(layout, iterator, RIL_BLOCK, useMasks, false);
            } while (iterator->Next(RIL_BLOCK));
        }
    }
    DebugPrint(" Finished blocks\n");
}

namespace {

// A new region of the type for the element at the iterator's level, outlined and with text as
// CreateRegionFromBlock says.
CLayoutRegion* CreateRegion(CDocumentLayout* layout, tesseract::PageIterator* iterator,
                            tesseract::PageIteratorLevel level, int regionType, bool useMasks,
                            bool withText)
{
    const int blockType = iterator->BlockType();
    auto* region = new CLayoutRegion(layout, false);
    region->SetType(regionType, true);
    layout->AddRegion(region);

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    const bool hasBox = EngineBox(iterator, level, left, top, right, bottom);
    CRegionPointList* outline = nullptr;
    if (useMasks) {
        int maskLeft = 0;
        int maskTop = 0;
        Pix* mask = iterator->GetImage(level, 0, nullptr, &maskLeft, &maskTop);
        if (mask != nullptr) {
            outline = CreateOutlineFromMask(mask, maskLeft, maskTop);
            pixDestroy(&mask);
        }
    }
    if (outline == nullptr && hasBox)
        outline = CreateRectangleOutline(left, top, right, bottom);
    if (outline != nullptr)
        region->SetCoords(outline);

    if (CTextRegionInfo* info = TextRegionInfoOf(region)) {
        if (const CUniString textType = MapBlockTypeToTextType(blockType); !textType.isEmpty())
            info->SetTextType(textType);
        auto* result = dynamic_cast<tesseract::LTRResultIterator*>(iterator);
        CUniString text;
        if (withText && result != nullptr && EngineText(result, level, text))
            info->SetTextUnicode(text);
    }
    return region;
}

} // namespace

CLayoutRegion* CreateRegionFromBlock(CDocumentLayout* layout, tesseract::PageIterator* iterator,
                                     tesseract::PageIteratorLevel level, bool useMasks,
                                     bool withText)
{
    const int blockType = iterator->BlockType();
    const int regionType =
        IsTextBlock(blockType) ? CLayoutRegion::TYPE_TEXT : MapBlockTypeToRegionType(blockType);
    return CreateRegion(layout, iterator, level, regionType, useMasks, withText);
}

CLayoutRegion* CreateTableTextRegion(CDocumentLayout* layout, tesseract::PageIterator* iterator,
                                     bool useMasks, bool withText)
{
    return CreateRegion(layout, iterator, RIL_BLOCK, CLayoutRegion::TYPE_TEXT, useMasks, withText);
}

void ConvertParagraphs(CReadingOrderGroup*& listGroup, CDocumentLayout* layout,
                       tesseract::ResultIterator* iterator, int level, bool useMasks,
                       bool readingOrder)
{
    if (level == RECOGNITION_LEVEL_REGIONS)
        ConvertParagraphRegions(listGroup, layout, iterator, useMasks, readingOrder);
    else if (const TextWalk* walk = TextWalkOf(level))
        ConvertTextLevels(listGroup, layout, iterator, *walk, useMasks, readingOrder);
}

CTextLine* CreateTextLine(tesseract::ResultIterator* iterator, CLayoutRegion* region)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    CTextRegionInfo* info = TextRegionInfoOf(region);
    if (info == nullptr || !EngineBox(iterator, RIL_TEXTLINE, left, top, right, bottom)
        || IsPhantom(iterator, RIL_TEXTLINE))
        return nullptr;
    CTextLine* line = info->AddTextLine();
    DebugPrint("  Created text line\n");
    line->SetCoords(CreateRectangleOutline(left, top, right, bottom));
    SetTrimmedText(line, iterator, RIL_TEXTLINE);
    return line;
}

CWord* CreateWord(CTextLine* line, tesseract::ResultIterator* iterator)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (line == nullptr || !EngineBox(iterator, RIL_WORD, left, top, right, bottom)
        || IsPhantom(iterator, RIL_WORD)) {
        DebugPrint("   No word creaded (no bounding box)\n");
        return nullptr;
    }
    CWord* word = line->AddWord();
    DebugPrint("   Created word\n");
    word->SetCoords(CreateRectangleOutline(left, top, right, bottom));
    SetTrimmedText(word, iterator, RIL_WORD);
    return word;
}

void AddParagraphToReadingOrder(CReadingOrderGroup*& listGroup, CDocumentLayout* layout,
                                CLayoutRegion* region, tesseract::ResultIterator* iterator)
{
    if (region == nullptr)
        return;
    CReadingOrderGroup* root = layout->GetReadingOrder()->GetRoot();
    root->SetSorted(true);
    tesseract::ParagraphJustification justification = tesseract::JUSTIFICATION_UNKNOWN;
    bool isListItem = false;
    bool isCrown = false;
    int firstLineIndent = 0;
    iterator->ParagraphInfo(&justification, &isListItem, &isCrown, &firstLineIndent);

    CReadingOrderGroup* target = nullptr;
    if (isListItem) {
        DebugPrint("    Adding paragraph to reading order group\n");
        if (listGroup == nullptr) {
            auto* group = new CReadingOrderGroup(root, layout->GetIdRegister(), nullptr);
            group->SetSorted(true);
            if (root->AddElement(group)) {
                listGroup = group;
            } else {
                delete group;
            }
        }
        target = listGroup;
    } else {
        listGroup = nullptr;
        CTextRegionInfo* info = TextRegionInfoOf(region);
        const CUniString textType = info != nullptr ? info->GetTextType() : CUniString();
        if (textType == u"paragraph" || textType == u"heading") {
            DebugPrint("    Adding paragraph to reading order root group\n");
            target = root;
        } else {
            DebugPrint("    Paragraph not added to reading order\n");
        }
    }
    if (target != nullptr) {
        auto* reference = new CReadingOrderRegionRef(target, region->GetId());
        if (!target->AddElement(reference))
            delete reference;
    }
}

void ApplyTextFilter(CDocumentLayout* layout, CTextFilter* filter)
{
    const auto filterTexts = [filter](CRegionIterator* iterator, int level) {
        std::unique_ptr<CRegionIterator> owned(iterator);
        while (owned && owned->HasNext()) {
            CRegion* object = owned->Next();
            CTextContent* content = nullptr;
            if (auto* region = dynamic_cast<CLayoutRegion*>(object))
                content = TextRegionInfoOf(region);
            else
                content = dynamic_cast<CTextContent*>(object);
            if (content == nullptr)
                continue;
            CUniString text = content->GetTextUnicode();
            filter->ApplyFilter(text, level);
            content->SetTextUnicode(text);
        }
    };
    filterTexts(new CLayoutRegionIterator(layout, CLayoutRegion::TYPE_TEXT), 1);
    filterTexts(new CTextLineIterator(layout, nullptr), 2);
    filterTexts(new CWordIterator(layout, nullptr), 3);
    filterTexts(new CGlyphIterator(layout, nullptr), 4);
}

} // namespace Ostrel
