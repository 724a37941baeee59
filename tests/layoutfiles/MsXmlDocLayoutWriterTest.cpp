// The PAGE XML writer: what it writes for every kind of object, what it leaves out and tells,
// what it refuses, and that every file it writes passes both xmllint and our own validator
// against the 2013-07-15 schema.

#include "foundation/Exceptions.h"
#include "foundation/MsXmlReader.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/Validator.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionInfo.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "layoutfiles/XmlTrees.h"
#include "support/CommaLocale.h"
#include "support/DiagnosticsCapture.h"
#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;
using TestSupport::CommaLocale;
using TestSupport::TimeZone;
using XmlTrees::Attribute;
using XmlTrees::DocPtr;

namespace {

// The schema given to xmllint. The fixture's own validator comes from the same program folder, so
// that both judge by what is installed there.
const char* const kSchema = OSTREL_PROGRAM_DIR "/schema/2013-07-15/pagecontent.xsd";

// Keeps the points as given, including repeated ones, which the tests on outlines with too few
// points rely on. The callers pass the result on to a layout object and do not delete it.
CRegionPointList* Outline(std::initializer_list<std::pair<int, int>> points)
{
    auto* outline = new CRegionPointList();
    for (const auto& [x, y] : points)
        outline->AddPoint(x, y);
    return outline;
}

// Starts at x1,y1 and goes along the side with y1 first: Box(0, 0, 100, 5) is written as "0,0
// 100,0 100,5 0,5". Tests that compare outlines depend on this order.
CRegionPointList* Box(int x1, int y1, int x2, int y2)
{
    return Outline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

// Adds the region to the end of the layout, so that the order of the calls is the order of the
// regions in the file and of their indices.
CLayoutRegion* AddRegion(CDocumentLayout& layout, int type, CRegionPointList* outline)
{
    auto* region = new CLayoutRegion(&layout, false);
    // When SetType refuses a type, the type is set directly, so that such a region gets into the
    // layout too.
    if (!region->SetType(type, true))
        region->SetRegionType(type);
    region->SetCoords(outline);
    layout.AddRegion(region);
    return region;
}

// Null for a region that holds no text. The callers use the result without a check, so they must
// pass a text region.
CTextRegionInfo* TextInfo(CLayoutRegion* region)
{
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

// xmllint's complaint about the file, or empty when the file is valid.
std::string XmllintErrors(const QString& file)
{
    QProcess xmllint;
    // With --noout the program prints nothing but its complaints, and --nonet keeps it from
    // fetching anything, so the result depends on local files alone.
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                   QString::fromUtf8(kSchema), file});
    // A program that is not installed or takes longer than a minute counts as a complaint, so that
    // the tests fail instead of passing unchecked.
    if (!xmllint.waitForFinished(60000))
        return "xmllint did not run: " + xmllint.errorString().toStdString();
    // Both conditions are needed: after a crash the exit code tells nothing.
    if (xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0)
        return std::string();
    return "xmllint: " + QString::fromUtf8(xmllint.readAllStandardError()).toStdString();
}

// Tells whether the attribute is there at all, also when its value is empty. A comparison of the
// value alone could not tell these two apart.
bool HasAttribute(xmlNodePtr node, const char* name)
{
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// The local name without a prefix. The node must not be null.
std::string Name(xmlNodePtr node)
{
    return reinterpret_cast<const char*>(node->name);
}

// Takes in the text of all elements below the node. The library gives a copy that has to be freed
// here; for a null node it gives null, which becomes an empty string.
std::string Text(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// The elements the XPath expression selects, with "p" the 2013-07-15 namespace.
std::vector<xmlNodePtr> Select(xmlDocPtr document, const char* path)
{
    // The nodes belong to the document and are valid as long as it lives; a test must keep its
    // DocPtr while it uses them.
    std::vector<xmlNodePtr> nodes;
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    const QByteArray nameSpace =
        CPageXmlValidatorProvider::GetPageNamespace(CUniString("2013-07-15")).toUtf8();
    // XPath takes a name without a prefix as one in no namespace, so the paths need a prefix even
    // though the file may use none.
    xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar*>("p"),
                       reinterpret_cast<const xmlChar*>(nameSpace.constData()));
    xmlXPathObjectPtr result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context);
    // An expression that cannot be evaluated gives null and so an empty list, the same as one that
    // selects nothing.
    if (result && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    // Frees the result and its list, but not the nodes in it, which are part of the document.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

xmlNodePtr One(xmlDocPtr document, const char* path)
{
    const std::vector<xmlNodePtr> nodes = Select(document, path);
    // Records a failure but lets the test go on, so the caller gets null when nothing was found
    // and the first node when there were several.
    EXPECT_EQ(nodes.size(), 1u) << path;
    return nodes.empty() ? nullptr : nodes.front();
}

// Keeps the order, so that comparing with a list checks the sequence of elements as well as their
// names; the schema fixes that sequence.
std::vector<std::string> Names(const std::vector<xmlNodePtr>& nodes)
{
    std::vector<std::string> names;
    for (xmlNodePtr node : nodes)
        names.push_back(Name(node));
    return names;
}

// A file that cannot be opened gives an empty string, which the checks for "previous content" then
// report.
std::string ReadFile(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
}

// Gives each test a folder of its own and the validator for the latest version. Most tests fill a
// layout and pass it to WriteAndCheck; those that expect a refusal call the writer themselves, as
// WriteAndCheck counts a failed save as an error.
class MsXmlDocLayoutWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        // The validator comes from m_Provider and is not deleted here; the provider is a member
        // too, so it is there for the whole test.
        m_Validator = m_Provider.GetLatestValidator();
        ASSERT_NE(m_Validator, nullptr);
    }

    QString PathOf(const char* name) const { return m_Folder.filePath(QString::fromUtf8(name)); }

    // Writes with validation, expects success, checks the file with xmllint and with our own
    // validator, and returns it parsed.
    DocPtr WriteAndCheck(CDocumentLayout& layout, const char* name)
    {
        const QString file = PathOf(name);
        CMsXmlDocLayoutWriter writer(m_Validator);
        bool saved = false;
        // A document that breaks the schema makes the writer throw. It is caught here so that the
        // failure shows the validator's message, and the checks below still run on whatever file
        // there is.
        try {
            saved = writer.WriteDocLayout(&layout, file.toUtf8().constData(), true);
        } catch (const CXmlParseException& e) {
            ADD_FAILURE() << e.GetMsg().toStdString() << ": " << writer.GetErrorMsg().toStdString();
        }
        // Copied out, as the writer ends with this call. The list is replaced with each write, and
        // tests that call the writer directly do not fill it.
        m_Omissions = writer.GetOmissions();
        EXPECT_TRUE(saved) << writer.GetErrorMsg().toStdString();
        EXPECT_EQ(XmllintErrors(file), "");
        CMsXmlReader reader{CUniString(file)};
        xmlDocPtr read = reader.GetXmlDoc(false);
        EXPECT_NE(read, nullptr) << reader.GetParseError().toStdString();
        if (read) {
            // The validator gives 0 for a valid document. The file is read back through the
            // program's own reader first, so that this also shows that what was written can be
            // opened again.
            EXPECT_EQ(m_Validator->validate(read), 0) << m_Validator->GetErrorMsg().toStdString();
        }
        // The library's entity loader refuses file loads, so the test parses from memory.
        const std::string content = ReadFile(file);
        // Null when the file is empty or broken, so the tests check the result before they use it.
        // DocPtr frees the tree.
        return DocPtr(xmlReadMemory(content.data(), static_cast<int>(content.size()), nullptr,
                                    nullptr, XML_PARSE_NONET));
    }

    QTemporaryDir m_Folder;
    CPageXmlValidatorProvider m_Provider{CUniString(OSTREL_PROGRAM_DIR)};
    CValidator* m_Validator = nullptr;
    // What the last WriteAndCheck reported as left out, in the order in which the writer told it.
    std::vector<CUniString> m_Omissions;
};

// A layout with every kind of object the format holds.
void FillCompleteLayout(CDocumentLayout& layout, std::vector<CUniString>& regionIds)
{
    layout.SetGtsId(CUniString("pc-0001"));
    layout.SetCreator(CUniString("Ostrel test"));
    layout.SetComments(CUniString("Every kind of object"));
    // 1394011800 seconds since 1970 is 2014-03-05 09:30:00 UTC, the value that the test of the
    // metadata expects.
    layout.SetCreated(1394011800);
    layout.SetWidth(2000);
    layout.SetHeight(3000);
    layout.SetPageType(CUniString("content"));
    layout.SetCustomField(CUniString("scan batch 7"));
    layout.SetImageFileNameCol("images/page 1.png");
    layout.GetAlternativeImages()->push_back(
        new CStringParameter("binarised", "Otsu threshold", CUniString("b.tif")));
    // Has an empty comment on purpose: the attribute is still expected in the file.
    layout.GetAlternativeImages()->push_back(
        new CStringParameter("plain", "", CUniString("p.tif")));
    layout.SetBorder(Box(0, 0, 1999, 2999));
    layout.SetPrintSpace(Box(100, 100, 1900, 2900));

    CLayoutRegion* text = AddRegion(layout, CLayoutRegion::TYPE_TEXT, Box(100, 100, 900, 500));
    text->SetCustomField(CUniString("structure {type:heading;}"));
    text->SetComments(CUniString("checked"));
    CTextRegionInfo* info = TextInfo(text);
    info->SetOrientation(1.5);
    info->SetReadingOrientation(90.0);
    info->SetReadingDirection(CUniString("left-to-right"));
    info->SetLeading(12);
    info->SetTextType(CUniString("heading"));
    info->SetIndented(true);
    info->SetAlign(CUniString("centre"));
    info->SetPrimaryLanguage(CUniString("German"));
    info->SetSecondaryLanguage(CUniString("English"));
    info->SetPrimaryScript(CUniString("Latn - Latin"));
    info->SetSecondaryScript(CUniString("Grek - Greek"));
    info->SetProductionType(CUniString("printed"));
    // Holds an umlaut, a character outside the 16-bit range, a tab and a CR LF, which all have to
    // pass through the file; just the line break is expected to change.
    info->SetTextUnicode(CUniString(u"Überschrift 🙂\tund\r\nmehr"));
    info->SetTextConfidence(0.75);
    info->SetFontFamily(CUniString("Garamond"));
    info->SetSerif(true);
    // A flag set to false differs from one that was not set: false is written, an unset one is
    // not. The same goes for bold and small capitals below, with italic left unset for comparison.
    info->SetMonospace(false);
    info->SetFontSize(14.5);
    // The kerning is 2 for the region, 1 for the line and 3 for the word, so that a value written
    // at the wrong level shows. The glyph gets none.
    info->SetKerning(2);
    info->SetTextColour(CUniString("black"));
    info->SetBgColour(CUniString("white"));
    info->SetReverseVideo(false);
    info->GetFontStyle()->m_Bold.SetValue(true);
    info->GetFontStyle()->m_SmallCaps.SetValue(false);

    CTextLine* line = info->AddTextLine();
    line->SetCoords(Box(100, 100, 900, 200));
    // The middle point lies 2 pixels off the straight line between the ends, and all three points
    // are expected in the file.
    line->SetBaseline(Outline({{100, 180}, {500, 182}, {900, 180}}));
    line->SetPrimaryLanguage(CUniString("German"));
    line->SetProductionType(CUniString("typewritten"));
    line->SetCustomField(CUniString("line custom"));
    line->SetTextPlain(CUniString("Ueberschrift"));
    line->SetFontSize(14.0);
    line->SetKerning(1);
    line->GetFontStyle()->m_Italic.SetValue(true);
    CWord* word = line->AddWord();
    word->SetCoords(Box(100, 100, 400, 200));
    word->SetLanguage(CUniString("German"));
    word->SetProductionType(CUniString("printed"));
    word->SetComments(CUniString("word remark"));
    word->SetTextUnicode(CUniString("Über"));
    word->SetKerning(3);
    word->GetFontStyle()->m_Underlined.SetValue(true);
    CGlyph* glyph = word->AddGlyph();
    glyph->SetCoords(Box(100, 100, 150, 200));
    glyph->SetLigature(false);
    glyph->SetSymbol(true);
    glyph->SetProductionType(CUniString("printed"));
    glyph->SetTextUnicode(CUniString("Ü"));
    glyph->SetTextConfidence(1.0);
    glyph->SetFontSize(14.0);
    glyph->GetFontStyle()->m_Superscript.SetValue(true);

    CTextLine* second = info->AddTextLine();
    second->SetCoords(Box(100, 300, 900, 400));
    // A single point makes no line. The writer is expected to stretch it over the width of the
    // outline, from 100 to 900 at the height 380.
    second->SetBaseline(Outline({{500, 380}}));
    // This line gets no Unicode text at all, as the file must have a "Unicode" element even then.
    second->SetTextPlain(CUniString("plain only"));

    CLayoutRegion* nested = new CLayoutRegion(&layout, false);
    nested->SetType(CLayoutRegion::TYPE_IMAGE, true);
    nested->SetCoords(Box(700, 400, 880, 480));
    // Goes into the text region and not into the layout, so it has no index among the layout's
    // regions and its id is not collected below.
    text->AddRegion(nested);

    // The casts here rely on each region having been given the info class of its type. A wrong
    // type would give null and crash the test at the next line.
    auto* image = dynamic_cast<CImageRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_IMAGE, Box(1000, 100, 1900, 500))->GetRegionInfo());
    image->SetColourDepth(CUniString("colour"));
    image->SetOrientation(-2.25);
    image->SetEmbeddedText(true);
    image->SetBgColour(CUniString("grey"));
    auto* graphic = dynamic_cast<CGraphicRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_GRAPHIC, Box(100, 600, 400, 900))->GetRegionInfo());
    graphic->SetType(CUniString("logo"));
    graphic->SetEmbeddedText(false);
    // A zero angle is a value like any other and must be written, unlike the angle that the music
    // region below does not set.
    graphic->SetOrientation(0.0);
    graphic->SetNumberOfColours(16);
    auto* lineDrawing = dynamic_cast<CLineDrawingRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_LINEART, Box(500, 600, 800, 900))->GetRegionInfo());
    lineDrawing->SetEmbeddedText(true);
    lineDrawing->SetOrientation(3.0);
    lineDrawing->SetPenColour(CUniString("blue"));
    lineDrawing->SetBgColour(CUniString("yellow"));
    auto* chart = dynamic_cast<CChartRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_CHART, Box(900, 600, 1200, 900))->GetRegionInfo());
    chart->SetEmbeddedText(true);
    chart->SetOrientation(0.5);
    chart->SetNumberOfColours(4);
    chart->SetType(CUniString("pie"));
    chart->SetBgColour(CUniString("white"));
    auto* separator = dynamic_cast<CSeparatorRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_SEPARATOR, Box(100, 950, 1900, 960))
            ->GetRegionInfo());
    separator->SetOrientation(0.1);
    separator->SetColour(CUniString("red"));
    auto* table = dynamic_cast<CTableRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_TABLE, Box(100, 1000, 1900, 1500))->GetRegionInfo());
    table->SetRows(3);
    table->SetColumns(4);
    table->SetLineColour(CUniString("black"));
    table->SetOrientation(0.0);
    table->SetLineSeparators(true);
    table->SetBgColour(CUniString("white"));
    table->SetEmbeddedText(true);
    auto* maths = dynamic_cast<CMathsRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_MATHS, Box(100, 1600, 400, 1700))->GetRegionInfo());
    maths->SetBgColour(CUniString("white"));
    maths->SetOrientation(1.0);
    AddRegion(layout, CLayoutRegion::TYPE_NOISE, Box(500, 1600, 520, 1620));
    auto* chem = dynamic_cast<CChemRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_CHEM, Box(600, 1600, 800, 1700))->GetRegionInfo());
    chem->SetOrientation(2.0);
    auto* music = dynamic_cast<CMusicRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_MUSIC, Box(900, 1600, 1100, 1700))->GetRegionInfo());
    // Sets no orientation, so that a test can check that the attribute is then absent.
    music->SetBgColour(CUniString("green"));
    auto* advert = dynamic_cast<CAdvertRegionInfo*>(
        AddRegion(layout, CLayoutRegion::TYPE_ADVERT, Box(1200, 1600, 1400, 1700))
            ->GetRegionInfo());
    advert->SetBgColour(CUniString("black"));
    advert->SetOrientation(-1.0);
    AddRegion(layout, CLayoutRegion::TYPE_UNKNOWN, Box(100, 1800, 300, 1900));
    // The format has no element for this type: it is expected as a second UnknownRegion.
    AddRegion(layout, CLayoutRegion::DEPRECATED_TYPE_FRAME, Box(400, 1800, 600, 1900));

    // The layout's temporary holders: an empty temporary text region is not written; one that
    // holds an ordinary line is; inside it an empty temporary line and a temporary word without
    // glyphs are not written.
    const CUniString tempSuffix(CRegion::TEMP_ID_SUFFIX);
    // The suffix in the id marks an object as temporary. This region becomes number 14 in the
    // layout, so the ids collected below count it although the file does not hold it.
    auto* emptyTemp = new CLayoutRegion(&layout, CUniString("tr") + tempSuffix, false);
    emptyTemp->SetCoords(Box(0, 0, 10, 10));
    layout.AddRegion(emptyTemp);
    auto* usedTemp = new CLayoutRegion(&layout, CUniString("tu") + tempSuffix, false);
    usedTemp->SetCoords(Box(1500, 1800, 1900, 1900));
    layout.AddRegion(usedTemp);
    CTextLine* orphan = TextInfo(usedTemp)->AddTextLine();
    orphan->SetCoords(Box(1500, 1800, 1900, 1850));
    // Has neither a glyph nor a text, so its line is written without any word.
    auto* tempWord = new CWord(&layout, CUniString("tw") + tempSuffix, orphan, false);
    tempWord->SetCoords(Box(1500, 1800, 1600, 1850));
    orphan->AddWord(tempWord);
    auto* tempLine = new CTextLine(&layout, CUniString("tl") + tempSuffix, usedTemp, false);
    tempLine->SetCoords(Box(1500, 1860, 1900, 1890));
    TextInfo(usedTemp)->AddTextLine(tempLine);

    // Index 0 is the text region, 1 the image, 2 the graphic, 3 the line drawing, and 15 the used
    // temporary region. The reading order, the layers and the tests refer to these indices.
    for (int i = 0; i < layout.GetRegionCount(); ++i)
        regionIds.push_back(layout.GetRegion(i)->GetId());

    // Reading order: the text region, an unordered group with the image region and an ordered
    // group holding the graphic region, and an empty group that is left out.
    CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
    root->SetCaption(CUniString("main"));
    // Google Test's ASSERT macros work just in functions that return nothing, which is why the ids
    // go out through a parameter. The caller has to check for a fatal failure afterwards.
    ASSERT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, regionIds[0])));
    auto* unordered = new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr);
    unordered->SetSorted(false);
    unordered->SetCaption(CUniString("pictures"));
    ASSERT_TRUE(root->AddElement(unordered));
    ASSERT_TRUE(unordered->AddElement(new CReadingOrderRegionRef(unordered, regionIds[1])));
    // An ordered group inside an unordered one, so that the file needs both kinds of child
    // elements: with an index and without.
    auto* inner = new CReadingOrderGroup(unordered, layout.GetIdRegister(), nullptr);
    ASSERT_TRUE(unordered->AddElement(inner));
    ASSERT_TRUE(inner->AddElement(new CReadingOrderRegionRef(inner, regionIds[2])));
    // Third child of the root, with nothing in it. The test of the reading order expects it in the
    // file as an OrderedGroupIndexed.
    ASSERT_TRUE(root->AddElement(new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr)));

    auto* front = new CLayer(layout.GetIdRegister());
    front->SetCaption(CUniString("front"));
    front->SetZIndex(2);
    front->AddRegionRef(regionIds[0]);
    front->AddRegionRef(regionIds[3]);
    layout.AddLayer(front);
    // Has no region, so it is the one thing that the writer leaves out and reports; the fixture
    // below finds it as layer 1.
    auto* unused = new CLayer(layout.GetIdRegister());
    unused->SetZIndex(1);
    layout.AddLayer(unused);

    CRelation* join = layout.GetRelations()->AddRelation(CRegionIdentifier(layout.GetRegion(0)),
                                                         CRegionIdentifier(layout.GetRegion(1)),
                                                         CRelation::TYPE_JOIN);
    join->SetCustom(CUniString("continued"));
    join->SetComments(CUniString("same article"));
    // Links a line with a glyph, as a relation may join text objects and not just regions.
    layout.GetRelations()->AddRelation(CRegionIdentifier(line), CRegionIdentifier(glyph),
                                       CRelation::TYPE_LINK);
    // The type 7 is neither of the named types, to show what is written for a type the format does
    // not know.
    layout.GetRelations()->AddRelation(CRegionIdentifier(layout.GetRegion(2)),
                                       CRegionIdentifier(layout.GetRegion(3)), 7);
}

// The complete layout, written and checked once for each test; each test looks at one part of
// the file.
class CompleteLayoutTest : public MsXmlDocLayoutWriterTest
{
protected:
    // Each test gets its own layout and file, so no test depends on another having run.
    void SetUp() override
    {
        MsXmlDocLayoutWriterTest::SetUp();
        // A failed ASSERT in the base class ends that SetUp alone, not this one, so it has to be
        // asked for here before the validator is used.
        if (HasFatalFailure())
            return;
        // Carries a fatal failure from the helper over to this function, which would otherwise go
        // on with a half-filled layout.
        ASSERT_NO_FATAL_FAILURE(FillCompleteLayout(m_Layout, ids));
        m_Document = WriteAndCheck(m_Layout, "complete.xml");
        ASSERT_TRUE(m_Document);
        // Only the layer that holds nothing: the format cannot keep it, and the user is told.
        ASSERT_EQ(m_Omissions.size(), 1u);
        EXPECT_EQ(m_Omissions[0].toStdString(),
                  "The layer \"" + m_Layout.GetLayer(1)->GetId().toStdString()
                      + "\" was left out: it holds no region, and a saved layer needs at least "
                        "one.");
        // Borrowed from m_Document, which frees the tree when the fixture ends.
        doc = m_Document.get();
    }

    // Kept after the save, so that tests can compare the file with the layout and see that saving
    // left the reading order as it was.
    CDocumentLayout m_Layout;
    // The ids of the layout's own regions by index, including the temporary region that is not in
    // the file.
    std::vector<CUniString> ids;
    xmlDocPtr doc = nullptr;

private:
    DocPtr m_Document;
};

// The names of the element's attributes in the order written, blank-separated.
std::string AttributeNames(xmlNodePtr node)
{
    std::string names;
    // A null node gives an empty string, so that a node that was not found fails the comparison
    // and does not crash. Names come without their prefix.
    for (xmlAttrPtr attribute = node ? node->properties : nullptr; attribute;
         attribute = attribute->next) {
        if (!names.empty())
            names += ' ';
        names += reinterpret_cast<const char*>(attribute->name);
    }
    return names;
}

TEST_F(CompleteLayoutTest, RootMetadataAndPage)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    EXPECT_EQ(Attribute(root, "pcGtsId"), "pc-0001");
    const std::string nameSpace =
        CPageXmlValidatorProvider::GetPageNamespace(CUniString("2013-07-15")).toStdString();
    // A pair, as XML Schema asks: the namespace, a blank, and the place of the schema, which is
    // the namespace with the file name added.
    EXPECT_EQ(Attribute(root, "schemaLocation"), nameSpace + " " + nameSpace + "/pagecontent.xsd");
    EXPECT_EQ(Names(Select(doc, "/p:PcGts/p:Metadata/*")),
              (std::vector<std::string>{"Creator", "Created", "LastChange", "Comments"}));
    EXPECT_EQ(Text(One(doc, "//p:Created")), "2014-03-05T09:30:00Z");

    xmlNodePtr page = One(doc, "/p:PcGts/p:Page");
    EXPECT_EQ(Attribute(page, "imageFilename"), "images/page 1.png");
    EXPECT_EQ(Attribute(page, "imageWidth"), "2000");
    EXPECT_EQ(Attribute(page, "type"), "content");
    EXPECT_EQ(Attribute(page, "custom"), "scan batch 7");
    // The schema fixes this order: images, border and print space, then reading order, layers and
    // relations, then the regions in the order of the layout. There are 15 regions for the 16 that
    // were added, as the empty temporary one is absent. The two UnknownRegion elements are the
    // unknown type and the frame.
    EXPECT_EQ(Names(Select(doc, "/p:PcGts/p:Page/*")),
              (std::vector<std::string>{"AlternativeImage", "AlternativeImage",  "Border",
                                        "PrintSpace",       "ReadingOrder",      "Layers",
                                        "Relations",        "TextRegion",        "ImageRegion",
                                        "GraphicRegion",    "LineDrawingRegion", "ChartRegion",
                                        "SeparatorRegion",  "TableRegion",       "MathsRegion",
                                        "NoiseRegion",      "ChemRegion",        "MusicRegion",
                                        "AdvertRegion",     "UnknownRegion",     "UnknownRegion",
                                        "TextRegion"}));
    const std::vector<xmlNodePtr> alternatives = Select(doc, "//p:AlternativeImage");
    ASSERT_EQ(alternatives.size(), 2u);
    EXPECT_EQ(Attribute(alternatives[0], "filename"), "b.tif");
    EXPECT_EQ(Attribute(alternatives[0], "comments"), "Otsu threshold");
    // The comment of this image is empty, so its presence has to be checked and not its value.
    EXPECT_TRUE(HasAttribute(alternatives[1], "comments"));
    EXPECT_EQ(Attribute(One(doc, "//p:Border/p:Coords"), "points"), "0,0 1999,0 1999,2999 0,2999");
}

// Type attributes in place, the nested region before the lines, text and style.
TEST_F(CompleteLayoutTest, TextRegionWithItsTextAndStyle)
{
    xmlNodePtr text = One(doc, "/p:PcGts/p:Page/p:TextRegion[1]");
    // Angles, confidences and font sizes have five decimals, while leading and kerning are written
    // as whole numbers.
    EXPECT_EQ(Attribute(text, "orientation"), "1.50000");
    EXPECT_EQ(Attribute(text, "readingOrientation"), "90.00000");
    EXPECT_EQ(Attribute(text, "leading"), "12");
    EXPECT_EQ(Attribute(text, "indented"), "true");
    EXPECT_EQ(Attribute(text, "custom"), "structure {type:heading;}");
    // Compares the whole list, so that an attribute too many shows as well as a wrong order. For a
    // region, custom and comments come before the attributes of its type; for a line, custom comes
    // last.
    EXPECT_EQ(AttributeNames(text),
              "id custom comments orientation readingOrientation readingDirection leading "
              "type indented align primaryLanguage secondaryLanguage primaryScript "
              "secondaryScript production");
    EXPECT_EQ(Names(Select(doc, "/p:PcGts/p:Page/p:TextRegion[1]/*")),
              (std::vector<std::string>{"Coords", "ImageRegion", "TextLine", "TextLine",
                                        "TextEquiv", "TextStyle"}));
    xmlNodePtr regionEquiv = One(doc, "/p:PcGts/p:Page/p:TextRegion[1]/p:TextEquiv");
    EXPECT_EQ(Attribute(regionEquiv, "conf"), "0.75000");
    // The model's CR LF is written as LF: the layout was not read with CR LF line breaks.
    EXPECT_EQ(Text(One(doc, "/p:PcGts/p:Page/p:TextRegion[1]/p:TextEquiv/p:Unicode")),
              std::string("Überschrift 🙂\tund\nmehr"));
    xmlNodePtr regionStyle = One(doc, "/p:PcGts/p:Page/p:TextRegion[1]/p:TextStyle");
    EXPECT_EQ(Attribute(regionStyle, "fontSize"), "14.50000");
    EXPECT_EQ(Attribute(regionStyle, "kerning"), "2");
    EXPECT_EQ(Attribute(regionStyle, "bold"), "true");
    EXPECT_EQ(Attribute(regionStyle, "smallCaps"), "false");
    // Italic was not set in the layout, unlike small capitals, which were set to false and are
    // written.
    EXPECT_FALSE(HasAttribute(regionStyle, "italic"));
    EXPECT_EQ(AttributeNames(regionStyle), "fontFamily serif monospace fontSize kerning textColour "
                                           "bgColour reverseVideo bold smallCaps");
}

// The straight baseline is simplified, the one-point baseline widened; a line with only a plain
// text still has an empty "Unicode".
TEST_F(CompleteLayoutTest, LinesWordsAndGlyphs)
{
    // The path names the first text region, as the used temporary region at the end of the page
    // has a line too.
    const std::vector<xmlNodePtr> lines = Select(doc, "/p:PcGts/p:Page/p:TextRegion[1]/p:TextLine");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Attribute(lines[0], "production"), "typewritten");
    EXPECT_EQ(AttributeNames(lines[0]), "id primaryLanguage production custom");
    EXPECT_EQ(
        Attribute(One(doc, "/p:PcGts/p:Page/p:TextRegion[1]/p:TextLine[1]/p:Baseline"), "points"),
        "100,180 500,182 900,180");
    // The single point 500,380 has become a line over the outline's full width, at the same
    // height.
    EXPECT_EQ(
        Attribute(One(doc, "/p:PcGts/p:Page/p:TextRegion[1]/p:TextLine[2]/p:Baseline"), "points"),
        "100,380 900,380");
    // The schema wants PlainText before Unicode and does not let Unicode be absent, so an empty
    // one is written.
    EXPECT_EQ(Names(Select(doc, "/p:PcGts/p:Page/p:TextRegion[1]/p:TextLine[2]/p:TextEquiv/*")),
              (std::vector<std::string>{"PlainText", "Unicode"}));
    EXPECT_EQ(Text(One(doc, "/p:PcGts/p:Page/p:TextRegion[1]/p:TextLine[2]/p:TextEquiv/p:Unicode")),
              "");
    // In XPath, [1] means the first line of each parent, so this path also meets the line in the
    // temporary region. That line has no TextStyle, which leaves exactly one node.
    EXPECT_EQ(Attribute(One(doc, "//p:TextLine[1]/p:TextStyle"), "kerning"), "1");
    EXPECT_EQ(Attribute(One(doc, "//p:Word/p:TextStyle"), "kerning"), "3");
    EXPECT_EQ(Attribute(One(doc, "//p:Word"), "comments"), "word remark");
    EXPECT_EQ(AttributeNames(One(doc, "//p:Word")), "id language production comments");
    xmlNodePtr glyph = One(doc, "//p:Glyph");
    EXPECT_EQ(Attribute(glyph, "ligature"), "false");
    EXPECT_EQ(Attribute(glyph, "symbol"), "true");
    EXPECT_EQ(AttributeNames(glyph), "id ligature symbol production");
    xmlNodePtr glyphStyle = One(doc, "//p:Glyph/p:TextStyle");
    // The glyph's kerning was not set, and it must not take over the word's 3.
    EXPECT_FALSE(HasAttribute(glyphStyle, "kerning"));
    EXPECT_EQ(Attribute(glyphStyle, "superscript"), "true");
    EXPECT_EQ(Attribute(One(doc, "//p:Glyph/p:TextEquiv"), "conf"), "1.00000");
}

// The type attributes of the other regions, with the order in which each type writes them.
TEST_F(CompleteLayoutTest, OtherRegionTypesCarryTheirAttributes)
{
    // One or two telling values for each type; the full set of names is checked in the second
    // table.
    const struct
    {
        const char* path;
        const char* attribute;
        const char* value; // null: not written
    } values[] = {
        {"/p:PcGts/p:Page/p:ImageRegion", "orientation", "-2.25000"},
        {"/p:PcGts/p:Page/p:ImageRegion", "colourDepth", "colour"},
        {"//p:GraphicRegion", "numColours", "16"},
        {"//p:ChartRegion", "type", "pie"},
        {"//p:TableRegion", "lineSeparators", "true"},
        {"//p:SeparatorRegion", "colour", "red"},
        {"//p:LineDrawingRegion", "penColour", "blue"},
        {"//p:MusicRegion", "bgColour", "green"},
        {"//p:MusicRegion", "orientation", nullptr},
        {"//p:AdvertRegion", "orientation", "-1.00000"},
    };
    for (const auto& v : values) {
        xmlNodePtr region = One(doc, v.path);
        if (v.value)
            EXPECT_EQ(Attribute(region, v.attribute), v.value) << v.path << " " << v.attribute;
        else
            EXPECT_FALSE(HasAttribute(region, v.attribute)) << v.path << " " << v.attribute;
    }

    const struct
    {
        const char* path;
        const char* names;
    } orders[] = {
        {"//p:ImageRegion[not(ancestor::p:TextRegion)]",
         "id colourDepth orientation embText bgColour"},
        {"//p:GraphicRegion", "id type embText orientation numColours"},
        {"//p:LineDrawingRegion", "id embText orientation penColour bgColour"},
        {"//p:ChartRegion", "id embText orientation numColours type bgColour"},
        {"//p:SeparatorRegion", "id orientation colour"},
        {"//p:TableRegion",
         "id rows columns lineColour orientation lineSeparators bgColour embText"},
        {"//p:MathsRegion", "id bgColour orientation"},
        {"//p:NoiseRegion", "id"},
        {"//p:ChemRegion", "id orientation"},
        {"//p:AdvertRegion", "id bgColour orientation"},
    };
    for (const auto& o : orders)
        EXPECT_EQ(AttributeNames(One(doc, o.path)), o.names) << o.path;
}

// The used temporary holder is an ordinary text region holding only its ordinary line.
TEST_F(CompleteLayoutTest, TemporaryHoldersOnlyWhenTheyHoldSomething)
{
    // The second text region of the page is the last region of all, number 15 in the layout, as
    // the empty temporary region before it was not written.
    xmlNodePtr usedTemp = One(doc, "/p:PcGts/p:Page/p:TextRegion[2]");
    EXPECT_EQ(Attribute(usedTemp, "id"), ids[15].toStdString());
    EXPECT_EQ(Names(Select(doc, "/p:PcGts/p:Page/p:TextRegion[2]/*")),
              (std::vector<std::string>{"Coords", "TextLine"}));
    // The temporary word has gone, and the list above shows a single TextLine, so the temporary
    // line has gone too.
    EXPECT_TRUE(Select(doc, "/p:PcGts/p:Page/p:TextRegion[2]/p:TextLine/p:Word").empty());
}

// Indexed children in the ordered root, plain ones in the unordered group, and the empty group,
// which the format allows.
TEST_F(CompleteLayoutTest, ReadingOrder)
{
    xmlNodePtr rootGroup = One(doc, "//p:ReadingOrder/p:OrderedGroup");
    EXPECT_EQ(Attribute(rootGroup, "caption"), "main");
    EXPECT_EQ(Attribute(rootGroup, "id"), CReadingOrder::ROOT_GROUP_ID);
    // In an ordered group the element names end in "Indexed" for all three kinds of child. The
    // last one is the empty group.
    EXPECT_EQ(Names(Select(doc, "//p:ReadingOrder/p:OrderedGroup/*")),
              (std::vector<std::string>{"RegionRefIndexed", "UnorderedGroupIndexed",
                                        "OrderedGroupIndexed"}));
    xmlNodePtr first = One(doc, "//p:ReadingOrder/p:OrderedGroup/p:RegionRefIndexed");
    EXPECT_EQ(Attribute(first, "regionRef"), ids[0].toStdString());
    // The index counts the children of a group from 0 in their order.
    EXPECT_EQ(Attribute(first, "index"), "0");
    xmlNodePtr pictures = One(doc, "//p:UnorderedGroupIndexed");
    EXPECT_EQ(Attribute(pictures, "index"), "1");
    EXPECT_EQ(Attribute(pictures, "caption"), "pictures");
    // The children of an unordered group have no index, so the ordered group in it is a plain
    // OrderedGroup. Its own child is indexed again, as the path below shows.
    EXPECT_EQ(Names(Select(doc, "//p:UnorderedGroupIndexed/*")),
              (std::vector<std::string>{"RegionRef", "OrderedGroup"}));
    EXPECT_FALSE(HasAttribute(One(doc, "//p:UnorderedGroupIndexed/p:RegionRef"), "index"));
    EXPECT_EQ(Attribute(One(doc, "//p:UnorderedGroupIndexed/p:OrderedGroup/p:RegionRefIndexed"),
                        "regionRef"),
              ids[2].toStdString());
    // Saving must not change the reading order in memory.
    EXPECT_EQ(m_Layout.GetReadingOrder()->GetRoot()->GetSize(), 3);
}

// Only the layer with references; relations: join, and link for every other type.
TEST_F(CompleteLayoutTest, LayersAndRelations)
{
    // One also checks the number: the layer without a region must not be there.
    xmlNodePtr layer = One(doc, "//p:Layers/p:Layer");
    EXPECT_EQ(Attribute(layer, "caption"), "front");
    EXPECT_EQ(Attribute(layer, "zIndex"), "2");
    EXPECT_EQ(Select(doc, "//p:Layer/p:RegionRef").size(), 2u);

    const std::vector<xmlNodePtr> relations = Select(doc, "//p:Relations/p:Relation");
    ASSERT_EQ(relations.size(), 3u);
    EXPECT_EQ(Attribute(relations[0], "type"), "join");
    EXPECT_EQ(Attribute(relations[0], "custom"), "continued");
    EXPECT_EQ(Attribute(relations[1], "type"), "link");
    EXPECT_FALSE(HasAttribute(relations[1], "custom"));
    // The type 7 was written as a link, as the schema knows join and link alone.
    EXPECT_EQ(Attribute(relations[2], "type"), "link");
    // Each relation names its two ends.
    EXPECT_EQ(Select(doc, "//p:Relation[1]/p:RegionRef").size(), 2u);
}

TEST_F(MsXmlDocLayoutWriterTest, EmptyLayoutHasMetadataAndBarePage)
{
    const struct
    {
        const char* file;
        const char* image;
    } cases[] = {
        {"page01.xml", "page01.tif"},
        {"PAGE.XML", "PAGE.tif"},
        {"scan.xml.bak.xml", "scan.tif.bak.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CDocumentLayout layout;
        layout.SetWidth(10);
        layout.SetHeight(20);
        DocPtr document = WriteAndCheck(layout, c.file);
        ASSERT_TRUE(document);
        EXPECT_EQ(Names(Select(document.get(), "/p:PcGts/*")),
                  (std::vector<std::string>{"Metadata", "Page"}));
        EXPECT_EQ(Names(Select(document.get(), "/p:PcGts/p:Metadata/*")),
                  (std::vector<std::string>{"Creator", "Created", "LastChange"}));
        xmlNodePtr page = One(document.get(), "/p:PcGts/p:Page");
        // Not even white space may be inside the page, as nothing was there to write.
        EXPECT_EQ(page->children, nullptr);
        EXPECT_EQ(Attribute(page, "imageFilename"), c.image);
        EXPECT_EQ(Attribute(page, "imageHeight"), "20");
        EXPECT_FALSE(HasAttribute(page, "type"));
        // No id was set in the layout, so the attribute is absent and not empty.
        EXPECT_FALSE(HasAttribute(xmlDocGetRootElement(document.get()), "pcGtsId"));
    }
    // The black-and-white image name counts when there is no colour one.
    CDocumentLayout layout;
    // This name is written with its folder as it stands and is not derived from "bw.xml".
    layout.SetImageFileNameBW("/scans/bw.tif");
    DocPtr document = WriteAndCheck(layout, "bw.xml");
    ASSERT_TRUE(document);
    EXPECT_EQ(Attribute(One(document.get(), "//p:Page"), "imageFilename"), "/scans/bw.tif");
}

TEST_F(MsXmlDocLayoutWriterTest, ObjectsWithTooFewPointsAreLeftOutAndTold)
{
    CDocumentLayout layout;
    // Two equal points count as one, so the border has no extent and is left out.
    layout.SetBorder(Outline({{5, 5}, {5, 5}}));
    layout.SetPrintSpace(Box(10, 10, 500, 500));
    CLayoutRegion* point = AddRegion(layout, CLayoutRegion::TYPE_TEXT, Outline({{50, 50}}));
    // Has a proper outline itself but goes with the region around it, so references to its id must
    // go too.
    auto* nested = new CLayoutRegion(&layout, false);
    nested->SetCoords(Box(40, 40, 60, 60));
    point->AddRegion(nested);
    CLayoutRegion* kept = AddRegion(layout, CLayoutRegion::TYPE_TEXT, Box(100, 100, 400, 400));
    CTextLine* flatLine = TextInfo(kept)->AddTextLine();
    // Three points, all the same: what counts is how many differ. The word added next is sound but
    // is lost with its line.
    flatLine->SetCoords(Outline({{100, 100}, {100, 100}, {100, 100}}));
    flatLine->AddWord()->SetCoords(Box(100, 100, 200, 150));
    CTextLine* line = TextInfo(kept)->AddTextLine();
    line->SetCoords(Box(100, 200, 400, 300));
    // Two equal points are left out and told, while a list of one single point is widened, as the
    // next test shows. The line itself stays.
    line->SetBaseline(Outline({{150, 280}, {150, 280}}));
    line->SetTextUnicode(CUniString("kept"));
    CWord* word = line->AddWord();
    word->SetCoords(Box(100, 200, 200, 300));
    // The word keeps its second glyph when the first is left out.
    word->AddGlyph()->SetCoords(Outline({{120, 220}}));
    CGlyph* glyph = word->AddGlyph();
    glyph->SetCoords(Box(150, 200, 200, 300));
    CWord* flatWord = line->AddWord();
    flatWord->SetCoords(Outline({{300, 200}}));

    // References to left-out objects would make the file invalid: they go with the objects.
    CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
    // The first child of the root refers to a region that will not be in the file. The group after
    // it must then get the index 0 and not 1, as the indices count what is written.
    ASSERT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, nested->GetId())));
    auto* group = new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr);
    ASSERT_TRUE(root->AddElement(group));
    ASSERT_TRUE(group->AddElement(new CReadingOrderRegionRef(group, kept->GetId())));
    auto* goneLayer = new CLayer(layout.GetIdRegister());
    // The layer's one reference goes with its region, which leaves the layer empty, so it is left
    // out as well. Both steps are reported.
    goneLayer->AddRegionRef(point->GetId());
    layout.AddLayer(goneLayer);
    auto* keptLayer = new CLayer(layout.GetIdRegister());
    keptLayer->AddRegionRef(kept->GetId());
    keptLayer->AddRegionRef(nested->GetId());
    layout.AddLayer(keptLayer);
    // One end is the line that is left out, so the relation cannot stay. The next one leads to the
    // glyph that is kept and stays.
    layout.GetRelations()->AddRelation(CRegionIdentifier(kept), CRegionIdentifier(flatLine),
                                       CRelation::TYPE_LINK);
    layout.GetRelations()->AddRelation(CRegionIdentifier(kept), CRegionIdentifier(glyph),
                                       CRelation::TYPE_JOIN);

    DocPtr document = WriteAndCheck(layout, "degenerate.xml");
    ASSERT_TRUE(document);
    xmlDocPtr doc = document.get();
    EXPECT_EQ(Names(Select(doc, "/p:PcGts/p:Page/*")),
              (std::vector<std::string>{"PrintSpace", "ReadingOrder", "Layers", "Relations",
                                        "TextRegion"}));
    xmlNodePtr groupElement = One(doc, "//p:ReadingOrder/p:OrderedGroup/p:OrderedGroupIndexed");
    EXPECT_EQ(Attribute(groupElement, "index"), "0");
    EXPECT_EQ(Attribute(One(doc, "//p:OrderedGroupIndexed/p:RegionRefIndexed"), "regionRef"),
              kept->GetId().toStdString());
    EXPECT_EQ(Attribute(One(doc, "//p:Layer"), "id"), keptLayer->GetId().toStdString());
    EXPECT_EQ(Attribute(One(doc, "//p:Layer/p:RegionRef"), "regionRef"),
              kept->GetId().toStdString());
    EXPECT_EQ(Attribute(One(doc, "//p:Relation"), "type"), "join");
    // Leaving things out concerns the file alone: the reading order, the layer and the relations
    // in memory still hold what they held.
    EXPECT_EQ(root->GetSize(), 2);
    EXPECT_EQ(goneLayer->GetRegionRefCount(), 1);
    EXPECT_EQ(layout.GetRelations()->GetSize(), 2);
    EXPECT_EQ(Attribute(One(doc, "//p:TextRegion"), "id"), kept->GetId().toStdString());
    // Looks for the id on any element, so that the region would also be found under another
    // parent.
    EXPECT_TRUE(Select(doc, ("//*[@id='" + nested->GetId().toStdString() + "']").c_str()).empty());
    EXPECT_EQ(Attribute(One(doc, "//p:TextLine"), "id"), line->GetId().toStdString());
    // There is no Baseline between the outline and the word, though the line itself was kept.
    EXPECT_EQ(Names(Select(doc, "//p:TextLine/*")),
              (std::vector<std::string>{"Coords", "Word", "TextEquiv"}));
    EXPECT_EQ(Attribute(One(doc, "//p:Glyph"), "id"), glyph->GetId().toStdString());

    // The order is that of the file: border, reading order, layers, relations, then regions with
    // their lines, words and glyphs. Objects inside one that was left out get no line of their
    // own, so neither the nested region nor the word of the flat line has one.
    const std::vector<std::string> expected = {
        "The page border was left out: its outline has fewer than two distinct points.",
        "The reading order's reference to \"" + nested->GetId().toStdString()
            + "\" was left out with the object it names.",
        "The reference of the layer \"" + goneLayer->GetId().toStdString() + "\" to \""
            + point->GetId().toStdString() + "\" was left out with the object it names.",
        "The layer \"" + goneLayer->GetId().toStdString()
            + "\" was left out: it holds no region, and a saved layer needs at least one.",
        "The reference of the layer \"" + keptLayer->GetId().toStdString() + "\" to \""
            + nested->GetId().toStdString() + "\" was left out with the object it names.",
        "The relation between \"" + kept->GetId().toStdString() + "\" and \""
            + flatLine->GetId().toStdString() + "\" was left out with the object it names.",
        "The region \"" + point->GetId().toStdString()
            + "\" was left out with everything in it: its outline has fewer than two distinct "
              "points.",
        "The text line \"" + flatLine->GetId().toStdString()
            + "\" was left out with everything in it: its outline has fewer than two distinct "
              "points.",
        "The baseline of the text line \"" + line->GetId().toStdString()
            + "\" was left out: it has fewer than two distinct points.",
        "The glyph \"" + word->GetGlyph(0)->GetId().toStdString()
            + "\" was left out: its outline has fewer than two distinct points.",
        "The word \"" + flatWord->GetId().toStdString()
            + "\" was left out with everything in it: its outline has fewer than two distinct "
              "points.",
    };
    std::vector<std::string> told;
    for (const CUniString& omission : m_Omissions)
        told.push_back(omission.toStdString());
    EXPECT_EQ(told, expected);
}

TEST_F(MsXmlDocLayoutWriterTest, OnePointBaselineIsWidenedToTheOutline)
{
    // The point lies inside the outline, on its left edge or on its right edge. The result is the
    // same each time, so the ends come from the outline and just the height from the point.
    const struct
    {
        int x;
        const char* points;
    } cases[] = {
        {150, "100,280 400,280"},
        {100, "100,280 400,280"},
        {400, "100,280 400,280"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        CDocumentLayout layout;
        CLayoutRegion* region =
            AddRegion(layout, CLayoutRegion::TYPE_TEXT, Box(100, 200, 400, 300));
        CTextLine* line = TextInfo(region)->AddTextLine();
        // The point 250,300 lies on the straight bottom edge between 400,300 and 100,300. It adds
        // nothing to the shape and is expected to go, leaving 4 of 5 points.
        line->SetCoords(Outline({{100, 200}, {400, 200}, {400, 300}, {250, 300}, {100, 300}}));
        line->SetBaseline(Outline({{c.x, 280}}));
        DocPtr document = WriteAndCheck(layout, "baseline.xml");
        ASSERT_TRUE(document);
        EXPECT_EQ(Attribute(One(document.get(), "//p:Baseline"), "points"), c.points);
        EXPECT_EQ(Attribute(One(document.get(), "//p:TextLine/p:Coords"), "points"),
                  "100,200 400,200 400,300 100,300");
        // Unlike the reading order and the layers, outlines and baselines are also changed in
        // memory, so that the layout matches the saved file.
        CPointList* baseline = line->GetBaseline();
        ASSERT_EQ(baseline->GetNoPoints(), 2);
        EXPECT_EQ(baseline->GetHeadPoint()->GetX(), 100);
        EXPECT_EQ(baseline->GetTailPoint()->GetX(), 400);
        EXPECT_EQ(line->GetCoords()->GetNoPoints(), 4);
        // Widening and simplifying lose no object, so nothing is told.
        EXPECT_TRUE(m_Omissions.empty());
    }
}

// Empty groups are written, as the format allows; an empty layer is not, as it does not.
TEST_F(MsXmlDocLayoutWriterTest, ReadingOrderWithOnlyEmptyGroupsIsWritten)
{
    CDocumentLayout layout;
    AddRegion(layout, CLayoutRegion::TYPE_IMAGE, Box(0, 0, 10, 10));
    CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
    auto* outer = new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr);
    ASSERT_TRUE(root->AddElement(outer));
    ASSERT_TRUE(outer->AddElement(new CReadingOrderGroup(outer, layout.GetIdRegister(), nullptr)));
    // The layer has no region, so the page must have no Layers element at all.
    layout.AddLayer(new CLayer(layout.GetIdRegister()));

    DocPtr document = WriteAndCheck(layout, "empty-order.xml");
    ASSERT_TRUE(document);
    EXPECT_EQ(Names(Select(document.get(), "/p:PcGts/p:Page/*")),
              (std::vector<std::string>{"ReadingOrder", "ImageRegion"}));
    EXPECT_EQ(Names(Select(document.get(), "//p:ReadingOrder/p:OrderedGroup/*")),
              (std::vector<std::string>{"OrderedGroupIndexed"}));
    // Selects the children of both groups. The inner one has none, so a single name shows that the
    // groups are nested and not side by side.
    EXPECT_EQ(Names(Select(document.get(), "//p:OrderedGroupIndexed/*")),
              (std::vector<std::string>{"OrderedGroupIndexed"}));
    // Both groups are still in the layout after the save.
    ASSERT_EQ(root->GetSize(), 1);
    EXPECT_EQ(outer->GetSize(), 1);
}

// The reading-order window shows the root group of a page without reading order, and a caption
// typed for it is the user's: the empty group is written to hold it.
TEST_F(MsXmlDocLayoutWriterTest, AnEmptyRootGroupWithACaptionIsWritten)
{
    CDocumentLayout layout;
    AddRegion(layout, CLayoutRegion::TYPE_IMAGE, Box(0, 0, 10, 10));
    CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
    root->SetCaption(CUniString("Chapter 1"));
    auto* empty = new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr);
    ASSERT_TRUE(root->AddElement(empty));

    DocPtr document = WriteAndCheck(layout, "captioned-order.xml");
    ASSERT_TRUE(document);
    // The element's name depends on whether the root is ordered, so the test asks the layout.
    EXPECT_EQ(Names(Select(document.get(), "/p:PcGts/p:Page/p:ReadingOrder/*")),
              (std::vector<std::string>{root->IsSorted() ? "OrderedGroup" : "UnorderedGroup"}));
    xmlNodePtr group = One(document.get(), "/p:PcGts/p:Page/p:ReadingOrder/*");
    EXPECT_EQ(Attribute(group, "caption"), "Chapter 1");
    EXPECT_EQ(Attribute(group, "id"), root->GetId().toStdString());
    // The empty group within it is kept too: the format allows it.
    EXPECT_EQ(Select(document.get(), "//p:ReadingOrder//p:OrderedGroupIndexed").size(), 1u);
}

TEST_F(MsXmlDocLayoutWriterTest, TextThatXmlForbidsRefusesTheSaveAndKeepsThePreviousFile)
{
    // Each case spoils one value of an otherwise valid page. The messages name the place by
    // attribute or element and by the nearest object with an id; %1 stands for the id of the text
    // line.
    const struct
    {
        const char* what;
        // A plain function pointer suffices, as the lambdas capture nothing.
        void (*spoil)(CDocumentLayout&, CTextLine*);
        const char* reason;
    } cases[] = {
        {"control character in an attribute",
         [](CDocumentLayout&, CTextLine* line) { line->SetCustomField(CUniString(u"a\u0001b")); },
         "the attribute \"custom\" of \"TextLine\" in the object \"%1\" holds the character "
         "U+0001"},
        {"lone surrogate in a text",
         [](CDocumentLayout&, CTextLine* line) {
             // The first half of a surrogate pair followed by an ordinary letter, so the pair is
             // not complete and there is no character to write.
             line->SetTextUnicode(CUniString(QString(QChar(0xD83D)) + QStringLiteral("x")));
         },
         "the text of \"Unicode\" in \"TextEquiv\" in the object \"%1\" holds the character "
         "U+D83D"},
        {"U+FFFF in the creator",
         [](CDocumentLayout& layout, CTextLine*) {
             // The metadata belongs to no object with an id, so the message names just the
             // elements.
             layout.SetCreator(CUniString(QString(QChar(0xFFFF))));
         },
         "the text of \"Creator\" in \"Metadata\" holds the character U+FFFF"},
        {"escape in a region reference",
         [](CDocumentLayout& layout, CTextLine* line) {
             // A reference is written only when it names an object; the reading order comes first.
             line->GetParent()->SetId(CUniString(u"r\u001B"), true);
             // The reference repeats the region's new id with the same escape character. The
             // expected text stops before the id of the object, as %1 gives the line's id and no
             // other.
             CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
             root->AddElement(new CReadingOrderRegionRef(root, CUniString(u"r\u001B")));
         },
         "the attribute \"regionRef\" of \"RegionRefIndexed\" in the object"},
        // The reader refuses a text or value of more than ten million bytes.
        {"text longer than the reader takes",
         [](CDocumentLayout&, CTextLine* line) {
             // One byte more than the limit, as each "a" takes one byte in UTF-8.
             line->SetTextUnicode(CUniString(QString(10'000'001, QLatin1Char('a'))));
         },
         "the text of \"Unicode\" in \"TextEquiv\" in the object \"%1\" is longer than "
         "10000000 bytes"},
        {"attribute longer than the reader takes, counted in bytes",
         [](CDocumentLayout&, CTextLine* line) {
             // U+00E9 takes two bytes in UTF-8, so 5,000,001 of them make 10,000,002 bytes.
             // Counted in characters the value would pass.
             line->SetCustomField(CUniString(QString(5'000'001, QChar(0xE9))));
         },
         "the attribute \"custom\" of \"TextLine\" in the object \"%1\" is longer than "
         "10000000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = PathOf("refused.xml");
        {
            // Written anew for each case, in a block of its own so that the file is closed before
            // the writer comes to it.
            QFile previous(file);
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly | QIODevice::Truncate));
            previous.write("previous content");
        }
        CDocumentLayout layout;
        CLayoutRegion* region = AddRegion(layout, CLayoutRegion::TYPE_TEXT, Box(0, 0, 100, 100));
        CTextLine* line = TextInfo(region)->AddTextLine();
        line->SetCoords(Box(0, 0, 100, 50));
        // Comes after the line has been added, as the cases change the line or its region.
        c.spoil(layout, line);

        CMsXmlDocLayoutWriter writer(m_Validator);
        // Such text gives false and a reason, even with validation switched on, whereas a breach
        // of the schema throws.
        EXPECT_FALSE(writer.WriteDocLayout(&layout, file.toUtf8().constData(), true));
        const std::string reason =
            QString::fromUtf8(c.reason).replace(QStringLiteral("%1"), line->GetId()).toStdString();
        EXPECT_NE(writer.GetErrorMsg().toStdString().find(reason), std::string::npos)
            << writer.GetErrorMsg().toStdString();
        // The refusal must come before the old file is touched.
        EXPECT_EQ(ReadFile(file), "previous content");
    }
}

TEST_F(MsXmlDocLayoutWriterTest, TextAtTheReadersLimitIsSavedAndReadBack)
{
    CDocumentLayout layout;
    CLayoutRegion* region = AddRegion(layout, CLayoutRegion::TYPE_TEXT, Box(0, 0, 100, 100));
    // Exactly 10,000,000 bytes, one less than the text that the test above has refused.
    TextInfo(region)->SetTextUnicode(CUniString(QString(10'000'000, QLatin1Char('a'))));
    const QString file = PathOf("limit.xml");
    CMsXmlDocLayoutWriter writer(m_Validator);
    ASSERT_TRUE(writer.WriteDocLayout(&layout, file.toUtf8().constData(), true))
        << writer.GetErrorMsg().toStdString();
    // Reads the file back to show that the writer's limit is not higher than the reader's.
    CMsXmlReader reader{CUniString(file)};
    EXPECT_NE(reader.GetXmlDoc(false), nullptr) << reader.GetParseError().toStdString();
}

TEST_F(MsXmlDocLayoutWriterTest, SchemaFailureThrowsOnlyWhenValidating)
{
    const QString file = PathOf("invalid.xml");
    {
        QFile previous(file);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous content");
    }
    CDocumentLayout layout;
    // The schema lists the allowed reading directions and this is none of them. The text is good
    // XML, so nothing but the schema check can stop it.
    TextInfo(AddRegion(layout, CLayoutRegion::TYPE_TEXT, Box(0, 0, 100, 100)))
        ->SetReadingDirection(CUniString("sideways"));

    CMsXmlDocLayoutWriter validating(m_Validator);
    {
        // Must exist before the write, as the failure is also printed. The output stream has to
        // stay empty.
        TestSupport::DiagnosticsCapture printed;
        try {
            validating.WriteDocLayout(&layout, file.toUtf8().constData(), true);
            // Reached when the call returns without throwing, whatever it returns.
            ADD_FAILURE() << "no exception";
        } catch (const CXmlParseException& e) {
            EXPECT_EQ(e.GetMsg().toStdString(), "Invalid XML!");
        }
        EXPECT_EQ(printed.Error(), "XML schema not valid!\n");
        EXPECT_EQ(printed.Output(), "");
    }
    // The reason stays with the writer after the exception, whose own text is just general.
    EXPECT_FALSE(validating.GetErrorMsg().isEmpty());
    EXPECT_EQ(ReadFile(file), "previous content");

    // Without validation, or without a validator, the file is written as it is; xmllint
    // then rejects it, which shows that the checks of the other tests bite.
    EXPECT_TRUE(validating.WriteDocLayout(&layout, file.toUtf8().constData(), false));
    EXPECT_NE(XmllintErrors(file), "");
    // A writer made without a validator has nothing to check with, so asking for validation below
    // has no effect.
    CMsXmlDocLayoutWriter withoutValidator;
    EXPECT_TRUE(withoutValidator.WriteDocLayout(
        &layout, PathOf("unchecked.xml").toUtf8().constData(), true));
    EXPECT_NE(XmllintErrors(PathOf("unchecked.xml")), "");
}

TEST_F(MsXmlDocLayoutWriterTest, NumbersAndDatesIgnoreLocaleAndTimeZone)
{
    // Declared outside the block, so that the locale and the time zone are set back before the
    // checks, while the document lives on.
    DocPtr document;
    {
        CommaLocale comma;
        // Without that locale the test would prove nothing, so it is skipped and not passed.
        if (!comma.IsSet())
            GTEST_SKIP() << "the locale de_DE.UTF-8 is missing (scripts/setup.sh makes it)";
        // This zone is 5:30 ahead of UTC: a date written in local time would read 15:00:00 and not
        // 09:30:00. In the comma locale, 1.5 would come out as "1,50000" if numbers followed it.
        TimeZone zone("Asia/Kolkata");

        CDocumentLayout layout;
        layout.SetCreated(1394011800);
        CLayoutRegion* region = AddRegion(layout, CLayoutRegion::TYPE_SEPARATOR, Box(0, 0, 100, 5));
        dynamic_cast<CSeparatorRegionInfo*>(region->GetRegionInfo())->SetOrientation(1.5);
        CLayoutRegion* text = AddRegion(layout, CLayoutRegion::TYPE_TEXT, Box(0, 10, 100, 50));
        TextInfo(text)->SetTextUnicode(CUniString("x"));
        TextInfo(text)->SetTextConfidence(0.25);
        document = WriteAndCheck(layout, "locale.xml");
    }

    ASSERT_TRUE(document);
    EXPECT_EQ(Attribute(One(document.get(), "//p:SeparatorRegion"), "orientation"), "1.50000");
    EXPECT_EQ(Attribute(One(document.get(), "//p:TextEquiv"), "conf"), "0.25000");
    EXPECT_EQ(Text(One(document.get(), "//p:Created")), "2014-03-05T09:30:00Z");
}

TEST_F(MsXmlDocLayoutWriterTest, WritingSetsTimesAndLocation)
{
    CDocumentLayout layout;
    // -1 stands for a date that is not set; the writer then takes the time of the save.
    ASSERT_EQ(layout.GetCreated(), -1);
    // The time of the save is not known in advance, so it is held between the seconds before and
    // after.
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    DocPtr document = WriteAndCheck(layout, "times.xml");
    const std::int64_t after = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(document);
    EXPECT_GE(layout.GetCreated(), before);
    EXPECT_LE(layout.GetCreated(), after);
    // On the first save both times are the same; the two elements of the file are compared below
    // as well.
    EXPECT_EQ(layout.GetLastModified(), layout.GetCreated());
    const std::string written = Text(One(document.get(), "//p:LastChange"));
    EXPECT_EQ(written, Text(One(document.get(), "//p:Created")));
    // Builds the expected text apart from the writer: UTC in whole seconds, with a "Z" at the end.
    EXPECT_EQ(written, QDateTime::fromSecsSinceEpoch(layout.GetCreated(), Qt::UTC)
                               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                               .toStdString()
                           + "Z");
    EXPECT_EQ(layout.GetDocumentFileLocation().toStdString(), PathOf("times.xml").toStdString());
}

TEST_F(MsXmlDocLayoutWriterTest, FailedSaveReturnsFalseWithReason)
{
    CDocumentLayout layout;
    // The folder does not exist, so the file cannot be created.
    const QString file = PathOf("missing-folder/page.xml");
    CMsXmlDocLayoutWriter writer;
    EXPECT_FALSE(writer.WriteDocLayout(&layout, file.toUtf8().constData(), false));
    EXPECT_NE(writer.GetErrorMsg().toStdString().find("missing-folder/page.xml"),
              std::string::npos);
    // The layout takes the new location even though the save failed, so a caller cannot conclude
    // from the location that the file is there.
    EXPECT_EQ(layout.GetDocumentFileLocation().toStdString(), file.toStdString());
    EXPECT_FALSE(QFile::exists(file));

    // A null layout and a null file name are refused in the same way, with false and a reason, and
    // without an exception.
    EXPECT_FALSE(writer.WriteDocLayout(nullptr, "x.xml", false));
    EXPECT_FALSE(writer.WriteDocLayout(&layout, nullptr, false));
    EXPECT_FALSE(writer.GetErrorMsg().isEmpty());
}

} // namespace
