#include "layoutfiles/HocrXmlHandler.h"

#include "foundation/MsXmlNode.h"
#include "geometry/ImageLimits.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/ImportedText.h"
#include "layoutfiles/Message.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>

namespace Ostrel {

namespace {

// The classes under which engines write text lines: plain lines, and the lines of headings,
// floating text and captions, which hold words like any other line.
constexpr std::array<const char*, 4> LINE_CLASSES = {"ocr_line", "ocr_header", "ocr_textfloat",
                                                     "ocr_caption"};

bool HasClass(CMsXmlNode* node, const char* element, const char* className)
{
    return node->GetName() == QLatin1String(element)
           && node->GetAttribute("class") == QLatin1String(className);
}

bool IsLine(CMsXmlNode* node)
{
    return std::any_of(LINE_CLASSES.begin(), LINE_CLASSES.end(),
                       [node](const char* className) { return HasClass(node, "span", className); });
}

// The words below the node, wherever they stand.
int CountWords(CMsXmlNode* node)
{
    int count = 0;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        count += HasClass(child, "span", "ocrx_word") ? 1 : CountWords(child);
    return count;
}

// What an element is to the walk for text that is not read: a word of either class, a line,
// or anything else.
enum class Kind { Word, OldWord, Line, Other };

Kind KindOf(xmlNodePtr element)
{
    CMsXmlNode node(element, element->doc);
    if (HasClass(&node, "span", "ocrx_word"))
        return Kind::Word;
    if (HasClass(&node, "span", "ocr_word"))
        return Kind::OldWord;
    return IsLine(&node) ? Kind::Line : Kind::Other;
}

bool IsBlankNode(xmlNodePtr text)
{
    return !text->content || xmlIsBlankNode(text);
}

bool IsTextNode(xmlNodePtr node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// Whether the element holds text outside the words and lines inside it.
bool HoldsLooseText(xmlNodePtr element)
{
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (IsTextNode(child) && !IsBlankNode(child))
            return true;
        if (child->type == XML_ELEMENT_NODE && KindOf(child) == Kind::Other
            && HoldsLooseText(child))
            return true;
    }
    return false;
}

bool HoldsText(xmlNodePtr element)
{
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if ((IsTextNode(child) && !IsBlankNode(child))
            || (child->type == XML_ELEMENT_NODE && HoldsText(child)))
            return true;
    }
    return false;
}

// What a page holds that is not read although it holds text, each counted once. Words of class
// ocrx_word are counted apart, whether they hold text or not (CountWords).
struct TextNotRead
{
    int oldWords = 0;
    // Lines outside a paragraph in an area.
    int lines = 0;
    // Lines read whose text stands outside their words.
    int lineTexts = 0;
    // Texts outside any line.
    int others = 0;
};

void CountUnitsBelow(xmlNodePtr element, TextNotRead& counts);

// A word or line that is not read, nor anything in it.
void CountSkipped(xmlNodePtr element, TextNotRead& counts)
{
    switch (KindOf(element)) {
    case Kind::OldWord:
        counts.oldWords += HoldsText(element) ? 1 : 0;
        break;
    case Kind::Line:
        counts.lines += HoldsLooseText(element) ? 1 : 0;
        CountUnitsBelow(element, counts);
        break;
    case Kind::Word:
    case Kind::Other:
        break;
    }
}

void CountUnitsBelow(xmlNodePtr element, TextNotRead& counts)
{
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (KindOf(child) == Kind::Other)
            CountUnitsBelow(child, counts);
        else
            CountSkipped(child, counts);
    }
}

// The levels of what is read: a page holds areas, an area paragraphs, a paragraph lines and a
// line words.
enum class Level { Page, Area, Paragraph, Line };

bool IsReadAt(Level level, xmlNodePtr element)
{
    CMsXmlNode node(element, element->doc);
    switch (level) {
    case Level::Page:
        return HasClass(&node, "div", "ocr_carea");
    case Level::Area:
        return HasClass(&node, "p", "ocr_par");
    case Level::Paragraph:
        return IsLine(&node);
    case Level::Line:
        return HasClass(&node, "span", "ocrx_word");
    }
    return false;
}

// element: read at level.
void CountNotRead(xmlNodePtr element, Level level, TextNotRead& counts)
{
    if (level == Level::Line) {
        counts.lineTexts += HoldsLooseText(element) ? 1 : 0;
        for (xmlNodePtr child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE || IsReadAt(level, child))
                continue;
            // The text of other elements in the line is the line's own, counted above.
            if (KindOf(child) == Kind::Other)
                CountUnitsBelow(child, counts);
            else
                CountSkipped(child, counts);
        }
        return;
    }
    // Text and other elements in a row ("Fig. <em>3</em>") are one text.
    bool inText = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (IsTextNode(child) || child->type != XML_ELEMENT_NODE) {
            if (IsTextNode(child) && !IsBlankNode(child) && !inText) {
                ++counts.others;
                inText = true;
            }
        } else if (IsReadAt(level, child)) {
            inText = false;
            CountNotRead(child, static_cast<Level>(static_cast<int>(level) + 1), counts);
        } else if (KindOf(child) == Kind::Other) {
            if (HoldsLooseText(child) && !inText) {
                ++counts.others;
                inText = true;
            }
            CountUnitsBelow(child, counts);
        } else {
            inText = false;
            CountSkipped(child, counts);
        }
    }
}

int CountWords(CDocumentLayout* layout)
{
    int count = 0;
    for (int r = 0; r < layout->GetRegionCount(); ++r) {
        auto* info = dynamic_cast<CTextRegionInfo*>(layout->GetRegion(r)->GetRegionInfo());
        for (int l = 0; info && l < info->GetTextLineCount(); ++l)
            count += info->GetTextLine(l)->GetWordCount();
    }
    return count;
}

// The properties of a title, each trimmed of blanks. They are separated by ';', except inside a
// quoted text such as an image path; a quote left open splits the title at every ';'.
QStringList SplitProperties(const QString& title)
{
    QStringList properties;
    QString property;
    bool quoted = false;
    for (const QChar c : title) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            properties.append(property.trimmed());
            property.clear();
        } else {
            property.append(c);
        }
    }
    properties.append(property.trimmed());
    if (quoted) {
        properties = title.split(QLatin1Char(';'));
        for (QString& open : properties)
            open = open.trimmed();
    }
    return properties;
}

// The property's name followed by its values, split at blanks.
QStringList PropertyParts(const QString& property)
{
    return property.simplified().split(QLatin1Char(' '));
}

QString PropertyName(const QString& property)
{
    return PropertyParts(property).first();
}

// The file name of an image property: the text after the last path separator, else the text
// after a quote that follows a blank, with a closing quote removed; empty when neither is there.
CUniString ImageName(const QString& property)
{
    int start =
        std::max(property.lastIndexOf(QLatin1Char('\\')), property.lastIndexOf(QLatin1Char('/')));
    if (start >= 0) {
        ++start;
    } else {
        start = property.indexOf(QLatin1String(" \""));
        if (start < 0)
            return {};
        start += 2;
    }
    QString name = property.mid(start);
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    return name;
}

// All text inside the element, that of nested formatting elements included, in document order,
// with its white space as a browser shows it: each run of blanks, tabs and line breaks one blank,
// none at the ends, so that an indented file gives the same words. A no-break space stays.
CUniString TextOf(CMsXmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node->GetNodeObject());
    const QString raw =
        content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    QString text;
    bool blank = false;
    for (const QChar c : raw) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
            blank = !text.isEmpty();
            continue;
        }
        if (blank)
            text.append(QLatin1Char(' '));
        blank = false;
        text.append(c);
    }
    return text;
}

} // namespace

CHocrXmlHandler::CHocrXmlHandler(CUniString fileName, CMessages* messages)
    : CXmlHandler(std::move(fileName), messages)
{
}

CHocrXmlHandler::~CHocrXmlHandler() = default;

bool CHocrXmlHandler::ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts)
{
    m_Comments.Clear();
    ParseHtml(root, layouts);
    ReportInvalidIds();

    ReportReadOnlyFormat("HOCR");
    return true;
}

void CHocrXmlHandler::ParseHtml(CMsXmlNode* node, std::vector<CDocumentLayout*>* layouts)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetName() == QLatin1String("head"))
            ParseHead(child);
        else if (child->GetName() == QLatin1String("body"))
            ParseBody(child, layouts);
    }
}

void CHocrXmlHandler::ParseHead(CMsXmlNode* node)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetName() != QLatin1String("meta") || !child->HasAttribute("name"))
            continue;
        CUniString line = child->GetAttribute("name");
        if (child->HasAttribute("content")) {
            line.Append(": ");
            line.Append(child->GetAttribute("content"));
        }
        AddComment(line);
    }
}

void CHocrXmlHandler::ParseBody(CMsXmlNode* node, std::vector<CDocumentLayout*>* layouts)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!HasClass(child, "div", "ocr_page"))
            continue;
        m_CurrentLayout = new CDocumentLayout();
        layouts->push_back(m_CurrentLayout);
        m_Bounds.SetPage(m_CurrentLayout);
        ParseOcrPage(child);
    }
}

void CHocrXmlHandler::ParseOcrPage(CMsXmlNode* node)
{
    if (const CUniString id = TakeId(node->GetAttribute("id")); !id.isEmpty())
        m_CurrentLayout->SetGtsId(id);

    if (node->HasAttribute("title")) {
        for (const QString& property : SplitProperties(node->GetAttribute("title"))) {
            const QString name = PropertyName(property);
            if (name == QLatin1String("image")) {
                CUniString imageName = ImageName(property);
                if (!imageName.isEmpty())
                    m_CurrentLayout->SetImageFileNameCol(imageName.ToC_Str());
            } else if (name == QLatin1String("bbox")) {
                const QStringList parts = PropertyParts(property);
                if (parts.size() != 5)
                    continue;
                const int width = CUniString(parts[3]).ToInt();
                const int height = CUniString(parts[4]).ToInt();
                // The page size decides the size of every image made for the page later on.
                if (IsImageSizeSane(width, height)) {
                    m_CurrentLayout->SetWidth(width);
                    m_CurrentLayout->SetHeight(height);
                } else {
                    CUniString description("The page size ");
                    description.Append(width);
                    description.Append(" x ");
                    description.Append(height);
                    description.Append(" is not the size of a page image and was not taken."
                                       "\n\nDocument:\n");
                    description.Append(m_FileName);
                    m_Messages->Add(new CMessage(CMessage::ID_PAGE_SIZE_OUT_OF_BOUNDS,
                                                 CMessage::TYPE_WARNING, "Page size out of bounds",
                                                 description));
                }
            }
        }
    }
    if (!m_Comments.isEmpty())
        m_CurrentLayout->SetComments(m_Comments);

    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (HasClass(child, "div", "ocr_carea"))
            ParseOcrCarea(child);
    }
    ReportTextNotRead(node);
    ReportPage();
}

void CHocrXmlHandler::ReportTextNotRead(CMsXmlNode* page)
{
    static const char STRUCTURE[] = "a word of class ocrx_word in a line, in a paragraph of class "
                                    "ocr_par, in an area of class ocr_carea";
    ReportNotRead(CountWords(page) - CountWords(m_CurrentLayout), "word(s)", STRUCTURE);
    TextNotRead counts;
    CountNotRead(page->GetNodeObject(), Level::Page, counts);
    ReportNotRead(counts.oldWords, "word(s) of class ocr_word", STRUCTURE);
    ReportNotRead(counts.lines, "line(s)", STRUCTURE);
    ReportNotRead(counts.lineTexts, "text(s) directly in a line", STRUCTURE);
    ReportNotRead(counts.others, "text(s) outside lines", STRUCTURE);
}

void CHocrXmlHandler::ParseOcrCarea(CMsXmlNode* node)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (HasClass(child, "p", "ocr_par"))
            ParseOcrPar(child);
    }
}

void CHocrXmlHandler::ParseOcrPar(CMsXmlNode* node)
{
    // A taken id is replaced by a new one (and told), so that no two objects share an id.
    auto* region = new CLayoutRegion(m_CurrentLayout, false);
    if (const CUniString id = TakeObjectId(node->GetAttribute("id")); !id.isEmpty())
        region->SetId(id, true);
    m_CurrentLayout->AddRegion(region);
    region->SetType(CLayoutRegion::TYPE_TEXT, true);

    SetBox(region, node);
    auto* info = static_cast<CTextRegionInfo*>(region->GetRegionInfo());
    std::vector<CRegion*> lines;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (IsLine(child))
            lines.push_back(ParseOcrLine(info, child));
    }
    SetEnclosingBox(region, lines);
    info->SetTextUnicode(ImportedText(info));
}

CTextLine* CHocrXmlHandler::ParseOcrLine(CTextRegionInfo* info, CMsXmlNode* node)
{
    CTextLine* line = info->AddTextLine();
    if (const CUniString id = TakeObjectId(node->GetAttribute("id")); !id.isEmpty())
        line->SetId(id, true);
    SetBox(line, node);
    std::vector<CRegion*> words;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (HasClass(child, "span", "ocrx_word"))
            words.push_back(ParseOcrxWord(line, child));
    }
    SetEnclosingBox(line, words);
    line->SetTextUnicode(ImportedText(line));
    return line;
}

CWord* CHocrXmlHandler::ParseOcrxWord(CTextLine* line, CMsXmlNode* node)
{
    CWord* word = line->AddWord();
    if (const CUniString id = TakeObjectId(node->GetAttribute("id")); !id.isEmpty())
        word->SetId(id, true);
    SetBox(word, node);
    word->SetTextUnicode(TextOf(node));
    return word;
}

void CHocrXmlHandler::SetBox(CRegion* object, CMsXmlNode* node)
{
    if (!node->HasAttribute("title"))
        return;
    std::unique_ptr<CRegionPointList> box = ParseBoundingBox(node->GetAttribute("title"), object);
    if (box)
        object->SetCoords(box.release());
}

void CHocrXmlHandler::SetEnclosingBox(CRegion* object, const std::vector<CRegion*>& children)
{
    if (CImportBounds::HasOutline(object))
        return;
    int x1 = INT_MAX;
    int y1 = INT_MAX;
    int x2 = INT_MIN;
    int y2 = INT_MIN;
    for (const CRegion* child : children) {
        if (!CImportBounds::HasOutline(child))
            continue;
        const CRegionPointList* outline = child->GetCoords();
        x1 = std::min(x1, outline->GetBBX1());
        y1 = std::min(y1, outline->GetBBY1());
        x2 = std::max(x2, outline->GetBBX2());
        y2 = std::max(y2, outline->GetBBY2());
    }
    if (x1 <= x2)
        object->SetCoords(m_Bounds.Rectangle(x1, y1, x2, y2));
}

std::unique_ptr<CRegionPointList> CHocrXmlHandler::ParseBoundingBox(const CUniString& title,
                                                                    const CRegion* object)
{
    for (const QString& property : SplitProperties(title)) {
        if (PropertyName(property) != QLatin1String("bbox"))
            continue;
        const QStringList parts = PropertyParts(property);
        if (parts.size() != 5)
            return nullptr;

        // A coordinate may lie on the page's far edge (where the page's own box ends); one
        // beyond it, or below 0, is clipped and told. Without a page size the largest page
        // image bounds the page.
        const bool sized = m_CurrentLayout->GetWidth() > 0 && m_CurrentLayout->GetHeight() > 0;
        const int largest = static_cast<int>(MAX_IMAGE_SIDE);
        const int limits[2] = {sized ? m_CurrentLayout->GetWidth() : largest,
                               sized ? m_CurrentLayout->GetHeight() : largest};
        int values[4];
        bool clipped = false;
        for (int i = 0; i < 4; ++i) {
            const int value = CUniString(parts[i + 1]).ToInt();
            const int limit = limits[i % 2];
            clipped = clipped || value < 0 || value > limit;
            values[i] = std::clamp(value, 0, limit - 1);
        }
        if (clipped)
            m_Bounds.NoteClipped(object);
        auto box = std::make_unique<CRegionPointList>();
        box->AddPoint(values[0], values[1]);
        box->AddPoint(values[2], values[1]);
        box->AddPoint(values[2], values[3]);
        box->AddPoint(values[0], values[3]);
        return box;
    }
    return nullptr;
}

void CHocrXmlHandler::ReportPage()
{
    m_Bounds.Report(m_Messages, m_FileName);
    ReportIdCollisions(m_CurrentLayout);
}

} // namespace Ostrel
