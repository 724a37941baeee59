// A page read and saved gives back every outline point by point, also repeated points and points
// on a straight run; only an outline changed after reading is simplified as it is written.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "geometry/RegionPointList.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "support/TempFolder.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using LayoutDump::Provider;

namespace {

// Each outline with a repeated point or a point between two others on one straight run.
const char* const BORDER = "0,0 400,0 799,0 799,599 799,599 0,599";
const char* const PRINT_SPACE = "10,10 10,10 790,10 790,590 10,590 10,300";
const char* const REGION = "10,10 100,10 200,10 200,200 10,200 10,200";
const char* const LINE = "20,20 100,20 190,20 190,60 20,60";
const char* const BASELINE = "20,50 100,50 190,50";
const char* const WORD = "20,20 60,20 60,40 60,60 20,60";
const char* const GLYPH = "20,20 40,20 40,20 40,60 20,60";

std::string Page()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2013-07-15\">"
                       "<Metadata><Creator>t</Creator><Created>2020-01-01T00:00:00</Created>"
                       "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>"
                       "<Page imageFilename=\"p.png\" imageWidth=\"800\" imageHeight=\"600\">")
           + "<Border><Coords points=\"" + BORDER + "\"/></Border>"
           + "<PrintSpace><Coords points=\"" + PRINT_SPACE + "\"/></PrintSpace>"
           + "<TextRegion id=\"r1\"><Coords points=\"" + REGION + "\"/>"
           + "<TextLine id=\"l1\"><Coords points=\"" + LINE + "\"/>" + "<Baseline points=\""
           + BASELINE + "\"/>" + "<Word id=\"w1\"><Coords points=\"" + WORD + "\"/>"
           + "<Glyph id=\"g1\"><Coords points=\"" + GLYPH + "\"/></Glyph>"
           + "</Word></TextLine></TextRegion>"
           // One distinct point: no outline, as before.
           + "<TextRegion id=\"r2\"><Coords points=\"300,300 300,300\"/></TextRegion>"
           + "</Page></PcGts>\n";
}

// The "points" attributes of the file in document order.
std::vector<std::string> PointsOf(const TestSupport::TempFolder& folder, const std::string& name)
{
    std::vector<std::string> points;
    const QString xml = QString::fromUtf8(folder.Read(name));
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("points=\"([^\"]*)\"")).globalMatch(xml);
    while (it.hasNext())
        points.push_back(it.next().captured(1).toStdString());
    return points;
}

class UntouchedOutlineSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CMsXmlDocLayoutReader reader(&Provider());
        m_Layout.reset(reader.ReadDocLayout(m_Files.Write("page.xml", Page()).c_str()));
        ASSERT_NE(m_Layout, nullptr);
        ASSERT_EQ(m_Layout->GetRegionCount(), 2);
    }

    // Writes the layout (validated), expects xmllint to accept it and the region with one
    // distinct point to be left out and told, and returns the file's points.
    std::vector<std::string> Save(const std::string& name)
    {
        CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
        EXPECT_TRUE(writer.WriteDocLayout(m_Layout.get(), m_Files.Path(name).c_str(), true))
            << writer.GetErrorMsg().toStdString();
        EXPECT_EQ(PageSaveCheck::XmllintErrors(m_Files.Path(name)), "");
        EXPECT_EQ(writer.GetOmissions().size(), 1u);
        for (const CUniString& omission : writer.GetOmissions())
            EXPECT_TRUE(omission.contains(QStringLiteral("\"r2\""))
                        && omission.contains(QStringLiteral("fewer than two distinct points")))
                << omission.toStdString();
        return PointsOf(m_Files, name);
    }

    CTextLine* Line() const
    {
        return dynamic_cast<CTextRegionInfo*>(m_Layout->GetRegion(0)->GetRegionInfo())
            ->GetTextLine(0);
    }

    TestSupport::TempFolder m_Files;
    std::unique_ptr<CDocumentLayout> m_Layout;
};

} // namespace

TEST_F(UntouchedOutlineSave, EveryOutlineIsWrittenAsRead)
{
    const std::vector<std::string> read = {BORDER,   PRINT_SPACE, REGION, LINE,
                                           BASELINE, WORD,        GLYPH};
    EXPECT_EQ(Save("first.xml"), read);
    // Nor did the save change the model: a second save writes the same.
    EXPECT_EQ(Save("second.xml"), read);
}

TEST_F(UntouchedOutlineSave, OnlyChangedOutlinesAreSimplified)
{
    Line()->GetWord(0)->GetCoords()->Move(1, 0);
    CPointList* baseline = Line()->GetBaseline();
    baseline->GetHeadPoint()->SetX(21);
    baseline->SetBBOutdated();
    m_Layout->GetBorder()->AddPoint(0, 300);

    EXPECT_EQ(Save("edited.xml"),
              (std::vector<std::string>{"0,0 799,0 799,599 0,599", PRINT_SPACE, REGION, LINE,
                                        "21,50 190,50", "21,20 61,20 61,60 21,60", GLYPH}));
}
