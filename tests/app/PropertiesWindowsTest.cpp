// The three property windows in the program: opened by their commands through the real factory
// at their stored places, applying into the main window's undo history, and the region
// properties window hiding rows and saving defaults through the settings the program ships.

#include "dialogs/objects/MetaDataPropertiesDialog.h"
#include "dialogs/objects/RegionPropertiesDialog.h"
#include "dialogs/objects/UserSettingsDialog.h"
#include "document/undo/OperationHistory.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextRegionInfo.h"
#include "support/Screens.h"

#include "DocumentFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

// The leading of text regions: an int attribute that the shipped settings know.
constexpr int LEADING = 1004;

class PropertiesWindows : public DocumentFixture
{
protected:
    // A page with two text regions, r1 selected, in the program with its real tool windows.
    void OpenTwoRegions()
    {
        StartApp();
        InstallToolWindows();
        m_View = OpenPage(QStringLiteral("page"), 300, 200,
                          QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>"
                                         "<TextRegion id=\"r2\">%2</TextRegion>")
                              .arg(Coords({{10, 10}, {140, 10}, {140, 90}, {10, 90}}),
                                   Coords({{160, 10}, {290, 10}, {290, 90}, {160, 90}})));
        ASSERT_NE(m_View, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_View->GetDocument()->IsAlgorithmRunning(); },
                                    10000));
        m_View->SetDisplayMode(CDisplayMode::REGIONS);
        Select("r1");
    }
    void Select(const char* id)
    {
        m_View->SelectAll(false);
        m_View->SetObjectSelected(Region(id), true);
        QCoreApplication::processEvents();
    }
    CLayoutRegion* Region(const char* id)
    {
        return m_View->GetDocument()->GetDocumentLayout()->GetRegionById(CUniString(id));
    }
    CParameter* Setting(int id) { return m_Frame->GetUserSettings()->GetParamForId(id); }
    CRegionPropertiesDialog* Properties()
    {
        return Window()->findChild<CRegionPropertiesDialog*>();
    }
    QLineEdit* Leading()
    {
        for (auto* box : Properties()->findChildren<QLineEdit*>())
            if (box->accessibleName() == QLatin1String("leading") && box->isVisible())
                return box;
        return nullptr;
    }
    static void Click(QWidget* window, const char* button)
    {
        QTest::mouseClick(window->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    // Runs an entry of the menu that the button opens; the window runs it once the menu is gone.
    void RunMenu(const QString& button, const QString& entry)
    {
        QTest::mouseClick(Properties()->findChild<QWidget*>(button), Qt::LeftButton);
        for (QMenu* menu : Properties()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (menu->isVisible() && action->text() == entry) {
                    action->trigger();
                    menu->close();
                    QCoreApplication::processEvents();
                    return;
                }
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
    }
    QString LeadingMenuButton()
    {
        return QStringLiteral("rowMenu") + Leading()->objectName().mid(5);
    }
    int HistorySize() { return m_View->GetDocument()->GetOperationHistory()->GetSize(); }

    CDocumentView* m_View = nullptr;
};

} // namespace

TEST_F(PropertiesWindows, F10ShowsTheSelectedRegionAndAnApplyIsOneStepOfTheMainWindowsHistory)
{
    OpenTwoRegions();
    QTest::keyClick(Window(), Qt::Key_F10);
    CRegionPropertiesDialog* properties = Properties();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isVisible());
    EXPECT_EQ(properties->findChild<QLabel*>(QStringLiteral("header"))->text(), "TextRegionType");
    EXPECT_EQ(properties->findChild<QLineEdit*>(QStringLiteral("value0"))->text(), "r1");
    ASSERT_NE(Leading(), nullptr);
    EXPECT_GT(properties->GetRowCount(), 10);

    const int steps = HistorySize();
    Leading()->setFocus();
    QTest::keyClicks(Leading(), QStringLiteral("7"));
    Click(properties, "ok");
    EXPECT_FALSE(properties->isVisible());
    EXPECT_EQ(HistorySize(), steps + 1);
    auto* info = dynamic_cast<CTextRegionInfo*>(Region("r1")->GetRegionInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetLeading(), 7);
    m_Frame->UpdateCommands();
    m_Frame->GetCommands()->Get(57643)->trigger();
    info = dynamic_cast<CTextRegionInfo*>(Region("r1")->GetRegionInfo());
    EXPECT_FALSE(info->IsLeadingSet()) << "one undo takes the whole apply back";
}

// The properties window has no row for the text the text window shows (its Unicode text); an
// apply there refreshes the text window, which keeps the text typed into it and not yet applied.
TEST_F(PropertiesWindows, AnApplyInThePropertiesKeepsTheTypingOfTheTextWindow)
{
    OpenTwoRegions();
    dynamic_cast<CTextRegionInfo*>(Region("r1")->GetRegionInfo())
        ->SetTextUnicode(CUniString("read"));
    m_Frame->ShowTextDialog();
    auto* window = Window()->findChild<QWidget*>(QStringLiteral("textContent"));
    ASSERT_NE(window, nullptr);
    auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("text"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->toPlainText(), QStringLiteral("read"));
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral(" typed"));

    QTest::keyClick(Window(), Qt::Key_F10);
    ASSERT_NE(Leading(), nullptr);
    Leading()->setFocus();
    QTest::keyClicks(Leading(), QStringLiteral("7"));
    Click(Properties(), "ok");
    ASSERT_EQ(dynamic_cast<CTextRegionInfo*>(Region("r1")->GetRegionInfo())->GetLeading(), 7);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("read typed"));
    EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*')))
        << window->windowTitle().toStdString();
}

// Each window opens where its stored place says, keeps the place the user gave it when it is
// closed and opened again, and the frame stores that place when it closes.
TEST_F(PropertiesWindows, EachCommandOpensItsWindowAtItsStoredPlaceAndKeepsTheUsersPlace)
{
    OpenTwoRegions();
    struct Case
    {
        int command;
        const char* window;
        int left;
        int top;
    };
    const Case cases[] = {{33100, "regionProperties", 10301, 10302},
                          {32775, "metaData", 10201, 10202},
                          {33180, "settings", 10101, 10102}};
    int offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        offset += 30;
        m_Frame->SetIntGuiParam(c.left, 40 + offset);
        m_Frame->SetIntGuiParam(c.top, 60 + offset);
        m_Frame->UpdateCommands();
        m_Frame->GetCommands()->Get(c.command)->trigger();
        auto* window = Window()->findChild<QWidget*>(QLatin1String(c.window));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(window->geometry().topLeft(), QPoint(40 + offset, 60 + offset));
        TestSupport::SaveGrab(window, QStringLiteral("PropertiesWindows_") + c.window);

        // Moved where the whole of it stays on the test's screen.
        window->move(150 + offset, 120 + offset / 2);
        const QPoint moved = window->geometry().topLeft();
        Click(window, "cancel");
        EXPECT_FALSE(window->isVisible());
        m_Frame->GetCommands()->Get(c.command)->trigger();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->geometry().topLeft(), moved);
        // Out of the way, its rows kept: the next window's stored place lies over this one, which
        // would move it off.
        window->hide();
    }
    EXPECT_GT(Window()->findChild<CMetaDataPropertiesDialog*>()->GetRowCount(), 0);
    // The shipped defaults of region attributes are listed with the schema's values.
    QComboBox* direction = nullptr;
    for (auto* list : Window()->findChild<CUserSettingsDialog*>()->findChildren<QComboBox*>())
        if (list->accessibleName() == QLatin1String("readingDirection"))
            direction = list;
    ASSERT_NE(direction, nullptr);
    EXPECT_GE(direction->findText(QStringLiteral("left-to-right")), 0);

    std::vector<QPoint> places;
    for (const Case& c : cases)
        places.push_back(
            Window()->findChild<QWidget*>(QLatin1String(c.window))->geometry().topLeft());
    Window()->close();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto* left = dynamic_cast<CIntParameter*>(Setting(cases[i].left));
        auto* top = dynamic_cast<CIntParameter*>(Setting(cases[i].top));
        ASSERT_TRUE(left && top);
        EXPECT_EQ(QPoint(left->GetValue(), top->GetValue()), places[i]) << cases[i].window;
    }
}

// Without a stored place the windows opened at the screen's top left, their title bars above it,
// over the File menu and over each other: each opens below the ribbon, whole on the screen and
// clear of the others as far as there is room.
TEST_F(PropertiesWindows, AWindowOpenedTheFirstTimeStandsBelowTheRibbonClearOfTheOthers)
{
    OpenTwoRegions();
    Window()->show();
    const QRect available = Window()->screen()->availableGeometry();
    const int documentsTop = m_Frame->GetMdiArea()->mapToGlobal(QPoint(0, 0)).y();
    std::vector<QRect> frames;
    for (const auto& [command, name] :
         {std::pair{33100, "regionProperties"}, std::pair{32775, "metaData"}}) {
        m_Frame->UpdateCommands();
        m_Frame->GetCommands()->Get(command)->trigger();
        auto* window = Window()->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << name;
        EXPECT_GE(frame.top(), documentsTop) << name;
        // The test's screen is too small for both side by side: less than half of the other is
        // covered, where both opened at the same place.
        for (const QRect& other : frames) {
            const QRect both = frame.intersected(other);
            EXPECT_LT(both.width() * both.height() * 2, other.width() * other.height()) << name;
        }
        frames.push_back(frame);
    }
}

// A place and size stored on a larger screen: the window opens whole on this one.
TEST_F(PropertiesWindows, AWindowStoredLargerThanTheScreenOpensWholeOnIt)
{
    OpenTwoRegions();
    const QRect screen(QPoint(0, 0), Window()->screen()->size());
    m_Frame->SetIntGuiParam(10501, screen.width() - 100);
    m_Frame->SetIntGuiParam(10502, 50);
    m_Frame->SetIntGuiParam(10503, screen.width() + 900);
    m_Frame->SetIntGuiParam(10504, screen.height() + 700);
    m_Frame->ShowTextDialog();
    auto* window = Window()->findChild<QWidget*>(QStringLiteral("textContent"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    // The window system may add its frame around the stored rectangle.
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());
    EXPECT_TRUE(screen.contains(window->frameGeometry().topLeft()));
    TestSupport::SaveGrab(window, QStringLiteral("PropertiesWindows_TextStoredTooLarge"));
}

// With the settings as shipped: Hide and Restore act on the setting of the attribute and the
// choice is written with the settings; "Save current properties as default" stores the values,
// and a new text region takes them.
TEST_F(PropertiesWindows, HideAndSaveAsDefaultWorkWithTheShippedSettings)
{
    OpenTwoRegions();
    ASSERT_NE(Setting(LEADING), nullptr) << "the shipped defaults hold the attribute";
    m_Frame->GetCommands()->Get(33100)->trigger();
    ASSERT_NE(Leading(), nullptr);
    const int rows = Properties()->GetRowCount();

    RunMenu(LeadingMenuButton(), QStringLiteral("Hide"));
    EXPECT_EQ(Leading(), nullptr);
    EXPECT_EQ(Properties()->GetRowCount(), rows - 1);
    EXPECT_EQ(Properties()->findChild<QLabel*>(QStringLiteral("headerNote"))->text(),
              "Some properties are hidden");
    EXPECT_FALSE(Setting(LEADING)->IsVisible());
    Select("r2");
    EXPECT_EQ(Leading(), nullptr) << "hidden for every text region";
    ASSERT_TRUE(m_Frame->SaveSettings());
    {
        CMsXmlParameterReader reader;
        std::unique_ptr<CParameterMap> saved(reader.ReadParameters(
            QFile::encodeName(m_Folder.Settings() + QStringLiteral("quillora_settings.xml"))
                .constData()));
        ASSERT_NE(saved, nullptr);
        ASSERT_NE(saved->GetParamForId(LEADING), nullptr);
        EXPECT_FALSE(saved->GetParamForId(LEADING)->IsVisible());
        saved->DeleteAll();
    }

    RunMenu(QStringLiteral("dialogMenu"), QStringLiteral("Restore hidden properties"));
    ASSERT_NE(Leading(), nullptr);
    EXPECT_TRUE(Setting(LEADING)->IsVisible());
    EXPECT_TRUE(Properties()->findChild<QLabel*>(QStringLiteral("headerNote"))->text().isEmpty());

    Leading()->setFocus();
    QTest::keyClicks(Leading(), QStringLiteral("9"));
    RunMenu(QStringLiteral("dialogMenu"), QStringLiteral("Save current properties as default"));
    auto* setting = dynamic_cast<CIntParameter*>(Setting(LEADING));
    ASSERT_NE(setting, nullptr);
    EXPECT_TRUE(setting->IsSet());
    EXPECT_EQ(setting->GetValue(), 9);

    CLayoutRegion fresh(m_View->GetDocument()->GetDocumentLayout(), true);
    auto* info = dynamic_cast<CTextRegionInfo*>(fresh.GetRegionInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsLeadingSet());
    EXPECT_EQ(info->GetLeading(), 9);
    EXPECT_FALSE(info->IsIndentedSet()) << "attributes nobody saved stay unset";
}
