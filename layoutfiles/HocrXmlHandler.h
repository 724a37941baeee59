#pragma once
// CHocrXmlHandler: reads an hOCR document (XHTML whose elements carry hOCR class names and
// "title" properties) into one new document layout per page division. Each paragraph becomes a
// text region, each line a text line and each word a word, with their ids, their boxes (the
// "bbox" property, in pixels, clipped to the page) and their text; the "meta" elements of the
// head become the comments of every page. No glyphs, baselines or confidences are taken. The
// format is read only, and a reader message says so.
//
// Runs on the reading thread of the layout reader, which makes one handler per document.

#include "layoutfiles/ImportBounds.h"
#include "layoutfiles/XmlHandler.h"

#include "foundation/UniString.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CRegion;
class CRegionPointList;
class CTextLine;
class CTextRegionInfo;
class CWord;

class CHocrXmlHandler : public CXmlHandler
{
public:
    CHocrXmlHandler(CUniString fileName, CMessages* messages);
    ~CHocrXmlHandler() override;

    // Appends one new layout per "ocr_page" division of the body; always true. Boxes that
    // reach beyond the page, a page size no page image can have, ids already taken and text
    // that stands where nothing is read are told in reader messages.
    bool ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts) override;

private:
    void ParseHtml(CMsXmlNode* node, std::vector<CDocumentLayout*>* layouts);
    void ParseHead(CMsXmlNode* node);
    void ParseBody(CMsXmlNode* node, std::vector<CDocumentLayout*>* layouts);
    void ParseOcrPage(CMsXmlNode* node);
    void ParseOcrCarea(CMsXmlNode* node);
    // The paragraph's region; an element without a box takes the box that encloses its lines.
    void ParseOcrPar(CMsXmlNode* node);
    // The line; an element without a box takes the box that encloses its words.
    CTextLine* ParseOcrLine(CTextRegionInfo* info, CMsXmlNode* node);
    CWord* ParseOcrxWord(CTextLine* line, CMsXmlNode* node);
    // The element's box, when its title gives one, becomes the object's outline.
    void SetBox(CRegion* object, CMsXmlNode* node);
    // An object still without outline takes the box that encloses those of its children.
    void SetEnclosingBox(CRegion* object, const std::vector<CRegion*>& children);
    // The box of the title's "bbox" property clipped to the current page, or null when the
    // title has none; the caller owns it. object is named in the page's message when the box
    // had to be clipped.
    std::unique_ptr<CRegionPointList> ParseBoundingBox(const CUniString& title,
                                                       const CRegion* object);
    // The reader messages of the page just read: clipped boxes and ids that were taken.
    void ReportPage();
    // Adds a "Words not read" warning for each kind of thing in the page element that holds text
    // but is not where it is read: words, words of the older class, lines, text in a line
    // outside its words and text outside any line, each with its count.
    void ReportTextNotRead(CMsXmlNode* page);

    // The page being read; owned by the result vector.
    CDocumentLayout* m_CurrentLayout = nullptr;
    // The current page's objects whose boxes were clipped.
    CImportBounds m_Bounds;
};

} // namespace Ostrel
