// Ground truth is kept under version control: a page opened and saved gives back the outlines the
// user did not touch point by point (repeated points, points on a straight edge); only an edited
// outline is simplified. The setting that saves outlines isothetic still makes every region's
// outline so, as the user asked.

#include "DocumentFixture.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"

#include <QRegularExpression>

#include <string>
#include <vector>

using namespace Ostrel;

namespace {

class UntouchedOutlineSave : public DocumentFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    // Whether each edge of the points, the closing one too, is horizontal or vertical.
    static bool IsIsothetic(const std::string& points)
    {
        const QStringList pairs = QString::fromStdString(points).split(QLatin1Char(' '));
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const QStringList a = pairs[i].split(QLatin1Char(','));
            const QStringList b = pairs[(i + 1) % pairs.size()].split(QLatin1Char(','));
            if (a[0] != b[0] && a[1] != b[1])
                return false;
        }
        return true;
    }

    // The "points" attributes of the file in document order.
    std::vector<std::string> PointsOf(const QString& file) const
    {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString xml = QString::fromUtf8(in.readAll());
        std::vector<std::string> points;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("points=\"([^\"]*)\"")).globalMatch(xml);
        while (it.hasNext())
            points.push_back(it.next().captured(1).toStdString());
        return points;
    }
};

} // namespace

TEST_F(UntouchedOutlineSave, OnlyTheEditedOutlineIsSimplified)
{
    const std::string border = "0,0 150,0 299,0 299,199 0,199 0,199";
    // A repeated point, a point on the top edge and a slanted edge.
    const std::string r1 = "20,20 100,20 140,20 140,180 140,180 30,170";
    // The point on the left edge is the one deleted below.
    const std::string r2 = "160,20 220,20 280,20 280,180 160,180 160,100";
    const QString body = QStringLiteral("<Border><Coords points=\"%1\"/></Border>"
                                        "<TextRegion id=\"r1\"><Coords points=\"%2\"/>"
                                        "</TextRegion><TextRegion id=\"r2\"><Coords "
                                        "points=\"%3\"/></TextRegion>")
                             .arg(QString::fromStdString(border), QString::fromStdString(r1),
                                  QString::fromStdString(r2));
    for (const bool isothetic : {false, true}) {
        SCOPED_TRACE(isothetic ? "isothetic" : "as drawn");
        m_Frame->SetBoolGuiParam(102, isothetic);
        const QString name = isothetic ? QStringLiteral("isothetic") : QStringLiteral("plain");
        ASSERT_NE(OpenPage(name, 300, 200, body), nullptr);
        ShownForEditing(ActiveView());
        const QString file = Path(name + QStringLiteral(".xml"));

        Document()->SetModifiedFlag(true);
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(Document()->IsModified());
        const std::vector<std::string> first = PointsOf(file);
        ASSERT_EQ(first.size(), 3u);
        EXPECT_EQ(first[0], border);
        if (isothetic) {
            // The user asked for every region outline to be saved isothetic: r1's slanted edge
            // becomes a staircase, r2 loses the points on its straight edges.
            EXPECT_TRUE(IsIsothetic(first[1])) << first[1];
            EXPECT_EQ(first[2], "160,20 280,20 280,180 160,180");
            continue;
        }
        EXPECT_EQ(first[1], r1);
        EXPECT_EQ(first[2], r2);

        Key(Qt::Key_F6);
        Key(Qt::Key_F2);
        ClickAt(160, 100);
        Key(Qt::Key_Delete);
        CLayoutRegion* edited = Document()->GetDocumentLayout()->GetRegion(1);
        ASSERT_EQ(edited->GetCoords()->GetNoPoints(), 5) << "the point was not deleted";
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(Document()->IsModified());
        EXPECT_EQ(PointsOf(file),
                  (std::vector<std::string>{border, r1, "160,20 280,20 280,180 160,180"}));
        EXPECT_EQ(Document()->GetDocumentLayout()->GetRegion(0)->GetCoords()->GetNoPoints(), 6);
    }
}
