// The welcome window: its recent-document links following the list, the start-up box, the
// feature picture's panels, the newer-build page and where its links lead (never a browser).

#include "dialogs/document/WelcomeHost.h"
#include "dialogs/document/WelcomeWindow.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "support/Screens.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using Ostrel::CUniString;
using Ostrel::CWelcomeWindow;

// Stands in for the application behind the window: it answers the window's questions from plain
// fields and writes each command, link and recent document it is told to open into calls as text,
// so nothing is really opened. A test can then compare the whole sequence at once. The host has to
// outlive its windows, which sign off from it when they are destroyed, so each test declares it
// first.
class RecordingWelcomeHost : public Ostrel::CWelcomeHost
{
public:
    // The newer-build test adds a parameter made with new and does not delete it; the map is
    // emptied here, after the windows that used it are gone.
    ~RecordingWelcomeHost() override { settings.DeleteAll(); }
    Ostrel::CParameterMap* GetUserSettings() const override { return &settings; }
    std::vector<Ostrel::CRecentDocumentLink> GetRecentDocumentLinks() override { return recent; }
    void WatchRecentDocuments(CWelcomeWindow* window) override { watcher = window; }
    void UnwatchRecentDocuments(CWelcomeWindow* window) override
    {
        // Two windows can share one host, as in the start-up box test, where the second replaces
        // the first as watcher. Only the current watcher may clear the field, so a replaced window
        // that signs off does not remove its successor.
        if (watcher == window)
            watcher = nullptr;
    }
    void OpenRecentDocument(int index) override
    {
        calls.push_back(QStringLiteral("recent %1").arg(index));
    }
    void TriggerCommand(int id) override { calls.push_back(QStringLiteral("command %1").arg(id)); }
    void OpenLink(const QUrl& url) override
    {
        calls.push_back(QStringLiteral("open ") + url.toString());
    }
    QUrl GetMakerSite() const override { return QUrl(QStringLiteral("https://maker.invalid/")); }
    QUrl GetDownloadPage() const override
    {
        return QUrl(QStringLiteral("https://maker.invalid/get"));
    }
    QUrl GetUserGuide() const override
    {
        return QUrl::fromLocalFile(QStringLiteral("/help/guide.pdf"));
    }
    // An empty address stands for a document that is not installed, for which the window is
    // expected to show no button.
    QUrl GetIntroduction() const override { return QUrl(); }
    bool IsDeveloperMode() const override { return developer; }
    void SetDeveloperMode(bool on) override { developer = on; }
    // The newer-build test stores 712 as the newest build, which is above this number and so
    // brings up the download page.
    int GetOwnBuild() const override { return 690; }

    // Appends to the list and starts numbering at page0 again on each call: 3 and then 9 give
    // twelve entries, with page0 to page2 in it twice. The window is not told; the test does that
    // itself.
    void AddRecent(int count)
    {
        for (int i = 0; i < count; ++i)
            recent.push_back({CUniString(QStringLiteral("page%1.xml").arg(i)),
                              CUniString(QStringLiteral("/data/page%1.xml").arg(i))});
    }

    // Mutable because GetUserSettings is const but hands out a pointer through which the window
    // changes the settings.
    mutable Ostrel::CParameterMap settings;
    std::vector<Ostrel::CRecentDocumentLink> recent;
    CWelcomeWindow* watcher = nullptr;
    std::vector<QString> calls;
    bool developer = false;
};

// Gives null when no label has the name. The newer-build test relies on that to show that a panel
// was not made; most other callers use the result unchecked, so a renamed label crashes the test.
QLabel* Label(CWelcomeWindow& window, const QString& name)
{
    return window.findChild<QLabel*>(name);
}

// What a tooltip shows.
QString ShownText(const QString& toolTip)
{
    // Qt makes the same guess to choose between plain and rich text. Plain text is returned
    // untouched, while rich text has to be rendered so that its escapes turn back into the
    // characters a user sees.
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

TEST(WelcomeWindowTest, RecentLinksFollowTheListAndOpenTheirDocument)
{
    RecordingWelcomeHost host;
    host.AddRecent(3);
    {
        // The inner scope destroys the window before the host, so that the checks after it can see
        // the window sign off and the open count return to 0.
        CWelcomeWindow window(host);
        window.show();
        TestSupport::SaveGrab(&window, QStringLiteral("WelcomeWindow"));
        EXPECT_EQ(host.watcher, &window);
        EXPECT_EQ(CWelcomeWindow::GetOpenCount(), 1);
        // The ten links are named link_10010 to link_10019. With three documents only the first
        // three may be visible.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Label(window, QStringLiteral("link_%1").arg(10010 + i))->isVisible(), i < 3)
                << i;
        EXPECT_EQ(ShownText(Label(window, QStringLiteral("link_10011"))->toolTip()),
                  QStringLiteral("/data/page1.xml"));
        // Three and nine make twelve documents, more than the ten links can show, so all links are
        // in use and the surplus must do no harm.
        host.AddRecent(9);
        window.RecentDocumentsChanged();
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(Label(window, QStringLiteral("link_%1").arg(10010 + i))->isVisible()) << i;
        // Emitting the signal spares the test from hitting the link's text with the mouse.
        // link_10012 is the third link, so the host must receive the zero-based index 2.
        Q_EMIT Label(window, QStringLiteral("link_10012"))->linkActivated(QStringLiteral("#"));
        Q_EMIT Label(window, QStringLiteral("link_10001"))->linkActivated(QStringLiteral("#"));
        QTest::mouseClick(Label(window, QStringLiteral("picture_10004")), Qt::LeftButton);
        // The help button's whole face takes the click, the half next to the feature picture
        // too; a help document not installed has no button.
        QLabel* guide = Label(window, QStringLiteral("picture_10007"));
        const QPoint leftHalf = guide->geometry().center() - QPoint(guide->width() / 4, 0);
        // The simulated click below goes straight to the label, even if another widget lies over
        // it. Only childAt shows that a real click at this point would reach the button.
        EXPECT_EQ(window.childAt(leftHalf), guide);
        QTest::mouseClick(guide, Qt::LeftButton, {}, guide->mapFrom(&window, leftHalf));
        EXPECT_FALSE(Label(window, QStringLiteral("picture_10032"))->isVisible());
        Q_EMIT Label(window, QStringLiteral("link_10005"))->linkActivated(QStringLiteral("#"));
        EXPECT_FALSE(window.findChild<QCheckBox*>(QStringLiteral("check_10033"))->isVisible());
    }
    EXPECT_EQ(host.watcher, nullptr);
    EXPECT_EQ(CWelcomeWindow::GetOpenCount(), 0);
    // Comparing the whole list checks the order as well, and that nothing else, such as the
    // refresh of the list, made the window call the host.
    EXPECT_EQ(host.calls,
              (std::vector<QString>{QStringLiteral("recent 2"), QStringLiteral("command 57600"),
                                    QStringLiteral("command 57601"),
                                    QStringLiteral("open file:///help/guide.pdf"),
                                    QStringLiteral("open https://maker.invalid/")}));
}

TEST(WelcomeWindowTest, ALinkShowsAnOddNameAndItsPathAsTheyAre)
{
    RecordingWelcomeHost host;
    const std::vector<QString> names = {QStringLiteral("<i>it&amp;.xml"),
                                        QStringLiteral("two  spaces.xml"),
                                        QStringLiteral("line\nbreak.xml")};
    for (const QString& name : names)
        host.recent.push_back({CUniString(name), CUniString(QStringLiteral("/data/") + name)});
    CWelcomeWindow window(host);
    window.show();
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        QLabel* link = Label(window, QStringLiteral("link_%1").arg(10010 + i));
        // The tooltip must give the path exactly, with its double space and line break. The link
        // text below is compared after simplified(), which turns each run of white space into one
        // space, so there "line\nbreak.xml" may appear as "line break.xml". In both,
        // "<i>it&amp;.xml" must appear literally and not as markup.
        EXPECT_EQ(ShownText(link->toolTip()), QStringLiteral("/data/") + names[i]) << i;
        QTextDocument shown;
        shown.setHtml(link->text());
        EXPECT_EQ(shown.toPlainText().simplified(), names[i].simplified()) << i;
    }
}

TEST(WelcomeWindowTest, LongNamesThatDifferAtTheirEndShowDifferentLinks)
{
    RecordingWelcomeHost host;
    // The two names differ only in one digit near their end, so shortening them at the end would
    // make both links look the same. The checks below want the start and the end kept, and the
    // text no wider than its label.
    const QString stem = QStringLiteral("letters_of_the_town_archive_volume_twelve_page_");
    for (const char* page : {"0001.xml", "0002.xml"})
        host.recent.push_back({CUniString(stem + QLatin1String(page)),
                               CUniString(QStringLiteral("/data/") + stem + QLatin1String(page))});
    CWelcomeWindow window(host);
    window.show();
    QStringList shown;
    for (const char* name : {"link_10010", "link_10011"}) {
        QLabel* link = Label(window, QLatin1String(name));
        QTextDocument text;
        text.setHtml(link->text());
        shown << text.toPlainText();
        EXPECT_LE(link->fontMetrics().horizontalAdvance(shown.back()), link->width()) << name;
    }
    EXPECT_TRUE(shown[0].endsWith(QLatin1String("0001.xml"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].endsWith(QLatin1String("0002.xml"))) << shown[1].toStdString();
    EXPECT_TRUE(shown[0].startsWith(QLatin1String("letters"))) << shown[0].toStdString();
}

TEST(WelcomeWindowTest, TheStartUpBoxShowsItsWholeText)
{
    RecordingWelcomeHost host;
    CWelcomeWindow window(host);
    window.show();
    const auto* box = window.findChild<QCheckBox*>(QStringLiteral("check_10000"));
    ASSERT_NE(box, nullptr);
    // The size hint is the room that the box needs for its tick and text in the current font; a
    // narrower box would cut the text off.
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_TRUE(window.rect().contains(box->geometry()));
}

TEST(WelcomeWindowTest, TheStartUpBoxStoresItsChoiceAtOnce)
{
    RecordingWelcomeHost host;
    CWelcomeWindow window(host);
    // The settings start out empty, so it is building the window that puts this parameter there,
    // with true as its value.
    auto* stored = dynamic_cast<Ostrel::CBoolParameter*>(
        host.settings.GetParamForId(CWelcomeWindow::PARAM_SHOW_AT_START));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->GetValue());
    EXPECT_FALSE(stored->IsVisible());
    auto* box = window.findChild<QCheckBox*>(QStringLiteral("check_10000"));
    EXPECT_TRUE(box->isChecked());
    // The value is read right after the click, with the window still open, so a choice stored only
    // on closing would fail here.
    box->click();
    EXPECT_FALSE(stored->GetValue());

    // A stored "no" shows unticked.
    CWelcomeWindow again(host);
    EXPECT_FALSE(again.findChild<QCheckBox*>(QStringLiteral("check_10000"))->isChecked());
}

TEST(WelcomeWindowTest, FeatureAreasShowTheirTextInTheirPanel)
{
    RecordingWelcomeHost host;
    CWelcomeWindow window(host);
    window.show();
    QLabel* left = Label(window, QStringLiteral("static_10030"));
    QLabel* right = Label(window, QStringLiteral("static_10031"));
    EXPECT_TRUE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    EXPECT_TRUE(left->text().startsWith(QStringLiteral("What's new:")));
    // The handler is called directly with a position in the picture, so no real mouse is needed.
    // One panel shows at a time: this area uses the right one, the next the left one again.
    window.OnFeatureMouseMove(400, 250); // text lines
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
    EXPECT_TRUE(right->text().contains(QStringLiteral("Auto-detection tool")));
    window.OnFeatureMouseMove(250, 50); // reading order
    EXPECT_TRUE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    EXPECT_TRUE(left->text().startsWith(QStringLiteral("Reading Order")));
    window.OnFeatureMouseMove(700, 20); // no area
    EXPECT_TRUE(left->text().startsWith(QStringLiteral("What's new:")));
}

// Every feature text fits its panel in the panel's own font: "Arial" once stood for a taller
// serif face, and the last lines of "What's new" and of four feature texts were cut off.
TEST(WelcomeWindowTest, EveryPanelTextFitsItsPanel)
{
    RecordingWelcomeHost host;
    CWelcomeWindow window(host);
    window.show();
    // Inside each feature area of the picture (reading order, images, binarisation, regions, text
    // lines, words, glyphs, attributes, text, validation), then outside all of them.
    const QPoint moves[] = {{250, 50},  {80, 240},  {70, 380},  {250, 230}, {400, 250}, {520, 250},
                            {640, 250}, {270, 390}, {410, 390}, {520, 60},  {700, 20}};
    for (const QPoint& move : moves) {
        window.OnFeatureMouseMove(move.x(), move.y());
        for (const QString& name :
             {QStringLiteral("static_10030"), QStringLiteral("static_10031")}) {
            QLabel* panel = Label(window, name);
            if (!panel->isVisible())
                continue;
            // Without a word-wrap flag the text breaks only at its own line breaks, and the result
            // may grow beyond the given rectangle. A line that is too long or one line too many
            // therefore shows up as a width or height above the panel's.
            const QRect needed = QFontMetrics(panel->font())
                                     .boundingRect(QRect(QPoint(0, 0), panel->size()),
                                                   Qt::AlignLeft | Qt::AlignTop, panel->text());
            EXPECT_LE(needed.width(), panel->width()) << move.x() << "," << move.y();
            EXPECT_LE(needed.height(), panel->height()) << move.x() << "," << move.y();
        }
    }
    window.OnFeatureMouseMove(700, 20);
    TestSupport::SaveGrab(&window, QStringLiteral("WelcomeWindowWhatsNew"));
}

TEST(WelcomeWindowTest, ANewerBuildShowsTheDownloadLink)
{
    RecordingWelcomeHost host;
    host.developer = true;
    auto* newest = new Ostrel::CIntParameter("GUI param", "", 712, 0, 0, 0);
    newest->SetId(CWelcomeWindow::PARAM_NEWEST_BUILD);
    // The number has to be in the settings before the window is built, since the test does nothing
    // afterwards to make the window look again.
    host.settings.Add(newest);
    CWelcomeWindow window(host);
    window.show();
    TestSupport::SaveGrab(&window, QStringLiteral("WelcomeWindowNewerBuild"));
    EXPECT_TRUE(window.ShowsNewerBuild());
    // On this page the panel must not exist at all, which is stricter than being hidden: the
    // search has to return null.
    EXPECT_FALSE(Label(window, QStringLiteral("static_10030")));
    Q_EMIT Label(window, QStringLiteral("link_10034"))->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(host.calls, std::vector<QString>{QStringLiteral("open https://maker.invalid/get")});
    auto* developer = window.findChild<QCheckBox*>(QStringLiteral("check_10033"));
    EXPECT_TRUE(developer->isVisible());
    // The host starts in developer mode, so this click has to switch it off through
    // SetDeveloperMode.
    developer->click();
    EXPECT_FALSE(host.developer);
}

} // namespace
