#pragma once
// CAltoXmlHandler: reads an ALTO document (any version) into one new document layout per
// "Page". Text blocks become text regions with lines and words, illustrations image regions and
// graphical elements separator regions; the IDNEXT links of a page become its reading order and
// the description and page attributes its comments. Coordinates stay in the document's unit,
// which each layout records; the reader converts them to pixels once the image resolution is
// known. After each text block the outlines are fitted to their children. The format is read
// only, and a reader message says so.
//
// Runs on the reading thread of the layout reader, which makes one handler per document.

#include "layoutfiles/ImportBounds.h"
#include "layoutfiles/XmlHandler.h"

#include "foundation/UniString.h"

#include <map>
#include <memory>
#include <vector>

namespace Ostrel {

class CLayoutRegion;
class CMeasurementUnit;
class CRegionPointList;
class CTextLine;
class CTextRegionInfo;
class CWord;

class CAltoXmlHandler : public CXmlHandler
{
public:
    CAltoXmlHandler(CUniString fileName, CMessages* messages);
    ~CAltoXmlHandler() override;

    // Appends one new layout per "Page" of the "Layout"; always true.
    bool ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts) override;

private:
    // Region ids in reading order.
    using Chain = std::vector<CUniString>;

    void ParseAlto(CMsXmlNode* node, std::vector<CDocumentLayout*>* layouts);
    void ParseDescription(CMsXmlNode* node);
    void ParseSourceImageInformation(CMsXmlNode* node);
    void ParseOcrProcessing(CMsXmlNode* node);
    void ParseProcessingStep(CMsXmlNode* node, const char* heading);
    void ParseProcessingSoftware(CMsXmlNode* node);
    void ParseLayout(CMsXmlNode* node, std::vector<CDocumentLayout*>* layouts);
    void ParsePage(CMsXmlNode* node);
    // Sets the page width or height when the value is one a page can have, else tells it.
    void SetPageSide(CMsXmlNode* node, const char* attribute);
    void ParsePrintSpace(CMsXmlNode* node, bool marginSeen);
    void ParseBlocks(CMsXmlNode* node);
    void ParseComposedBlock(CMsXmlNode* node);
    // A new region of the current layout with the block's id, IDNEXT link and outline.
    CLayoutRegion* ParseBlock(CMsXmlNode* node);
    void ParseTextBlock(CMsXmlNode* node);
    void ParseIllustration(CMsXmlNode* node);
    void ParseGraphicalElement(CMsXmlNode* node);
    // The outline of the shape, or null when it gives none; the caller owns it. clipped tells
    // whether a point had to be brought within bounds.
    CRegionPointList* ParseShape(CMsXmlNode* node, bool* clipped);
    CRegionPointList* ParsePolygon(CMsXmlNode* node, bool* clipped);
    CRegionPointList* ParseEllipse(CMsXmlNode* node, bool* clipped);
    CRegionPointList* ParseCircle(CMsXmlNode* node, bool* clipped);
    CRegionPointList* CreateEllipsePolygon(double cx, double cy, double rx, double ry,
                                           bool* clipped) const;
    void ParseTextLine(CTextRegionInfo* info, CMsXmlNode* node);
    // Whether the element has HPOS, VPOS, WIDTH and HEIGHT: ALTO allows a String without them.
    static bool HasPosition(CMsXmlNode* node);
    // Remembers a String without position, which makes no word, for the message of the document.
    void NoteUnplacedString(CMsXmlNode* node, CTextLine* line);
    void ReportUnplacedStrings();
    CWord* ParseString(CTextLine* line, CMsXmlNode* node);
    static CUniString HyphenText(CMsXmlNode* node);
    void ParseHyphen(CTextLine* line, CWord* lastWord, const CUniString& hyphen,
                     CMsXmlNode* lineNode, CMsXmlNode* node);
    // The rectangle of the element's HPOS, VPOS, WIDTH and HEIGHT (0 when absent), its far
    // edges one less than position plus size; object is noted when a value is out of bounds.
    CRegionPointList* ReadRectangle(CMsXmlNode* node, const CRegion* object);
    // The attribute's integer value; object is noted when it is out of bounds.
    long long ReadCoordinate(CMsXmlNode* node, const char* attribute, const CRegion* object);
    void AddSuccessor(const CUniString& id, const CUniString& next);
    // The reading order of the current page from its chains, which are then forgotten.
    void CreateReadingOrder();

    CUniString m_SourceImageFileName;
    // The page being read; owned by the result vector.
    CDocumentLayout* m_CurrentLayout = nullptr;
    // The String elements of the current page read so far.
    int m_StringsRead = 0;
    // HYP elements after a word that had no HPOS or no WIDTH.
    int m_HyphensWithoutCoords = 0;
    // One line per String without position: its text, id and text line.
    CUniString m_UnplacedStrings;
    // Each id's chain (the first it joined); the chains are owned by m_Chains.
    std::map<CUniString, Chain*> m_ChainIndex;
    std::vector<std::unique_ptr<Chain>> m_Chains;
    // One of the static units; not owned.
    CMeasurementUnit* m_MeasurementUnit;
    CImportBounds m_Bounds;
};

} // namespace Ostrel
