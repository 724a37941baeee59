// The "Document Validity" window: its rule tree at first opening and after a validation, the
// result tree of a real run, jumping to findings, deleted objects, runs and closing.

#include "dialogs/document/ValidationWindow.h"
#include "document/DisplayMode.h"
#include "document/QuilloraDoc.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "support/MemoryBound.h"
#include "support/Screens.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"
#include "support/WaitingAlgorithm.h"
#include "validation/DocLayoutValidator.h"

#include "document/UndoFixture.h"
#include "layoutfiles/WrittenPage.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

using Ostrel::CDisplayMode;
using Ostrel::CValidationWindow;

class NavigatingView : public RecordingView
{
public:
    std::vector<QString> selectedIds;
    std::vector<int> toolModes;
    // The object alone selected, as the view selects it.
    void SelectObjectById(const Ostrel::CUniString& id, bool, bool) override
    {
        selectedIds.push_back(id);
        selected = {id};
    }
    void SetToolMode(int mode, bool) override { toolModes.push_back(mode); }
};

// Every item of the tree, depth first.
std::vector<QTreeWidgetItem*> Items(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        items.push_back(*it);
    return items;
}

QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& caption)
{
    for (QTreeWidgetItem* item : Items(tree))
        if (item->text(0) == caption)
            return item;
    return nullptr;
}

class ValidationWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CValidationWindow::ForgetLastChoices();
        m_Document.OnNewDocument();
        m_Document.SetTitle(Ostrel::CUniString("page.xml"));
        m_Document.SetView(&m_View);
        m_View.layout = Layout();
        m_View.SetDisplayMode(CDisplayMode::REGIONS);
        m_View.displayModesSet.clear();
        m_View.show();
    }
    void TearDown() override { m_Document.SetView(nullptr); }

    Ostrel::CDocumentLayout* Layout() { return m_Document.GetDocumentLayout(); }
    std::unique_ptr<CValidationWindow> MakeWindow()
    {
        auto window = std::make_unique<CValidationWindow>(m_View, m_Document, nullptr, &m_View);
        m_View.validationDialog = window.get();
        window->Open();
        EXPECT_TRUE(window->IsOpen());
        return window;
    }
    // A page with an error (a region and the border outside the image), a warning (no GTS id)
    // and a note (no reading order).
    void MakeInvalidPage()
    {
        Layout()->SetWidth(100);
        Layout()->SetHeight(100);
        Layout()->AddRegion(true);
        Layout()->GetRegion(0)->SetId(Ostrel::CUniString("r_out"), true);
        auto* outline = new Ostrel::CRegionPointList();
        for (auto [x, y] : {std::pair{10, 10}, {150, 10}, {150, 50}, {10, 50}})
            outline->AddPoint(x, y);
        Layout()->GetRegion(0)->SetCoords(outline);
        auto* border = new Ostrel::CRegionPointList();
        for (auto [x, y] : {std::pair{0, 0}, {120, 0}, {120, 90}, {0, 90}})
            border->AddPoint(x, y);
        Layout()->SetBorder(border);
    }
    void RunToEnd(CValidationWindow& window)
    {
        window.findChild<QPushButton*>(QStringLiteral("button_1026"))->click();
        while (m_Document.IsAlgorithmRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    static QString Status(CValidationWindow& window)
    {
        return window.findChild<QPlainTextEdit*>(QStringLiteral("edit_1024"))->toPlainText();
    }

    TestSupport::StandInHost m_Host;
    NavigatingView m_View;
    Ostrel::CQuilloraDoc m_Document{&m_Host};
};

TEST_F(ValidationWindowTest, FirstOpeningTicksEveryRuleButTheComponentsRuleWhichComesOnce)
{
    auto window = MakeWindow();
    TestSupport::SaveGrab(window.get(), QStringLiteral("ValidationWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Document Validity (page.xml)"));
    EXPECT_EQ(Status(*window),
              QStringLiteral("Select which points to check and press 'Validate'."));
    const auto rules = Items(window->GetRuleTree());
    ASSERT_EQ(rules.size(), 1u + 4u + 19u);
    for (QTreeWidgetItem* item : rules)
        EXPECT_EQ(item->checkState(0), Qt::Checked) << item->text(0).toStdString();
    for (int id : {1033, 1034, 1035, 1036})
        EXPECT_TRUE(window->findChild<QCheckBox*>(QStringLiteral("check_%1").arg(id))->isChecked());
    QTreeWidgetItem* printSpace =
        FindItem(window->GetRuleTree(), QStringLiteral("Check print space"));
    ASSERT_TRUE(printSpace);
    EXPECT_EQ(printSpace->toolTip(0),
              QStringLiteral("Print space related checks (e.g. if there are no page-number "
                             "regions within the print psace)"));
    EXPECT_EQ(printSpace->parent()->text(0), QStringLiteral("Region Specific Checks"));
    EXPECT_TRUE(printSpace->parent()->parent()->child(0)->isExpanded());
    EXPECT_FALSE(printSpace->parent()->isExpanded());

    const QString components = QStringLiteral("Check if components completely inside region");
    EXPECT_FALSE(FindItem(window->GetRuleTree(), components));
    window->AddComponentsCheck();
    window->AddComponentsCheck();
    const auto withComponents = Items(window->GetRuleTree());
    EXPECT_EQ(withComponents.size(), rules.size() + 1);
    QTreeWidgetItem* added = FindItem(window->GetRuleTree(), components);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->checkState(0), Qt::Unchecked);
    EXPECT_EQ(added->parent(), printSpace->parent());
    // The group and the root now show partly ticked.
    EXPECT_EQ(added->parent()->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(window->GetRuleTree()->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
}

TEST_F(ValidationWindowTest, AnotherViewsWindowStartsWithTheLastValidationsTicks)
{
    {
        auto window = MakeWindow();
        window->GetRuleTree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        FindItem(window->GetRuleTree(), QStringLiteral("Check if text defined"))
            ->setCheckState(0, Qt::Checked);
        window->findChild<QCheckBox*>(QStringLiteral("check_1035"))->setChecked(false);
        RunToEnd(*window);
    }
    auto other = MakeWindow();
    for (QTreeWidgetItem* item : Items(other->GetRuleTree())) {
        if (item->childCount() == 0) {
            EXPECT_EQ(item->checkState(0) == Qt::Checked,
                      item->text(0) == QStringLiteral("Check if text defined"))
                << item->text(0).toStdString();
        }
    }
    EXPECT_FALSE(other->findChild<QCheckBox*>(QStringLiteral("check_1035"))->isChecked());
    EXPECT_TRUE(other->findChild<QCheckBox*>(QStringLiteral("check_1036"))->isChecked());
}

TEST_F(ValidationWindowTest, NoRuleTickedValidatesToNoFindingsAndThenEveryRuleStartsTicked)
{
    {
        auto window = MakeWindow();
        window->GetRuleTree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        MakeInvalidPage();
        RunToEnd(*window);
        EXPECT_EQ(Status(*window), QStringLiteral("No validation errors or warnings"));
        EXPECT_EQ(window->GetResultTree()->topLevelItem(0)->childCount(), 0);
    }
    auto other = MakeWindow();
    for (QTreeWidgetItem* item : Items(other->GetRuleTree()))
        EXPECT_EQ(item->checkState(0), Qt::Checked) << item->text(0).toStdString();
}

TEST_F(ValidationWindowTest, FindingsShowByGroupAndLeadToTheirObjects)
{
    MakeInvalidPage();
    auto window = MakeWindow();
    RunToEnd(*window);
    TestSupport::SaveGrab(window.get(), QStringLiteral("ValidationWindowResults"));
    const auto log = m_Host.LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), Ostrel::CUniString("Init validation dialogue")),
              log.end());
    QTreeWidgetItem* root = window->GetResultTree()->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("Validation Results"));
    EXPECT_EQ(Status(*window), QStringLiteral("Document invalid"));
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Notes"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Warnings"));
    EXPECT_EQ(root->child(2)->text(0), QStringLiteral("Errors"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(root->child(i)->isExpanded());
    QTreeWidgetItem* outOfBounds =
        FindItem(window->GetResultTree(), QStringLiteral("Polygon out of document boundaries"));
    ASSERT_TRUE(outOfBounds);
    EXPECT_FALSE(outOfBounds->isExpanded());

    QTreeWidgetItem* border = nullptr;
    QTreeWidgetItem* region = nullptr;
    for (int i = 0; i < outOfBounds->childCount(); ++i) {
        if (outOfBounds->child(i)->text(0) == QStringLiteral("Border"))
            border = outOfBounds->child(i);
        if (outOfBounds->child(i)->text(0).contains(QStringLiteral("r_out")))
            region = outOfBounds->child(i);
    }
    ASSERT_TRUE(border && region);
    m_View.SetDisplayMode(CDisplayMode::GLYPHS);
    m_View.displayModesSet.clear();
    window->GetResultTree()->setCurrentItem(border);
    EXPECT_EQ(m_View.displayModesSet, std::vector<const CDisplayMode*>{&CDisplayMode::BORDER});
    EXPECT_TRUE(m_View.selectedIds.empty());

    window->GetResultTree()->setCurrentItem(region);
    EXPECT_EQ(m_View.displayModesSet.back(), &CDisplayMode::REGIONS);
    EXPECT_EQ(m_View.toolModes, std::vector<int>{m_View.GetDefaultToolMode()});
    EXPECT_EQ(m_View.selectedIds, std::vector<QString>{QStringLiteral("r_out")});
    // Enter on the finding goes to it: the view that shows it takes the keyboard, as the real
    // view does.
    m_View.setFocusPolicy(Qt::StrongFocus);
    window->activateWindow();
    window->GetResultTree()->setFocus();
    ASSERT_FALSE(m_View.hasFocus());
    QTest::keyClick(window->GetResultTree(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_View.hasFocus(); }, 1000));

    // Deleted after the run, the object's finding only shows its description.
    window->GetResultTree()->setCurrentItem(border);
    Layout()->DeleteRegion(0, false);
    m_View.displayModesSet.clear();
    window->GetResultTree()->setCurrentItem(region);
    EXPECT_TRUE(m_View.displayModesSet.empty());
    EXPECT_EQ(m_View.selectedIds.size(), 1u);
    EXPECT_EQ(region->text(0).contains(QStringLiteral("r_out")), true);
}

// The root's picture tells the worst finding: the warning picture for warnings alone, the invalid
// document's once there is an error.
TEST_F(ValidationWindowTest, TheRootShowsTheWarningPictureForWarningsAlone)
{
    Layout()->SetWidth(100);
    Layout()->SetHeight(100);
    Layout()->AddRegion(true);
    Layout()->GetRegion(0)->SetId(Ostrel::CUniString("r_in"), true);
    auto* outline = new Ostrel::CRegionPointList();
    for (auto [x, y] : {std::pair{10, 10}, {60, 10}, {60, 50}, {10, 50}})
        outline->AddPoint(x, y);
    Layout()->GetRegion(0)->SetCoords(outline);
    const auto picture = [](const QTreeWidgetItem* item) {
        return item->icon(0).pixmap(16, 16).toImage();
    };
    auto window = MakeWindow();
    RunToEnd(*window);
    QTreeWidgetItem* root = window->GetResultTree()->topLevelItem(0);
    ASSERT_TRUE(root);
    ASSERT_EQ(FindItem(window->GetResultTree(), QStringLiteral("Errors")), nullptr);
    const QTreeWidgetItem* warnings = FindItem(window->GetResultTree(), QStringLiteral("Warnings"));
    ASSERT_TRUE(warnings);
    EXPECT_EQ(picture(root), picture(warnings));
    TestSupport::SaveGrab(window.get(), QStringLiteral("ValidationWindowWarningsOnly"));

    MakeInvalidPage();
    RunToEnd(*window);
    root = window->GetResultTree()->topLevelItem(0);
    ASSERT_TRUE(FindItem(window->GetResultTree(), QStringLiteral("Errors")));
    EXPECT_NE(picture(root),
              picture(FindItem(window->GetResultTree(), QStringLiteral("Warnings"))));
}

// Every rule on every level reads the page and changes nothing of it: a save afterwards writes
// what it wrote before, and there is nothing to save or undo.
TEST_F(ValidationWindowTest, AValidationChangesNothingASaveWrites)
{
    MakeInvalidPage();
    // An outline with a loop, which the outline rules look into.
    Layout()->AddRegion(true);
    auto* loop = new Ostrel::CRegionPointList();
    for (auto [x, y] : {std::pair{20, 60}, {60, 60}, {20, 80}, {60, 80}})
        loop->AddPoint(x, y);
    Layout()->GetRegion(1)->SetCoords(loop);
    TestSupport::TempFolder before;
    TestSupport::TempFolder after;
    const std::string saved = WrittenPage(Layout(), before, "page.xml");
    auto window = MakeWindow();
    RunToEnd(*window);
    ASSERT_EQ(window->GetResultTree()->topLevelItemCount(), 1);
    EXPECT_EQ(WrittenPage(Layout(), after, "page.xml"), saved);
    EXPECT_FALSE(m_Document.IsModified());
    EXPECT_FALSE(m_Document.GetOperationHistory()->CanUndo());
}

TEST_F(ValidationWindowTest, ValidateDuringARunAndClosingLeaveNoResultBehind)
{
    MakeInvalidPage();
    auto window = MakeWindow();
    auto* busy = new Ostrel::CDocLayoutValidator(Layout(), nullptr, 0x7fffff, 15, nullptr);
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(busy));
    window->findChild<QPushButton*>(QStringLiteral("button_1026"))->click();
    EXPECT_EQ(Status(*window),
              QStringLiteral("Select which points to check and press 'Validate'."));
    while (m_Document.IsAlgorithmRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The run that was going on shows in the open window.
    ASSERT_EQ(window->GetResultTree()->topLevelItemCount(), 1);

    window->findChild<QPushButton*>(QStringLiteral("button_1051"))->click();
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(window->GetResultTree()->topLevelItemCount(), 0);
    EXPECT_EQ(Status(*window),
              QStringLiteral("Select which points to check and press 'Validate'."));
    // A run that ends while the window is hidden keeps its result with the validator.
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(
        new Ostrel::CDocLayoutValidator(Layout(), nullptr, 0x7fffff, 15, nullptr)));
    while (m_Document.IsAlgorithmRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window->Open();
    EXPECT_EQ(window->GetResultTree()->topLevelItemCount(), 0);
    // Deleting the page's region after closing reaches no listener left behind.
    Layout()->DeleteRegion(0, false);
}

// While a run owns the layout the worker may be deleting the objects the findings name: a
// finding picked then only shows its description; once the run is over it leads to its object.
TEST_F(ValidationWindowTest, AFindingPickedDuringARunLooksUpNoObject)
{
    MakeInvalidPage();
    auto window = MakeWindow();
    RunToEnd(*window);
    QTreeWidgetItem* region = nullptr;
    for (QTreeWidgetItem* item : Items(window->GetResultTree()))
        if (!region && item->text(0).contains(QStringLiteral("r_out")))
            region = item;
    ASSERT_TRUE(region);
    m_View.displayModesSet.clear();

    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    window->GetResultTree()->setCurrentItem(region);
    EXPECT_TRUE(m_View.selectedIds.empty());
    EXPECT_TRUE(m_View.toolModes.empty());
    EXPECT_TRUE(m_View.displayModesSet.empty());
    *released = true;
    while (m_Document.IsAlgorithmRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    window->GetResultTree()->setCurrentItem(region->parent());
    window->GetResultTree()->setCurrentItem(region);
    EXPECT_EQ(m_View.selectedIds, std::vector<QString>{QStringLiteral("r_out")});
}

TEST_F(ValidationWindowTest, OpensWhereTheLastWasLeftAndHandsTheFramesKeysOn)
{
    m_Host.SetIntGuiParam(CValidationWindow::PARAM_LEFT, 120);
    m_Host.SetIntGuiParam(CValidationWindow::PARAM_TOP, 80);
    auto window = MakeWindow();
    EXPECT_EQ(window->pos(), QPoint(120, 80));
    window->move(200, 150);
    window->SavePosition();
    EXPECT_EQ(m_Host.GetIntGuiParam(CValidationWindow::PARAM_LEFT), 200);
    EXPECT_EQ(m_Host.GetIntGuiParam(CValidationWindow::PARAM_TOP), 150);
    // A place on a screen that has gone comes back on this one: the window opened out of sight.
    m_Host.SetIntGuiParam(CValidationWindow::PARAM_LEFT, 5000);
    m_Host.SetIntGuiParam(CValidationWindow::PARAM_TOP, -4000);
    const QRect screen = window->screen()->availableGeometry();
    window = MakeWindow();
    EXPECT_TRUE(screen.contains(window->frameGeometry().topLeft()))
        << window->x() << "," << window->y();
    EXPECT_EQ(window->frameGeometry().right(), screen.right());

    // The frame's window holds the commands; its keys reach them from the rule tree.
    int saves = 0;
    int zooms = 0;
    auto* save = new QAction(&m_View);
    save->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_S));
    m_View.addAction(save);
    QObject::connect(save, &QAction::triggered, [&saves] { ++saves; });
    auto* zoom = new QAction(&m_View);
    zoom->setShortcut(QKeySequence(Qt::Key_F8));
    m_View.addAction(zoom);
    QObject::connect(zoom, &QAction::triggered, [&zooms] { ++zooms; });
    QTreeWidget* rules = window->GetRuleTree();
    rules->setFocus();
    rules->setCurrentItem(rules->topLevelItem(0));
    QTest::keyClick(rules, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(rules, Qt::Key_F8);
    QTest::keyClick(rules, Qt::Key_Down);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(zooms, 1);
    // Other keys stay with the tree.
    EXPECT_EQ(rules->currentItem()->text(0), QStringLiteral("General Checks"));
}

// Memory running out while a validation runs ends only the validation: the window says why it
// shows nothing, the page is as it was, and the document runs again. The page's regions all lie
// on one another, so that the overlap rule reports every pair of them, more than the child's
// address space can hold. Memory running out while the window fills its tree is not tested: the
// toolkit's items may crash on a failed allocation instead of throwing, depending on where it
// fails.
TEST_F(ValidationWindowTest, RunningOutOfMemoryEndsOnlyTheValidation)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    Layout()->SetWidth(100);
    Layout()->SetHeight(60);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(Layout()->AddRegion(true));
        Ostrel::CRegion* region = Layout()->GetRegion(i);
        region->SetId(Ostrel::CUniString(QStringLiteral("r%1").arg(i)), true);
        auto* outline = new Ostrel::CRegionPointList();
        for (auto [x, y] : {std::pair{10, 10}, {40, 10}, {40, 40}, {10, 40}})
            outline->AddPoint(x, y);
        region->SetCoords(outline);
    }
    TestSupport::TempFolder folder;
    const auto written = [this, &folder] { return WrittenPage(Layout(), folder, "page.xml"); };
    const std::string saved = written();
    ASSERT_FALSE(saved.empty());
    auto window = MakeWindow();
    const QString failed = QStringLiteral("Could not validate (possibly out of memory)");

    // Each number names the first check that failed in the child.
    const int validated = TestSupport::RunWithinMemoryBound(256ull << 20, [&] {
        m_Host.Prompts().ExpectMessage();
        RunToEnd(*window);
        if (Status(*window) != failed || window->GetResultTree()->topLevelItemCount() != 0)
            return 1;
        const auto asked = m_Host.Prompts().Asked();
        if (asked.size() != 1 || asked[0].caption != QStringLiteral("Out of Memory"))
            return 2;
        if (m_Document.IsModified() || m_Document.GetOperationHistory()->CanUndo())
            return 3;
        if (written() != saved)
            return 4;
        while (Layout()->GetRegionCount() > 2)
            Layout()->DeleteRegion(0, false);
        RunToEnd(*window);
        if (window->GetResultTree()->topLevelItemCount() != 1
            || !FindItem(window->GetResultTree(), QStringLiteral("Overlapping regions")))
            return 5;
        return 0;
    });
    EXPECT_EQ(validated, 0);
}

} // namespace
