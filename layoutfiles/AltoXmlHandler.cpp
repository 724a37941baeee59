/*
 * Turns an ALTO XML tree into document layouts, one for each Page element in a Layout. The
 * Description is read into the unit, the image file name and the comment text; a page takes these
 * over when it is read, so a Description that follows the Layout comes too late for it. Blocks,
 * lines and words are then created top-down in m_CurrentLayout, their outlines fitted through
 * m_Bounds. IDNEXT links gather in chains while blocks are read and become the reading order when
 * the page ends. Unplaced strings and hyphens without coordinates are collected over all pages and
 * reported after the walk.
 */
#include "layoutfiles/AltoXmlHandler.h"

#include "analysis/TextRegionAdjuster.h"
#include "analysis/TextRegionMerger.h"
#include "foundation/MsXmlNode.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/MeasurementUnit.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionInfo.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/ImportedText.h"
#include "layoutfiles/Message.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Ostrel {

namespace {

bool Is(CMsXmlNode* node, const char* name)
{
    return node->GetName() == QLatin1String(name);
}

// The String elements below the node, wherever they stand.
int CountStrings(CMsXmlNode* node)
{
    int count = 0;
    // A String is counted and not searched further; other elements are descended into. ParsePage
    // compares the sum with m_StringsRead.
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        count += Is(child, "String") ? 1 : CountStrings(child);
    return count;
}

// A hyphen given by its character code may not be a control character or a code that is no
// character by itself (a lone surrogate, U+FFFE, U+FFFF): XML cannot hold those.
bool IsHyphenCharacter(char16_t code)
{
    // The soft hyphen, 0xAD, passes because it lies beyond the control range that ends at 0x9F; a
    // tab, 0x09, does not.
    return code >= 0x20 && !(code >= 0x7F && code <= 0x9F) && !(code >= 0xD800 && code <= 0xDFFF)
           && code != 0xFFFE && code != 0xFFFF;
}

// The rotation as an orientation: only a finite value can be saved.
bool ReadRotation(CMsXmlNode* node, double* rotation)
{
    if (!node->HasAttribute("ROTATION"))
        return false;
    *rotation = node->GetDoubleAttribute("ROTATION");
    // The value has been stored even when it is infinite or not a number, so callers may use it
    // only when the result is true.
    return std::isfinite(*rotation);
}

} // namespace

CAltoXmlHandler::CAltoXmlHandler(CUniString fileName, CMessages* messages)
    : CXmlHandler(std::move(fileName), messages), m_MeasurementUnit(&CMeasurementUnit::MM_BY_10)
{
}

CAltoXmlHandler::~CAltoXmlHandler() = default;

bool CAltoXmlHandler::ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts)
{
    // Unit and comments start afresh with each call; the unit then stays at this default unless a
    // Description names another known one.
    m_MeasurementUnit = &CMeasurementUnit::MM_BY_10;
    m_Comments.Clear();
    ParseAlto(root, layouts);
    ReportInvalidIds();

    ReportReadOnlyFormat("ALTO XML");
    // This has to follow ParseAlto, which fills m_UnplacedStrings. The pages share that list, so
    // one message covers the document.
    ReportUnplacedStrings();

    if (m_HyphensWithoutCoords > 0) {
        CUniString text("There ");
        text.Append(m_HyphensWithoutCoords == 1 ? "is " : "are ");
        text.Append(m_HyphensWithoutCoords);
        text.Append(" hyphenation object(s) without coordinates.\n");
        text.Append("The outline of a preceeding word might not include the corresponding hyphen.");
        m_Messages->Add(new CMessage(CMessage::ID_MISSING_HYPHEN_COORDS, CMessage::TYPE_WARNING,
                                     "Missing hyphenation coordinates", text));
    }
    // Problems found on the way are told as messages and do not make the import fail.
    return true;
}

void CAltoXmlHandler::ParseAlto(CMsXmlNode* node, std::vector<CDocumentLayout*>* layouts)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "Description"))
            ParseDescription(child);
        else if (Is(child, "Layout"))
            ParseLayout(child, layouts);
    }
}

void CAltoXmlHandler::ParseDescription(CMsXmlNode* node)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "MeasurementUnit")) {
            const CUniString unit = child->GetTextContent();
            CUniString comment("Measurement unit: ");
            comment.Append(unit);
            AddComment(comment);
            // The text has to match exactly. Any other unit leaves m_MeasurementUnit as it was,
            // while the comment added above still tells what was read.
            if (unit == QLatin1String("pixel"))
                m_MeasurementUnit = &CMeasurementUnit::PIXEL;
            else if (unit == QLatin1String("mm10"))
                m_MeasurementUnit = &CMeasurementUnit::MM_BY_10;
            else if (unit == QLatin1String("inch1200"))
                m_MeasurementUnit = &CMeasurementUnit::INCH_BY_1200;
        } else if (Is(child, "sourceImageInformation")) {
            ParseSourceImageInformation(child);
        } else if (Is(child, "OCRProcessing")) {
            ParseOcrProcessing(child);
        }
    }
}

void CAltoXmlHandler::ParseSourceImageInformation(CMsXmlNode* node)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        // When there are several fileName elements the last one wins, and the pages read
        // afterwards take that name.
        if (Is(child, "fileName"))
            m_SourceImageFileName = child->GetTextContent();
    }
}

void CAltoXmlHandler::ParseOcrProcessing(CMsXmlNode* node)
{
    AddComment("\r\n");
    if (node->HasAttribute("ID")) {
        CUniString id = node->GetAttribute("ID");
        id.Append(":");
        AddComment(id);
    }
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "preProcessingStep"))
            ParseProcessingStep(child, " Pre-processing:");
        else if (Is(child, "ocrProcessingStep"))
            ParseProcessingStep(child, " OCR:");
        else if (Is(child, "postProcessingStep"))
            ParseProcessingStep(child, " Post-processing:");
    }
}

void CAltoXmlHandler::ParseProcessingStep(CMsXmlNode* node, const char* heading)
{
    // The comments are flat text, so leading blanks show the nesting: one for a step, two for its
    // details, three for the details of its software.
    AddComment(heading);
    const auto item = [this](const char* prefix, CMsXmlNode* child) {
        CUniString line(prefix);
        line.Append(child->GetTextContent());
        AddComment(line);
    };
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "processingDateTime")) {
            item("  Date: ", child);
        } else if (Is(child, "processingAgency")) {
            item("  Agency: ", child);
        } else if (Is(child, "processingStepDescription")) {
            item("  Description: ", child);
        } else if (Is(child, "processingStepSettings")) {
            item("  Settings: ", child);
        } else if (Is(child, "processingSoftware")) {
            AddComment("  Software: ");
            ParseProcessingSoftware(child);
        }
    }
}

void CAltoXmlHandler::ParseProcessingSoftware(CMsXmlNode* node)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        const char* prefix = nullptr;
        if (Is(child, "softwareCreator"))
            prefix = "   Creator: ";
        else if (Is(child, "softwareName"))
            prefix = "   Name: ";
        else if (Is(child, "softwareVersion"))
            prefix = "   Version: ";
        else if (Is(child, "applicationDescription"))
            prefix = "   Application: ";
        // The prefix stays null for an element that is not listed, and its text is then left out
        // of the comments.
        if (prefix) {
            CUniString line(prefix);
            line.Append(child->GetTextContent());
            AddComment(line);
        }
    }
}

void CAltoXmlHandler::ParseLayout(CMsXmlNode* node, std::vector<CDocumentLayout*>* layouts)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!Is(child, "Page"))
            continue;
        m_CurrentLayout = new CDocumentLayout();
        m_CurrentLayout->SetMeasurementUnit(m_MeasurementUnit);
        // The layout is handed to the caller's list before it is filled; m_CurrentLayout merely
        // points to the page being read.
        layouts->push_back(m_CurrentLayout);
        // The bounds must be tied to the new page before ParsePage runs, because the outlines read
        // there are checked and fitted through them.
        m_Bounds.SetPage(m_CurrentLayout);
        ParsePage(child);
    }
}

void CAltoXmlHandler::ParsePage(CMsXmlNode* node)
{
    // This is a copy: the page adds its own lines to the document's comments, and m_Comments stays
    // unchanged for the next page.
    CUniString pageText = m_Comments;
    if (!pageText.isEmpty())
        pageText.Append("\r\n\r\n");
    if (!m_SourceImageFileName.isEmpty())
        m_CurrentLayout->SetImageFileNameCol(m_SourceImageFileName.ToC_Str());
    if (const CUniString id = TakeId(node->GetAttribute("ID")); !id.isEmpty())
        m_CurrentLayout->SetGtsId(id);

    const auto text = [node, &pageText](const char* attribute, const char* prefix) {
        if (!node->HasAttribute(attribute))
            return;
        pageText.Append(prefix);
        pageText.Append(node->GetAttribute(attribute));
        pageText.Append("\r\n");
    };
    const auto number = [node, &pageText](const char* attribute, const char* prefix) {
        if (!node->HasAttribute(attribute))
            return;
        pageText.Append(prefix);
        // Three decimals are written whatever the attribute holds, so 0.5 appears as 0.500.
        pageText.Append(QString::number(node->GetDoubleAttribute(attribute), 'f', 3));
        pageText.Append("\r\n");
    };
    text("PAGECLASS", "Page class: ");
    // The sides are set before the children are walked, since ParsePrintSpace looks at the page
    // width to decide whether it has to supply them.
    SetPageSide(node, "HEIGHT");
    SetPageSide(node, "WIDTH");
    text("PHYSICAL_IMG_NR", "Physical image number: ");
    text("PRINTED_IMG_NR", "Printed image number: ");
    text("QUALITY", "Quality: ");
    text("QUALITY_DETAIL", " Quality details: ");
    text("POSITION", "Position: ");
    text("PROCESSING", "Processing ID: ");
    number("ACCURACY", "Accuracy: ");
    number("PC", "Confidence: ");
    if (!pageText.isEmpty())
        m_CurrentLayout->SetComments(pageText);

    // This turns true at the first margin in document order, so a PrintSpace that stands before
    // the margins is read as if the page had none.
    bool marginSeen = false;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "TopMargin") || Is(child, "LeftMargin") || Is(child, "RightMargin")
            || Is(child, "BottomMargin")) {
            marginSeen = true;
            ParseBlocks(child);
        } else if (Is(child, "PrintSpace")) {
            ParsePrintSpace(child, marginSeen);
        }
    }

    // Each page keeps its own reading order; a link to a block of another page names nothing
    // on this one.
    CreateReadingOrder();
    // The difference is what stood in places the walk does not enter: with 120 String elements
    // below the page and 117 met in text lines, 3 are reported. A String without position counts
    // as read, because ParseTextLine counts it before it looks for a position.
    ReportNotRead(CountStrings(node) - m_StringsRead, "word(s)",
                  "a String in a TextLine, in a TextBlock, in the PrintSpace, a margin or a "
                  "ComposedBlock there");
    // The count belongs to one page; carried over, it would hide unread words of the next.
    m_StringsRead = 0;
    m_Bounds.Report(m_Messages, m_FileName);
    ReportIdCollisions(m_CurrentLayout);
}

void CAltoXmlHandler::SetPageSide(CMsXmlNode* node, const char* attribute)
{
    // A missing attribute leaves the side as it is instead of setting it from a value that was not
    // given.
    if (node->HasAttribute(attribute))
        CXmlHandler::SetPageSide(m_CurrentLayout,
                                 QLatin1String(attribute) == QLatin1String("HEIGHT"),
                                 node->GetIntAttribute(attribute));
}

void CAltoXmlHandler::ParsePrintSpace(CMsXmlNode* node, bool marginSeen)
{
    if (marginSeen) {
        // The sums below are formed in long long, as two large int values could overflow before
        // the bounds are applied.
        const long long x = node->GetIntAttribute("HPOS");
        const long long y = node->GetIntAttribute("VPOS");
        const long long width = node->GetIntAttribute("WIDTH");
        const long long height = node->GetIntAttribute("HEIGHT");
        // The far edge is the last position inside the box: HPOS 100 with WIDTH 50 covers 100 to
        // 149, hence the subtraction of 1.
        if (m_Bounds.IsOutsideX(x) || m_Bounds.IsOutsideY(y) || m_Bounds.IsOutsideX(x + width - 1)
            || m_Bounds.IsOutsideY(y + height - 1))
            m_Bounds.NotePrintSpaceClipped();
        m_CurrentLayout->SetPrintSpace(m_Bounds.Rectangle(x, y, x + width - 1, y + height - 1));
    } else if (m_CurrentLayout->GetWidth() <= 0) {
        // Without a margin before it, the PrintSpace is not stored as a print space. Its size
        // stands in for the page's when the page has no width, and a HEIGHT given here then
        // replaces the page's too.
        SetPageSide(node, "HEIGHT");
        SetPageSide(node, "WIDTH");
    }
    ParseBlocks(node);
}

void CAltoXmlHandler::ParseBlocks(CMsXmlNode* node)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "TextBlock"))
            ParseTextBlock(child);
        else if (Is(child, "Illustration"))
            ParseIllustration(child);
        else if (Is(child, "GraphicalElement"))
            ParseGraphicalElement(child);
        else if (Is(child, "ComposedBlock"))
            ParseComposedBlock(child);
    }
}

void CAltoXmlHandler::ParseComposedBlock(CMsXmlNode* node)
{
    // The composed block makes no region of its own. Its blocks, however deeply nested, go
    // straight to the page, so a link that names the composed block's ID finds no region and is
    // dropped in CreateReadingOrder.
    ParseBlocks(node);
}

CLayoutRegion* CAltoXmlHandler::ParseBlock(CMsXmlNode* node)
{
    const CUniString id = TakeObjectId(node->GetAttribute("ID"));
    // A taken id is replaced by a new one (and told), so that no two objects share an id.
    auto* region = new CLayoutRegion(m_CurrentLayout, false);
    if (!id.isEmpty())
        region->SetId(id, true);
    m_CurrentLayout->AddRegion(region);
    // A renamed duplicate links under its new id, never as the block that kept the old one.
    if (node->HasAttribute("IDNEXT"))
        AddSuccessor(id.isEmpty() ? id : region->GetId(), node->GetAttribute("IDNEXT"));

    std::unique_ptr<CRegionPointList> shape;
    bool clipped = false;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        // When there are several Shape elements the last one counts, even if it yields no outline.
        // ParseShape resets clipped at each call, so the flag always belongs to the shape that is
        // kept.
        if (Is(child, "Shape"))
            shape.reset(ParseShape(child, &clipped));
    }
    // Clipping is noted only for a shape that is really used; ReadRectangle notes its own when the
    // box is taken instead.
    if (shape && clipped)
        m_Bounds.NoteClipped(region);
    region->SetCoords(shape ? shape.release() : ReadRectangle(node, region));
    return region;
}

void CAltoXmlHandler::ParseTextBlock(CMsXmlNode* node)
{
    CLayoutRegion* region = ParseBlock(node);
    region->SetType(CLayoutRegion::TYPE_TEXT, true);
    // The cast relies on SetType having run first, so that the region's info is the one for text.
    // The same order holds for images and separators below.
    auto* info = static_cast<CTextRegionInfo*>(region->GetRegionInfo());
    double rotation = 0.0;
    if (ReadRotation(node, &rotation))
        info->SetOrientation(rotation);
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "TextLine"))
            ParseTextLine(info, child);
    }
    // The adjuster works on this single region and has to wait until all its lines and words are
    // read; a block without lines has nothing for it to work on.
    if (info->GetTextLineCount() > 0) {
        CTextRegionAdjuster adjuster(std::make_unique<CTextRegionAdjuster::RegionVector>(1, region),
                                     m_CurrentLayout, true);
        adjuster.Run();
    }
    // The block's text is put together last, once ParseTextLine has set the texts of the lines.
    info->SetTextUnicode(ImportedText(info));
}

void CAltoXmlHandler::ParseIllustration(CMsXmlNode* node)
{
    CLayoutRegion* region = ParseBlock(node);
    region->SetType(CLayoutRegion::TYPE_IMAGE, true);
    double rotation = 0.0;
    if (ReadRotation(node, &rotation))
        static_cast<CImageRegionInfo*>(region->GetRegionInfo())->SetOrientation(rotation);
}

void CAltoXmlHandler::ParseGraphicalElement(CMsXmlNode* node)
{
    CLayoutRegion* region = ParseBlock(node);
    region->SetType(CLayoutRegion::TYPE_SEPARATOR, true);
    double rotation = 0.0;
    if (ReadRotation(node, &rotation))
        static_cast<CSeparatorRegionInfo*>(region->GetRegionInfo())->SetOrientation(rotation);
}

CRegionPointList* CAltoXmlHandler::ParseShape(CMsXmlNode* node, bool* clipped)
{
    *clipped = false;
    // The first Polygon, Ellipse or Circle decides. If it yields no outline, later ones are not
    // tried and the block falls back to its box.
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "Polygon"))
            return ParsePolygon(child, clipped);
        if (Is(child, "Ellipse"))
            return ParseEllipse(child, clipped);
        if (Is(child, "Circle"))
            return ParseCircle(child, clipped);
    }
    return nullptr;
}

CRegionPointList* CAltoXmlHandler::ParsePolygon(CMsXmlNode* node, bool* clipped)
{
    const CUniString points = node->GetAttribute("POINTS");
    // Points are read in the form "10,10 50,10 50,40", with a comma inside a pair and a blank
    // between pairs. A list that lacks either character gives no outline.
    if (!points.contains(QLatin1Char(' ')) || !points.contains(QLatin1Char(',')))
        return nullptr;
    const QStringList pieces = points.split(QLatin1Char(' '));
    if (pieces.size() < 3)
        return nullptr;
    auto polygon = std::make_unique<CRegionPointList>();
    for (const QString& piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char(','));
        // Two blanks in a row leave an empty piece, and a piece without exactly one comma is no
        // pair; both are passed over and the other points still count.
        if (parts.size() != 2)
            continue;
        const int x = CUniString(parts[0]).ToInt();
        const int y = CUniString(parts[1]).ToInt();
        *clipped = *clipped || m_Bounds.IsOutsideX(x) || m_Bounds.IsOutsideY(y);
        // The point is moved inside the page rather than dropped, so the polygon keeps its number
        // of corners; clipped has recorded that it was moved.
        polygon->AddPoint(m_Bounds.BoundX(x), m_Bounds.BoundY(y));
    }
    // The points are counted again because pieces may have been passed over: three pieces with one
    // bad pair leave two points, which enclose nothing. The polygon is then freed by its
    // unique_ptr.
    return polygon->GetNoPoints() < 3 ? nullptr : polygon.release();
}

CRegionPointList* CAltoXmlHandler::ParseEllipse(CMsXmlNode* node, bool* clipped)
{
    // HPOS and VPOS are taken as the top left corner of the ellipse's box, so the centre lies half
    // a length further on. HPOS 100 with HLENGTH 41 gives a radius of 20, the odd unit being lost
    // in the integer division, and a centre at 120.
    const int rx = node->GetIntAttribute("HLENGTH") / 2;
    const int ry = node->GetIntAttribute("VLENGTH") / 2;
    const double cx = double(node->GetIntAttribute("HPOS")) + rx;
    const double cy = double(node->GetIntAttribute("VPOS")) + ry;
    return CreateEllipsePolygon(cx, cy, rx, ry, clipped);
}

CRegionPointList* CAltoXmlHandler::ParseCircle(CMsXmlNode* node, bool* clipped)
{
    const double radius = node->GetIntAttribute("RADIUS");
    // Unlike the ellipse, a circle has its HPOS and VPOS taken as the centre, with no radius
    // added.
    return CreateEllipsePolygon(node->GetIntAttribute("HPOS"), node->GetIntAttribute("VPOS"),
                                radius, radius, clipped);
}

CRegionPointList* CAltoXmlHandler::CreateEllipsePolygon(double cx, double cy, double rx, double ry,
                                                        bool* clipped) const
{
    auto polygon = std::make_unique<CRegionPointList>();
    long long lastX = -1;
    long long lastY = -1;
    // A step of 0.00873 radians is about half a degree, so 720 samples go once round, the limit
    // being just above two pi.
    for (double t = 0.0; t < 6.2832; t += 0.00873) {
        // Centre plus radius may lie beyond the int range, so the sample is kept in long long
        // until BoundX and BoundY bring it back.
        const auto x = static_cast<long long>(std::trunc(cx + rx * std::cos(t)));
        const auto y = static_cast<long long>(std::trunc(cy + ry * std::sin(t)));
        // Neighbouring samples often fall on the same whole point: around 50,50 with radius 10,
        // the angles 0.00873 and 0.01746 both give 59,50. The repeat is skipped.
        if (x == lastX && y == lastY)
            continue;
        *clipped = *clipped || m_Bounds.IsOutsideX(x) || m_Bounds.IsOutsideY(y);
        polygon->AddPoint(m_Bounds.BoundX(x), m_Bounds.BoundY(y));
        lastX = x;
        lastY = y;
    }
    polygon->SimplifyPolygon();
    polygon->ConvertToIsothetic(false);
    // The count is taken after the simplification, which can leave a very small ellipse with too
    // few points for an outline.
    return polygon->GetNoPoints() < 3 ? nullptr : polygon.release();
}

void CAltoXmlHandler::ParseTextLine(CTextRegionInfo* info, CMsXmlNode* node)
{
    CTextLine* line = info->AddTextLine();
    // The line's own box stays when it has no words to be fitted to.
    if (HasPosition(node))
        line->SetCoords(ReadRectangle(node, line));

    // The text of every String in document order, so that a String without position, which
    // makes no word, keeps its text in the line's.
    std::vector<CUniString> texts;
    bool unplaced = false;
    // The word that a following HYP belongs to. It is null after a String without position, whose
    // hyphen then goes into the line's text alone and not to an earlier word.
    CWord* lastWord = nullptr;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "String")) {
            ++m_StringsRead;
            // A String without CONTENT still adds an empty entry, so that a HYP after it is
            // appended there and not to the text of the String before.
            texts.push_back(child->HasAttribute("CONTENT") ? child->GetAttribute("CONTENT")
                                                           : CUniString());
            if (HasPosition(child)) {
                lastWord = ParseString(line, child);
            } else {
                lastWord = nullptr;
                unplaced = true;
                NoteUnplacedString(child, line);
            }
        } else if (Is(child, "HYP") && !texts.empty()) {
            // A HYP that precedes every String in the line has no text to join and is ignored.
            const CUniString hyphen = HyphenText(child);
            texts.back().Append(hyphen);
            if (lastWord)
                ParseHyphen(line, lastWord, hyphen, node, child);
        }
    }
    // When every String had a position, the line's text is built from the line itself, and the
    // collected texts are not needed.
    if (!unplaced) {
        line->SetTextUnicode(ImportedText(line));
        return;
    }
    // The line is the only place of a String without position: its text stays with the
    // others', those empty or blank passed over.
    QStringList kept;
    for (const CUniString& text : texts) {
        if (!text.trimmed().isEmpty())
            kept << text;
    }
    // The texts "in", "" and "the" become "in the". Trimming serves the test alone; a text that is
    // kept goes in as it was read.
    line->SetTextUnicode(CUniString(kept.join(QLatin1Char(' '))));
}

bool CAltoXmlHandler::HasPosition(CMsXmlNode* node)
{
    // All four values are required, since a missing one would leave a box of unknown size or
    // place. ParseHyphen manages with HPOS and WIDTH, as it takes the height from the word.
    return node->HasAttribute("HPOS") && node->HasAttribute("VPOS") && node->HasAttribute("WIDTH")
           && node->HasAttribute("HEIGHT");
}

void CAltoXmlHandler::NoteUnplacedString(CMsXmlNode* node, CTextLine* line)
{
    // Entries are separated by line breaks, with none before the first, and read like "word" (S12)
    // in the text line l3; the part in brackets is left out when there is no ID.
    if (!m_UnplacedStrings.isEmpty())
        m_UnplacedStrings.Append("\n");
    m_UnplacedStrings.Append("\"");
    m_UnplacedStrings.Append(node->GetAttribute("CONTENT"));
    m_UnplacedStrings.Append("\"");
    if (node->HasAttribute("ID")) {
        m_UnplacedStrings.Append(" (");
        m_UnplacedStrings.Append(node->GetAttribute("ID"));
        m_UnplacedStrings.Append(")");
    }
    m_UnplacedStrings.Append(" in the text line ");
    m_UnplacedStrings.Append(line->GetId());
}

void CAltoXmlHandler::ReportUnplacedStrings()
{
    if (m_UnplacedStrings.isEmpty())
        return;
    CUniString description("Some words have no position on the page and were not taken as words; "
                           "their text is kept in the text of their lines:\n\n");
    description.Append(m_UnplacedStrings);
    description.Append("\n\nDocument:\n");
    description.Append(m_FileName);
    m_Messages->Add(new CMessage(CMessage::ID_WORDS_WITHOUT_POSITION, CMessage::TYPE_WARNING,
                                 "Words without position", description));
    // Emptied once reported, so that another call does not repeat the same words.
    m_UnplacedStrings.Clear();
}

CWord* CAltoXmlHandler::ParseString(CTextLine* line, CMsXmlNode* node)
{
    CWord* word = line->AddWord();
    // The word exists before its box is read, so that a clipped box can be noted against it.
    word->SetCoords(ReadRectangle(node, word));
    if (node->HasAttribute("CONTENT"))
        word->SetTextUnicode(node->GetAttribute("CONTENT"));
    return word;
}

CUniString CAltoXmlHandler::HyphenText(CMsXmlNode* node)
{
    if (!node->HasAttribute("CONTENT"))
        return CUniString("-");
    const int code = node->GetIntAttribute("CONTENT");
    // CONTENT may hold a character code or the hyphen itself. A value below 1 is taken as the
    // second case and the attribute is used as written; 45 gives "-" through its code.
    if (code < 1)
        return node->GetAttribute("CONTENT");
    if (IsHyphenCharacter(static_cast<char16_t>(code & 0xFFFF)))
        return CUniString(QChar(static_cast<char16_t>(code & 0xFFFF)));
    // A code that cannot be saved still stands for a hyphen, so a plain one takes its place: 9, a
    // tab, gives "-".
    return CUniString("-");
}

void CAltoXmlHandler::ParseHyphen(CTextLine* line, CWord* lastWord, const CUniString& hyphen,
                                  CMsXmlNode* lineNode, CMsXmlNode* node)
{
    // The word's text gets the hyphen in either case; what follows changes the outline and nothing
    // else.
    CUniString text = lastWord->GetTextUnicode();
    text.Append(hyphen);
    lastWord->SetTextUnicode(text);

    if (node->HasAttribute("HPOS") && node->HasAttribute("WIDTH")) {
        CRegionPointList* wordOutline = lastWord->GetCoords();
        const long long x = ReadCoordinate(node, "HPOS", lastWord);
        const long long width = ReadCoordinate(node, "WIDTH", lastWord);
        // A HYP needs no vertical position here: its box takes top and bottom from the word's
        // bounding box, so the two stand at the same height when they are merged.
        std::unique_ptr<CRegionPointList> hyphenBox(m_Bounds.Rectangle(
            x, wordOutline->GetBBY1(), x + width, wordOutline->GetBBY2(), lastWord));
        int status = CTextRegionMerger::ERRORCODE_NO_ERROR;
        std::unique_ptr<CRegionPointList> merged = CTextRegionMerger::CalculateOutline(
            CTextRegionMerger::OutlineVector{wordOutline, hyphenBox.get()}, 100, 100, nullptr,
            nullptr, status, nullptr, nullptr);
        // If the merge fails the word keeps its old outline, though its text already ends in the
        // hyphen. wordOutline belongs to the word and must not be used once SetCoords has replaced
        // it.
        if (merged)
            lastWord->SetCoords(merged.release());
        return;
    }

    ++m_HyphensWithoutCoords;
    CWord* last = line->GetWordCount() > 0 ? line->GetWord(line->GetWordCount() - 1) : nullptr;
    CRegionPointList* outline = last ? last->GetCoords() : nullptr;
    // The steps below take the second and third points for the right edge of a plain four-point
    // box, so an outline with another number of points is left as it is.
    if (!outline || outline->GetNoPoints() != 4)
        return;
    // Without a place of its own, the hyphen is assumed to reach the end of the line: HPOS 100
    // with WIDTH 400 ends at 499.
    const long long lineEndRead = static_cast<long long>(lineNode->GetIntAttribute("HPOS"))
                                  + lineNode->GetIntAttribute("WIDTH") - 1;
    // A line without position gives an end below 0, which moves nothing and is no clipping.
    if (lineEndRead >= 0 && m_Bounds.IsOutsideX(lineEndRead))
        m_Bounds.NoteClipped(last);
    const int lineEnd = m_Bounds.BoundX(lineEndRead);
    CRegionPoint* second = outline->GetHeadPoint()->GetNextPoint();
    CRegionPoint* third = second->GetNextPoint();
    // The maximum lets the word grow but not shrink: with a line end of 499, a right edge at 460
    // moves to 499 and one at 510 stays.
    for (CRegionPoint* point : {second, third})
        point->SetXY(std::max(point->GetX(), lineEnd), point->GetY());
    // The points were changed in place, so the outline has to be told that its stored bounding box
    // no longer fits.
    outline->SetBBOutdated();
}

CRegionPointList* CAltoXmlHandler::ReadRectangle(CMsXmlNode* node, const CRegion* object)
{
    const long long x = ReadCoordinate(node, "HPOS", object);
    const long long y = ReadCoordinate(node, "VPOS", object);
    const long long width = ReadCoordinate(node, "WIDTH", object);
    const long long height = ReadCoordinate(node, "HEIGHT", object);
    // The box runs to its last position inside: HPOS 20 with WIDTH 30 gives 20 to 49. The object
    // and the ID go along so that clipping can be noted against them.
    return m_Bounds.Rectangle(x, y, x + width - 1, y + height - 1, object,
                              node->GetAttribute("ID"));
}

long long CAltoXmlHandler::ReadCoordinate(CMsXmlNode* node, const char* attribute,
                                          const CRegion* object)
{
    const long long value = node->GetIntAttribute(attribute);
    // A value out of range is noted but returned unchanged; bringing it inside is left to m_Bounds
    // when the box is made.
    if (CImportBounds::IsOutside(value))
        m_Bounds.NoteClipped(object, node->GetAttribute("ID"));
    return value;
}

void CAltoXmlHandler::AddSuccessor(const CUniString& id, const CUniString& next)
{
    // A chain lists ids in reading order, and m_ChainIndex leads from an id to its chain. If the
    // successor is known, the id goes in just before it: B, C with the new link A to B becomes A,
    // B, C.
    const auto nextEntry = m_ChainIndex.find(next);
    if (nextEntry != m_ChainIndex.end()) {
        Chain* chain = nextEntry->second;
        const auto position = std::find(chain->begin(), chain->end(), next);
        // A link back along an existing one is not made a cycle.
        if (position + 1 != chain->end() && *(position + 1) == id)
            return;
        chain->insert(position, id);
        m_ChainIndex.emplace(id, chain);
        return;
    }
    const auto idEntry = m_ChainIndex.find(id);
    if (idEntry != m_ChainIndex.end()) {
        // Here only the block itself is known, so its successor goes in right behind it: A, B with
        // the new link B to C becomes A, B, C.
        Chain* chain = idEntry->second;
        const auto position = std::find(chain->begin(), chain->end(), id);
        chain->insert(position + 1, next);
        m_ChainIndex.emplace(next, chain);
        return;
    }
    // The index holds plain pointers to the chains. Each chain is allocated by itself, so these
    // stay valid when m_Chains grows and moves its elements.
    m_Chains.push_back(std::make_unique<Chain>(Chain{id, next}));
    m_ChainIndex.emplace(id, m_Chains.back().get());
    m_ChainIndex.emplace(next, m_Chains.back().get());
}

void CAltoXmlHandler::CreateReadingOrder()
{
    // Only ids of regions on this page are referenced: the saved reading order names nothing
    // that the page lacks.
    std::vector<Chain> chains;
    for (const auto& chain : m_Chains) {
        Chain present;
        // A block without a usable ID left an empty id in its chain, which is dropped here with
        // the ids unknown to the page. The rest keep their order: A, X, C without a region X
        // becomes A, C.
        for (const CUniString& id : *chain) {
            if (!id.isEmpty() && m_CurrentLayout->GetRegionById(id))
                present.push_back(id);
        }
        if (!present.empty())
            chains.push_back(std::move(present));
    }
    // The index points into the chains, so both are emptied together, and before the early return,
    // so that the next page starts with none. The ids still needed have been copied.
    m_Chains.clear();
    m_ChainIndex.clear();
    if (chains.empty())
        return;

    CReadingOrderGroup* root = m_CurrentLayout->GetReadingOrder()->GetRoot();
    const auto addReferences = [](CReadingOrderGroup* group, const Chain& chain) {
        for (const CUniString& id : chain) {
            auto* reference = new CReadingOrderRegionRef(group, id);
            // The group owns the reference only if it accepts it; one that is refused has to be
            // freed here.
            if (!group->AddElement(reference))
                delete reference;
        }
    };
    if (chains.size() == 1) {
        // A single chain gives the whole order, so the references go straight into the root, which
        // is marked as sorted.
        root->SetSorted(true);
        addReferences(root, chains.front());
        return;
    }
    // The links give an order within a chain but none between chains, so the root is unsorted and
    // holds one group per chain.
    root->SetSorted(false);
    for (const Chain& chain : chains) {
        auto* group = new CReadingOrderGroup(root, m_CurrentLayout->GetIdRegister(), nullptr);
        // A refused group is freed and its chain left out, while the remaining chains are still
        // added.
        if (!root->AddElement(group)) {
            delete group;
            continue;
        }
        addReferences(group, chain);
    }
}

} // namespace Ostrel
