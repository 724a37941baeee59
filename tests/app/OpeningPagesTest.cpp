// Opening pages: the folder that quick open gives a page's images finds them there and serves that
// page only, a proposal that vanished or is a link to the current page keeps that page open, and
// a layout path that is no plain file is refused without waiting on it.

#include "dialogs/document/QuickOpenDialog.h"

#include "DocumentFixture.h"

#include <QCheckBox>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace Ostrel;

namespace {

constexpr int CONTINUE_WITHOUT_PARTNER = 0;
// The choices of a first image that failed: "Select an image file", "Cancel".
constexpr int CANCEL_AFTER_FAILURE = 1;

} // namespace

class OpeningPages : public DocumentFixture
{
protected:
    // The window of the page name.xml of folder, with its black-and-white image name.tif.
    CChildFrame* OpenPageOfFolder(const QString& folder, const QString& name)
    {
        QDir().mkpath(Path(folder));
        const QString base = folder + QLatin1Char('/') + name;
        WriteBiLevelImage(base + QStringLiteral(".tif"), 40, 30);
        const QString page =
            WritePage(base + QStringLiteral(".xml"), name + QStringLiteral(".tif"), 40, 30, {});
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
        if (!m_App->OpenLayoutDocument(CUniString(page)) || !WaitReady(ActiveView()))
            return nullptr;
        return ActiveChild();
    }
};

// Quick open to a page that is open already only brings its window up. The folder it gave for
// the images of the page it meant to load must not serve the next page that misses its image:
// that page would be paired with another book's image of the same name, and its save would
// point there.
TEST_F(OpeningPages, AQuickOpenThatLoadsNothingLeavesNoImageFolderForTheNextPage)
{
    StartApp();
    CChildFrame* first = OpenPageOfFolder(QStringLiteral("book1"), QStringLiteral("page1"));
    CChildFrame* second = OpenPageOfFolder(QStringLiteral("book1"), QStringLiteral("page2"));
    ASSERT_TRUE(first && second);
    QDir().mkpath(Path(QStringLiteral("book2")));
    const QString other =
        WritePage(QStringLiteral("book2/page2.xml"), QStringLiteral("page2.tif"), 40, 30, {});

    m_Frame->GetMdiArea()->setActiveSubWindow(first);
    {
        CQuickOpenDialog dialog(first->GetDocument(), m_Frame.get(), m_App.get(), nullptr);
        dialog.findChild<QCheckBox*>(QStringLiteral("check_1022"))->setChecked(false);
        dialog.findChild<QPushButton*>(QStringLiteral("button_1010"))->click();
    }
    EXPECT_EQ(ActiveChild(), second);
    EXPECT_EQ(WindowCount(), 2);

    const std::size_t before = m_Prompts.Asked().size();
    m_Prompts.ExpectChoice(CANCEL_AFTER_FAILURE);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(other)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 10000));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), before + 1);
    // Not taken from the other book: the page's own image is missing.
    EXPECT_TRUE(
        asked.back().text.startsWith(QStringLiteral("File not found ") + Path("book2/page2.tif")))
        << asked.back().text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return WindowCount() == 2; }, 10000));
}

// A named pipe that carries a page's name (handed over by another program, or dropped) would hold
// the whole editor, with the unsaved work of its other pages, until something writes to it.
TEST_F(OpeningPages, ALayoutPathThatIsANamedPipeIsRefusedWithoutWaitingOnIt)
{
    StartApp();
    const QString pipe = Path(QStringLiteral("page.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A writer for each reader until the test ends, so that an editor that reads the pipe is
    // not left waiting for ever.
    std::atomic<bool> done{false};
    std::thread writer([name = QFile::encodeName(pipe), &done] {
        while (!done) {
            const int fd = ::open(name.constData(), O_WRONLY);
            if (fd < 0)
                return;
            (void)!::write(fd, "<x/>", 4);
            ::close(fd);
        }
    });
    m_Prompts.ExpectMessage();
    m_Frame->OnFileHandedOver(CUniString(pipe));
    const int windows = WindowCount();
    done = true;
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (reader >= 0)
        ::close(reader);

    EXPECT_EQ(windows, 0);
    const auto asked = m_Prompts.Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Cannot open the file ") + pipe))
        << asked[0].text.toStdString();
}

// Pages in one folder, their images in another: once the user has picked the first page's image,
// quick open finds the next page's image in that folder too, also by a name written on another
// system (a folder before a backslash, other letter case).
TEST_F(OpeningPages, QuickOpenFindsTheNextImageInTheFolderOfThePreviousOne)
{
    StartApp();
    QDir().mkpath(Path(QStringLiteral("pages")));
    QDir().mkpath(Path(QStringLiteral("scans")));
    WriteBiLevelImage(QStringLiteral("scans/p1.tif"), 40, 30);
    WriteBiLevelImage(QStringLiteral("scans/p2.tif"), 40, 30);
    const QString first =
        WritePage(QStringLiteral("pages/p1.xml"), QStringLiteral("p1.tif"), 40, 30, {});
    WritePage(QStringLiteral("pages/p2.xml"), QStringLiteral("old\\P2.TIF"), 40, 30, {});
    m_Prompts.ExpectChoice(0); // select an image file
    m_Prompts.ExpectOpenFiles({Path(QStringLiteral("scans/p1.tif"))});
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(first)));
    ASSERT_TRUE(WaitReady(ActiveView()));

    const std::size_t before = m_Prompts.Asked().size();
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    {
        CQuickOpenDialog dialog(ActiveView()->GetDocument(), m_Frame.get(), m_App.get(), nullptr);
        dialog.findChild<QPushButton*>(QStringLiteral("button_1010"))->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return WindowCount() == 1; }, 10000));
    ASSERT_TRUE(WaitReady(ActiveView()));
    // Only the partner question: no "File not found".
    EXPECT_EQ(m_Prompts.Asked().size(), before + 1);
    const COpenCvImage* image = ActiveView()->GetDocument()->GetBiLevelImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QString(image->GetFilePath()), Path(QStringLiteral("scans/p2.tif")));
}

// The next page is removed (by another program, or by the user in a file manager) while the quick
// open shows it: the box says it cannot be opened, and the page the user is on stays open.
TEST_F(OpeningPages, AProposedPageThatVanishedBeforeTheOpenKeepsTheCurrentPage)
{
    StartApp();
    CChildFrame* first = OpenPageOfFolder(QStringLiteral("book"), QStringLiteral("page1"));
    ASSERT_TRUE(first);
    const QString next =
        WritePage(QStringLiteral("book/page2.xml"), QStringLiteral("page2.tif"), 40, 30, {});
    m_Prompts.ExpectMessage();
    {
        CQuickOpenDialog dialog(first->GetDocument(), m_Frame.get(), m_App.get(), nullptr);
        ASSERT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("check_1022"))->isChecked());
        ASSERT_TRUE(QFile::remove(next));
        dialog.findChild<QPushButton*>(QStringLiteral("button_1010"))->click();
    }
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("Cannot open the file %1:\nNo such file or directory").arg(next));
    QTest::qWait(50);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(ActiveChild(), first);
}

// A page that is a link to the page the user is on: choosing it only brings that page up, and
// "Close current" must not close it.
TEST_F(OpeningPages, AProposedLinkToTheCurrentPageKeepsItOpen)
{
    StartApp();
    CChildFrame* first = OpenPageOfFolder(QStringLiteral("book"), QStringLiteral("page1"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(QFile::link(QStringLiteral("page1.xml"), Path(QStringLiteral("book/page2.xml"))));
    {
        CQuickOpenDialog dialog(first->GetDocument(), m_Frame.get(), m_App.get(), nullptr);
        ASSERT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("check_1022"))->isChecked());
        dialog.findChild<QPushButton*>(QStringLiteral("button_1010"))->click();
    }
    QTest::qWait(50);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(ActiveChild(), first);
}

// Quick open with "Close current" asks about the changes of the page being left before the next
// page brings up its own questions, which hid it; cancelled, the next page is not opened.
TEST_F(OpeningPages, QuickOpenAsksAboutThePageLeftBeforeOpeningTheNext)
{
    StartApp();
    CChildFrame* first = OpenPageOfFolder(QStringLiteral("book"), QStringLiteral("page1"));
    ASSERT_TRUE(first);
    WriteBiLevelImage(QStringLiteral("book/page2.tif"), 40, 30);
    WritePage(QStringLiteral("book/page2.xml"), QStringLiteral("page2.tif"), 40, 30, {});
    first->GetDocument()->SetModifiedFlag(true);

    std::size_t before = m_Prompts.Asked().size();
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    {
        CQuickOpenDialog dialog(first->GetDocument(), m_Frame.get(), m_App.get(), nullptr);
        dialog.findChild<QPushButton*>(QStringLiteral("button_1010"))->click();
    }
    ASSERT_EQ(m_Prompts.Asked().size(), before + 1);
    EXPECT_EQ(m_Prompts.Asked().back().text, QStringLiteral("Save changes to page1.xml"));
    QTest::qWait(50);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(first->GetDocument()->IsModified());

    before = m_Prompts.Asked().size();
    m_Prompts.ExpectMessage(PromptAnswer::No);
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    {
        CQuickOpenDialog dialog(first->GetDocument(), m_Frame.get(), m_App.get(), nullptr);
        dialog.findChild<QPushButton*>(QStringLiteral("button_1010"))->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Prompts.AllAnswered(); }, 10000));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), before + 2);
    EXPECT_EQ(asked[before].text, QStringLiteral("Save changes to page1.xml"));
    EXPECT_EQ(asked[before + 1].kind, TestSupport::ScriptedPromptService::Kind::Choice);
    ASSERT_TRUE(QTest::qWaitFor([this] { return WindowCount() == 1; }, 10000));
    ASSERT_TRUE(WaitReady(ActiveView()));
    EXPECT_TRUE(QString(ActiveView()->GetDocument()->GetTitle()).startsWith("page2"));
}
