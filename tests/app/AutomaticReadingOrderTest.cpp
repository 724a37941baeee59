// The automatic reading orders of the reading-order window on a page whose order the user built:
// they ask before replacing it, take only text regions (a table's cells among them), and undo to
// exactly the order that was there (groups with their ids, captions and kinds, nesting, images,
// regions left out), so that a save after the undo writes back the file that was read; redo gives
// back the automatic order. The graph over the view follows every change without a crash.

#include "DocumentFixture.h"
#include "layoutfiles/LayoutDump.h"
#include "support/Screens.h"

#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include <QMdiSubWindow>

#include <algorithm>
#include <memory>
#include <string>

using namespace Ostrel;

namespace {

class AutomaticReadingOrder : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    // Text regions listed out of position order (t3 above t2 above ... ), an image in the order,
    // t5 in no group, and a table whose cell c1 is referenced. The root is ordered with a caption;
    // below it an unordered group holding an ordered one.
    CDocumentView* OpenOrderedPage(const QString& order = USERS_ORDER)
    {
        const QString body =
            order
            + QStringLiteral(
                "<Layers><Layer id=\"l1\" zIndex=\"0\"><RegionRef regionRef=\"t2\"/></Layer>"
                "</Layers>")
            + QStringLiteral("<TextRegion id=\"t1\">") + Box(20, 400, 480, 480) + TextEquiv("one")
            + QStringLiteral("</TextRegion><TextRegion id=\"t2\">") + Box(20, 200, 480, 280)
            + TextEquiv("two") + QStringLiteral("</TextRegion><ImageRegion id=\"img\">")
            + Box(20, 500, 480, 600) + QStringLiteral("</ImageRegion><TextRegion id=\"t3\">")
            + Box(20, 20, 480, 100) + TextEquiv("three")
            + QStringLiteral("</TextRegion><TextRegion id=\"t5\">") + Box(20, 620, 480, 680)
            + QStringLiteral("</TextRegion><TableRegion id=\"tab\" rows=\"1\" columns=\"1\">")
            + Box(520, 20, 980, 400) + QStringLiteral("<TextRegion id=\"c1\">")
            + Box(530, 30, 970, 390) + TextEquiv("cell")
            + QStringLiteral("</TextRegion></TableRegion>");
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 700, body);
        return view && Idle() ? ShownForEditing(view) : nullptr;
    }

    static inline const QString USERS_ORDER = QStringLiteral(
        "<ReadingOrder><OrderedGroup id=\"ro_user\" caption=\"Main\">"
        "<RegionRefIndexed index=\"0\" regionRef=\"t1\"/>"
        "<UnorderedGroupIndexed id=\"g_side\" caption=\"Side\" index=\"1\">"
        "<RegionRef regionRef=\"img\"/>"
        "<OrderedGroup id=\"g_inner\"><RegionRefIndexed index=\"0\" regionRef=\"t3\"/>"
        "<RegionRefIndexed index=\"1\" regionRef=\"t2\"/></OrderedGroup>"
        "</UnorderedGroupIndexed>"
        "<RegionRefIndexed index=\"2\" regionRef=\"c1\"/>"
        "</OrderedGroup></ReadingOrder>");

    std::string Order()
    {
        const std::string page = Page();
        const std::size_t begin = page.find("<ReadingOrder>");
        const std::size_t end = page.find("</ReadingOrder>");
        if (begin == std::string::npos)
            return {};
        std::string order = page.substr(begin, end - begin);
        order.erase(std::remove(order.begin(), order.end(), '\t'), order.end());
        return order;
    }
    CReadingOrderWindow* OrderWindow()
    {
        Key(Qt::Key_F6);
        Command(32806);
        auto* window = Window()->findChild<CReadingOrderWindow*>();
        return window && window->isVisible() && window->IsReadingOrderTabShown() ? window : nullptr;
    }
    // The view painted with the graph and its labels, as the user sees it.
    void Paint(CReadingOrderWindow* window, const QString& name)
    {
        ActiveView()->viewport()->repaint();
        TestSupport::SaveGrab(ActiveView(), name);
        EXPECT_TRUE(window->isVisible());
    }
};

} // namespace

TEST_F(AutomaticReadingOrder, EachOrderAsksThenUndoesToTheUsersOrderAndRedoesExactly)
{
    ASSERT_NE(OpenOrderedPage(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    ASSERT_NE(before.find("g_inner"), std::string::npos);
    CReadingOrderWindow* window = OrderWindow();
    ASSERT_NE(window, nullptr);
    window->RunCommand(CReadingOrderWindow::ID_LABELS);

    struct Case
    {
        int command;
        const char* name;
        std::vector<const char*> order;
    };
    // Only text regions, never the image nor the table, but the table's cell: by position, or
    // after the regions listed before its table.
    const Case cases[] = {
        {CReadingOrderWindow::ID_TOP_TO_BOTTOM, "top-to-bottom", {"t3", "c1", "t2", "t1", "t5"}},
        {CReadingOrderWindow::ID_AS_IN_LIST, "as-in-list", {"t1", "t2", "t3", "t5", "c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COperation* const step = Document()->GetOperationHistory()->GetCurrentOperation();
        for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Cancel}) {
            m_Prompts.ExpectMessage(answer);
            window->RunCommand(c.command);
            EXPECT_EQ(m_Prompts.Asked().back().caption, "Replace Reading Order");
            EXPECT_EQ(Page(), before);
            EXPECT_EQ(Document()->GetOperationHistory()->GetCurrentOperation(), step);
        }
        m_Prompts.ExpectMessage(PromptAnswer::Yes);
        window->RunCommand(c.command);
        const std::string automatic = Page();
        std::string expected = "<ReadingOrder>\n<OrderedGroup id=\"ro_user\" caption=\"Main\">\n";
        for (std::size_t i = 0; i < c.order.size(); ++i)
            expected += "<RegionRefIndexed regionRef=\"" + std::string(c.order[i]) + "\" index=\""
                        + std::to_string(i) + "\"/>\n";
        expected += "</OrderedGroup>\n";
        EXPECT_EQ(Order(), expected);
        Paint(window, QStringLiteral("automatic-reading-order-") + QLatin1String(c.name));

        ExpectUndoRedo(read, before, automatic);
        Paint(window, QStringLiteral("automatic-reading-order-undone"));
    }
}

// Deleting the regions one by one empties the inner group, then the unordered group, then the
// whole order, with the graph and its labels drawn after each step; the groups stay, empty, and
// are saved so. Undoing them all gives the order back as read.
TEST_F(AutomaticReadingOrder, TheGraphFollowsDeletedRegionsAndEmptiedGroups)
{
    ASSERT_NE(OpenOrderedPage(), nullptr);
    const std::string before = Page();
    CReadingOrderWindow* window = OrderWindow();
    ASSERT_NE(window, nullptr);
    window->RunCommand(CReadingOrderWindow::ID_LABELS);
    const char* ids[] = {"t3", "t2", "img", "tab", "t1"};
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        ActiveView()->SelectObjectById(CUniString(id), false, false);
        ASSERT_EQ(ActiveView()->GetSelectedRegions()->size(), 1u);
        m_Prompts.ExpectDeleteChoice(1);
        Key(Qt::Key_Delete);
        EXPECT_EQ(Order().find(std::string("\"") + id + "\""), std::string::npos);
        Paint(window, QStringLiteral("reading-order-graph-without-") + QLatin1String(id));
        EXPECT_EQ(window->GetReadingOrderTree()->FindItem(CUniString(id)), nullptr);
    }
    EXPECT_EQ(Order(), "<ReadingOrder>\n<OrderedGroup id=\"ro_user\" caption=\"Main\">\n"
                       "<UnorderedGroupIndexed caption=\"Side\" id=\"g_side\" index=\"0\">\n"
                       "<OrderedGroup id=\"g_inner\"/>\n</UnorderedGroupIndexed>\n"
                       "</OrderedGroup>\n");
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        Paint(window, QStringLiteral("reading-order-graph-undone"));
    }
    EXPECT_EQ(Page(), before);
}

// Without a reading order nothing is asked; an unordered root with the program's own group id
// comes back unordered with that id.
TEST_F(AutomaticReadingOrder, PagesWithoutAnOrderOrWithAnUnorderedRootUndoToTheFileRead)
{
    const QString orders[] = {
        QString(),
        QStringLiteral("<ReadingOrder><UnorderedGroup id=\"ro357564684568544579089\">"
                       "<RegionRef regionRef=\"t2\"/><UnorderedGroup id=\"g1\" caption=\"x\">"
                       "<RegionRef regionRef=\"t5\"/></UnorderedGroup>"
                       "</UnorderedGroup></ReadingOrder>"),
    };
    for (const QString& order : orders) {
        SCOPED_TRACE(order.toStdString());
        ASSERT_NE(OpenOrderedPage(order), nullptr);
        const QStringList read = Saved();
        const std::string before = Page();
        CReadingOrderWindow* window = OrderWindow();
        ASSERT_NE(window, nullptr);
        if (!order.isEmpty())
            m_Prompts.ExpectMessage(PromptAnswer::Yes);
        window->RunCommand(CReadingOrderWindow::ID_TOP_TO_BOTTOM);
        const std::string automatic = Page();
        EXPECT_NE(automatic.find("<RegionRefIndexed regionRef=\"t5\" index=\"4\"/>"),
                  std::string::npos);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Page(), before);
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Page(), automatic);
        Key(Qt::Key_Z, Qt::ControlModifier);
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Saved(), read);
        // Closed as the fixture closes its windows, so that the next page is opened afresh.
        delete m_Frame->GetMdiArea()->activeSubWindow();
    }
}

// Groups carry attributes and user-defined content that the editor keeps without using them.
// Through the window's edits (kind, moves, a drop) and an edit elsewhere on the page, their undo
// and redo, each group that survives keeps them, in the model and in the saved file.
TEST_F(AutomaticReadingOrder, GroupsKeepTheirOtherContentThroughEditsUndoRedoAndSave)
{
    const QString order = QStringLiteral(
        "<ReadingOrder><OrderedGroup id=\"ro_user\" caption=\"Main\" type=\"document\" "
        "custom=\"kept {a:1;}\"><UserDefined><UserAttribute name=\"by\" value=\"hand\"/>"
        "</UserDefined><RegionRefIndexed index=\"0\" regionRef=\"t1\"/>"
        "<UnorderedGroupIndexed id=\"g_side\" caption=\"Side\" index=\"1\" region=\"img\" "
        "comments=\"side notes\"><RegionRef regionRef=\"img\"/>"
        "<OrderedGroup id=\"g_inner\" continuation=\"true\"><UserDefined>"
        "<UserAttribute name=\"n\" value=\"2\"/></UserDefined>"
        "<RegionRefIndexed index=\"0\" regionRef=\"t3\"/>"
        "<RegionRefIndexed index=\"1\" regionRef=\"t2\"/></OrderedGroup>"
        "</UnorderedGroupIndexed><RegionRefIndexed index=\"2\" regionRef=\"c1\"/>"
        "</OrderedGroup></ReadingOrder>");
    ASSERT_NE(OpenOrderedPage(order), nullptr);
    const QStringList read = Saved();
    const auto dump = [this] { return LayoutDump::ReadingOrder(Document()->GetDocumentLayout()); };
    const std::string before = dump();
    ASSERT_NE(before.find("ordered caption=Main type=document custom=kept {a:1;} <UserDefined>"),
              std::string::npos)
        << before;
    CReadingOrderWindow* window = OrderWindow();
    ASSERT_NE(window, nullptr);
    CObjectTree* tree = window->GetReadingOrderTree();

    tree->setCurrentItem(tree->FindItem(CUniString("g_inner")));
    window->RunCommand(CReadingOrderWindow::ID_TOGGLE_ORDERED);
    tree->setCurrentItem(tree->FindItem(CUniString("t1")));
    window->RunCommand(CReadingOrderWindow::ID_MOVE_DOWN);
    window->DropOnReadingOrder(tree->FindItem(CUniString("g_inner")),
                               tree->FindItem(CUniString("ro_user")));
    ActiveView()->SelectObjectById(CUniString("t5"), false, false);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    const std::string edited =
        "ordered caption=Main type=document custom=kept {a:1;} "
        "<UserDefined><UserAttribute name=\"by\" value=\"hand\"/></UserDefined>\n"
        "  group g_side\n"
        "    unordered caption=Side region=img comments=side notes\n"
        "      ref img\n"
        "  ref t1\n"
        "  ref c1\n"
        "  group g_inner\n"
        "    unordered caption= continuation=true "
        "<UserDefined><UserAttribute name=\"n\" value=\"2\"/></UserDefined>\n"
        "      ref t3\n"
        "      ref t2\n";
    EXPECT_EQ(dump(), edited);
    TestSupport::SaveGrab(window, QStringLiteral("reading-order-groups-with-their-content"));

    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Document()->IsModified());
    CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
    std::unique_ptr<CDocumentLayout> saved(
        reader.ReadDocLayout(Path(QStringLiteral("page.xml")).toUtf8().constData()));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "");
    EXPECT_EQ(LayoutDump::ReadingOrder(saved.get()), edited);

    for (int step = 0; step < 4; ++step)
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dump(), before);
    for (int step = 0; step < 4; ++step)
        Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(dump(), edited);
    for (int step = 0; step < 4; ++step)
        Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Saved(), read);
}
