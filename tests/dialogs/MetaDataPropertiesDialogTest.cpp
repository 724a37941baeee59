// The meta data window: the page identifier's checks, "Generate ID", writing without an undo
// step, and following the document and its view.

#include "PropertiesFixture.h"
#include "dialogs/objects/MetaDataPropertiesDialog.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "support/Screens.h"
#include "support/TempFolder.h"
#include "support/WaitingAlgorithm.h"

#include <QScopeGuard>
#include <QTest>

using namespace Ostrel;

namespace {

class MetaDataPropertiesDialogTest : public PropertiesFixture
{
protected:
    void SetUp() override
    {
        PropertiesFixture::SetUp();
        m_Dialog = std::make_unique<CMetaDataPropertiesDialog>(m_Host, m_ObjectHost, nullptr);
        m_Dialog->show();
        m_Dialog->Refresh(&m_Document);
    }
    void TearDown() override
    {
        m_Dialog.reset();
        PropertiesFixture::TearDown();
    }
    QLineEdit* IdBox() { return Row<QLineEdit>(*m_Dialog, "GtsId"); }

    std::unique_ptr<CMetaDataPropertiesDialog> m_Dialog;
};

} // namespace

TEST_F(MetaDataPropertiesDialogTest, TheIdentifierMustBeAFreeValidXmlId)
{
    TestSupport::SaveGrab(m_Dialog.get(), QStringLiteral("MetaDataPropertiesDialog"));
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Meta Data for page.xml"));
    m_Dialog->Refresh(nullptr);
    Layout()->SetGtsId(CUniString("pc-0001"));
    Layout()->AddRegion(true);
    const QString inUse = Layout()->GetRegion(0)->GetId();
    m_Dialog->Refresh(&m_Document);
    const QString invalid = QStringLiteral(
        " is invalid.\nSee the definition of the XML type 'ID' for possible values.");
    struct Case
    {
        QString typed;
        QString error;
    };
    const Case cases[] = {
        {inUse, QStringLiteral("The ID ") + inUse + QStringLiteral(" is already in use.\n")},
        {QStringLiteral("1st"),
         QStringLiteral("The ID 1st is invalid.\nIDs must not start with a numeral.\nSee the "
                        "definition of the XML type 'ID' for possible values.")},
        {QStringLiteral("my page"), QStringLiteral("The ID my page") + invalid},
        {QStringLiteral("pc:1"), QStringLiteral("The ID pc:1") + invalid},
        {QStringLiteral("-a"), QStringLiteral("The ID -a") + invalid},
    };
    for (const Case& c : cases) {
        Type(IdBox(), c.typed);
        m_Host.Prompts().ExpectMessage();
        Click(*m_Dialog, "ok");
        ASSERT_FALSE(m_Host.Prompts().Asked().empty());
        EXPECT_EQ(m_Host.Prompts().Asked().back().text,
                  QStringLiteral("Some values are not valid:\n\n") + c.error);
        EXPECT_EQ(Layout()->GetGTSID(), QStringLiteral("pc-0001")) << c.typed.toStdString();
        EXPECT_TRUE(m_Dialog->isVisible());
    }

    // The identifier it has passes, and so does a new valid one; neither is an undo step.
    const int steps = HistorySize();
    Type(IdBox(), QStringLiteral("pc-0001"));
    EXPECT_FALSE(m_Dialog->HasChanges());
    Type(IdBox(), QStringLiteral("page_2.a"));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(Layout()->GetGTSID(), QStringLiteral("page_2.a"));
    EXPECT_EQ(HistorySize(), steps);
    EXPECT_FALSE(m_Dialog->isVisible());
}

TEST_F(MetaDataPropertiesDialogTest, GenerateIdProposesAValidIdFromTheImageName)
{
    struct Case
    {
        const char* file;
        const char* id;
    };
    for (const Case& c :
         {Case{"/scans/my scan.v2.tif", "pc-my_scan"}, Case{"/scans/page:7+x.png", "pc-page_7_x"},
          Case{"/scans/noextension", ""}}) {
        const QString id = CMetaDataPropertiesDialog::ProposeId(QString::fromUtf8(c.file));
        EXPECT_EQ(id, QLatin1String(c.id)) << c.file;
        if (!id.isEmpty()) {
            EXPECT_TRUE(CMetaDataPropertiesDialog::IsValidXmlId(id)) << c.file;
        }
    }

    auto* image = new COpenCvColourImage();
    image->SetFileName(CUniString("my scan.v2.tif"));
    m_Document.SetColourImage(image);
    Click(*m_Dialog, "generic1");
    EXPECT_EQ(IdBox()->text(), QStringLiteral("pc-my_scan"));
    EXPECT_TRUE(Layout()->GetGTSID().isEmpty()) << "the proposal waits for the apply";
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Meta Data for page.xml*"))
        << "a pending change, as one typed";
    m_Dialog->Apply();
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Meta Data for page.xml"));
    EXPECT_EQ(Layout()->GetGTSID(), QStringLiteral("pc-my_scan"));
    EXPECT_TRUE(m_Document.IsModified());

    // The file with that identifier passes the schema.
    m_Host.withSchema = true;
    Layout()->SetWidth(10);
    Layout()->SetHeight(10);
    Layout()->SetImageFileNameBW("my scan.v2.tif");
    TestSupport::TempFolder folder;
    CMsXmlDocLayoutWriter writer(m_Host.GetValidatorProvider()->GetLatestValidator());
    EXPECT_TRUE(writer.WriteDocLayout(Layout(), folder.Path("page.xml").c_str(), true))
        << writer.GetErrorMsg().toStdString();
}

TEST_F(MetaDataPropertiesDialogTest, SwitchingDocumentsAsksAndAClosedViewEmptiesTheWindow)
{
    auto document = std::make_unique<CQuilloraDoc>();
    document->OnNewDocument();
    document->SetTitle(CUniString("other.xml"));
    auto view = std::make_unique<RecordingView>();
    document->SetView(view.get());

    auto* creator = Row<QPlainTextEdit>(*m_Dialog, "Creator");
    ASSERT_NE(creator, nullptr);
    creator->setFocus();
    QTest::keyClicks(creator, QStringLiteral("me"));
    EXPECT_TRUE(m_Dialog->windowTitle().endsWith(QLatin1Char('*')));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    m_Dialog->Refresh(document.get());
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_EQ(m_Host.Prompts().Asked()[0].caption, QStringLiteral("Apply Changes"));
    EXPECT_EQ(Layout()->GetCreator(), QStringLiteral("me"));
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Meta Data for other.xml"));

    view.reset();
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Meta Data"));
    EXPECT_EQ(m_Dialog->GetRowCount(), 0);
    EXPECT_FALSE(m_Dialog->findChild<QPushButton*>(QStringLiteral("ok"))->isEnabled());
    document->SetView(nullptr);
}

// "[...]" leaves values alone only where it stands for values that differ: a text of one page
// that starts with it (a transcriber's mark of an omission) is written, not silently dropped.
TEST_F(MetaDataPropertiesDialogTest, ATextThatStartsWithTheDifferingMarkIsWritten)
{
    const std::pair<const char*, QString> typed[] = {{"Creator", QStringLiteral("[...] unknown")},
                                                     {"Comments", QStringLiteral("[...]")}};
    for (const auto& [row, text] : typed) {
        auto* box = Row<QPlainTextEdit>(*m_Dialog, row);
        ASSERT_NE(box, nullptr) << row;
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    EXPECT_TRUE(m_Dialog->HasChanges());
    Click(*m_Dialog, "ok");
    EXPECT_FALSE(m_Dialog->isVisible());
    EXPECT_EQ(QString(Layout()->GetCreator()), QStringLiteral("[...] unknown"));
    EXPECT_EQ(QString(Layout()->GetComments()), QStringLiteral("[...]"));
    EXPECT_TRUE(m_Document.IsModified());
}

// Texts are held as the page's reader gave them, references already resolved: a comment that
// reads "&amp;" or "&lt;" (an XML sample quoted in it) is shown as it reads, and an edit of it
// keeps that text (decoding it once more turned it into "&" and "<").
TEST_F(MetaDataPropertiesDialogTest, ATextThatReadsLikeAReferenceIsShownAndKeptAsItReads)
{
    const QString comments = QStringLiteral("write &amp; for & and &lt; for <");
    Layout()->SetComments(CUniString(comments));
    m_Dialog->Refresh(nullptr);
    m_Dialog->Refresh(&m_Document);
    auto* box = Row<QPlainTextEdit>(*m_Dialog, "Comments");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->toPlainText(), comments);
    EXPECT_FALSE(m_Dialog->HasChanges());

    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral("."));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(QString(Layout()->GetComments()), comments + QLatin1Char('.'));
}

// While a run owns the page nothing can be written: OK leaves the window open with what was typed
// instead of closing it as if the values were applied.
TEST_F(MetaDataPropertiesDialogTest, OkDuringARunKeepsTheTypedValuesForAfterIt)
{
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    auto* box = Row<QPlainTextEdit>(*m_Dialog, "Comments");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("typed during the run"));
    Click(*m_Dialog, "ok");
    EXPECT_TRUE(m_Dialog->isVisible());
    EXPECT_EQ(box->toPlainText(), QStringLiteral("typed during the run"));
    EXPECT_NE(QString(Layout()->GetComments()), QStringLiteral("typed during the run"));

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document.IsAlgorithmRunning(); }, 10000));
    Click(*m_Dialog, "ok");
    EXPECT_FALSE(m_Dialog->isVisible());
    EXPECT_EQ(QString(Layout()->GetComments()), QStringLiteral("typed during the run"));
    EXPECT_TRUE(m_Document.IsModified());
}

// Values typed for a page whose run is going on cannot be applied yet: another document coming to
// the front leaves the window with them and their page, as its title says, instead of dropping
// them without a question.
TEST_F(MetaDataPropertiesDialogTest, TypingForARunningPageSurvivesAnotherDocumentComingToTheFront)
{
    auto other = std::make_unique<CQuilloraDoc>();
    other->OnNewDocument();
    other->SetTitle(CUniString("other.xml"));
    auto otherView = std::make_unique<RecordingView>();
    other->SetView(otherView.get());

    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    auto* box = Row<QPlainTextEdit>(*m_Dialog, "Comments");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("typed during the run"));
    m_Dialog->Refresh(other.get());
    EXPECT_TRUE(m_Host.Prompts().Asked().empty());
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Meta Data for page.xml*"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("typed during the run"));

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document.IsAlgorithmRunning(); }, 10000));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    m_Dialog->Refresh(other.get());
    EXPECT_EQ(QString(Layout()->GetComments()), QStringLiteral("typed during the run"));
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Meta Data for other.xml"));
    m_Dialog->Refresh(nullptr);
    other->SetView(nullptr);
}

// Closing the window while a run owns the page asks about what was typed: the values cannot be
// applied yet, so Yes keeps them in the open window for after the run, as Cancel does; only No
// drops them.
TEST_F(MetaDataPropertiesDialogTest, ClosingDuringARunAsksAndKeepsTheTypedValuesUnlessDropped)
{
    auto released = std::make_shared<std::atomic<bool>>(false);
    // A failed check must not leave the run holding the page.
    const auto release = qScopeGuard([released] { *released = true; });
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    auto* box = Row<QPlainTextEdit>(*m_Dialog, "Comments");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("typed during the run"));
    for (const PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::Cancel}) {
        const std::size_t asked = m_Host.Prompts().Asked().size();
        m_Host.Prompts().ExpectMessage(answer);
        m_Dialog->close();
        ASSERT_EQ(m_Host.Prompts().Asked().size(), asked + 1);
        EXPECT_EQ(m_Host.Prompts().Asked().back().text, QStringLiteral("Apply changes?"));
        EXPECT_TRUE(m_Dialog->isVisible());
        EXPECT_EQ(box->toPlainText(), QStringLiteral("typed during the run"));
    }

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document.IsAlgorithmRunning(); }, 10000));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(QString(Layout()->GetComments()), QStringLiteral("typed during the run"));

    m_Dialog->show();
    m_Dialog->Refresh(&m_Document);
    released->store(false);
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    box = Row<QPlainTextEdit>(*m_Dialog, "Comments");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral(" dropped"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::No);
    m_Dialog->close();
    EXPECT_FALSE(m_Dialog->isVisible());
    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document.IsAlgorithmRunning(); }, 10000));
    EXPECT_EQ(QString(Layout()->GetComments()), QStringLiteral("typed during the run"));
}
