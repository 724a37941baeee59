// Pairing a page's colour and black-and-white images as a page opens in the program: the choices
// the user gets, and the checks of a partner's kind and size.

#include "DocumentFixture.h"

#include <QSignalSpy>

#include "layout/DocumentLayout.h"

using Kind = TestSupport::ScriptedPromptService::Kind;

TEST_F(DocumentFixture, OffersTheFoundPartnerAndUsesIt)
{
    StartApp();
    WriteColourImage(QStringLiteral("page.tif"), 120, 90);
    WriteBiLevelImage(QStringLiteral("page_b.tif"), 120, 90);
    const QString layout =
        WritePage(QStringLiteral("page.xml"), QStringLiteral("page.tif"), 120, 90, QString());
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Document Images for page.xml (page.tif)"));
    EXPECT_EQ(asked[0].picture, Ostrel::CImageQuestion::PICTURE_BILEVEL_WANTED);
    EXPECT_TRUE(asked[0].text.contains(
        QStringLiteral("[Use  page_b.tif|Continue without black-and-white image|"
                       "Select an image file|Cancel]")));
    Ostrel::CQuilloraDoc* document = ActiveView()->GetDocument();
    ASSERT_NE(document->GetBiLevelImage(), nullptr);
    EXPECT_EQ(QString::fromUtf8(document->GetDocumentLayout()->GetImageFileNameBW()),
              QStringLiteral("page_b.tif"));
    EXPECT_EQ(ActiveChild()->windowTitle(),
              QStringLiteral("page.xml   (Colour Image: page.tif,  B/W Image: page_b.tif)"));
}

TEST_F(DocumentFixture, CancelInThePartnerQuestionOpensNothing)
{
    StartApp();
    WriteColourImage(QStringLiteral("c.tif"), 60, 40);
    const QString layout =
        WritePage(QStringLiteral("c.xml"), QStringLiteral("c.tif"), 60, 40, QString());
    QSignalSpy ticks(m_Frame.get(), &Ostrel::CMainFrame::CloseTimerTicked);
    m_Prompts.ExpectChoice(2); // Continue, Select, Cancel
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(WindowCount(), 0);
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(
        QStringLiteral("[Continue without black-and-white image|Select an image file|Cancel]")));
}

TEST_F(DocumentFixture, AGivenPartnerIsCheckedForKindAndSize)
{
    StartApp();
    WriteColourImage(QStringLiteral("col.tif"), 60, 40);
    WriteColourImage(QStringLiteral("other.tif"), 60, 40);
    WriteBiLevelImage(QStringLiteral("small.tif"), 30, 20);
    const QString layout = WritePage(QStringLiteral("g.xml"), QString(), 60, 40, QString());
    struct Case
    {
        const char* partner;
        QString message;
    };
    const Case cases[] = {
        {"other.tif", QStringLiteral("The selected image is no black-and-white image! ")
                          + Path(QStringLiteral("other.tif"))},
        {"small.tif",
         QStringLiteral("Colour and black-and-white image don't have the same dimensions!")},
    };
    int asked = 0;
    for (const Case& test : cases) {
        m_Prompts.ExpectChoice(0); // continue without
        ASSERT_TRUE(m_App->OpenLayoutDocumentWithImages(
            Ostrel::CUniString(layout), Ostrel::CUniString(Path(QStringLiteral("col.tif"))),
            Ostrel::CUniString(Path(QLatin1String(test.partner)))));
        ASSERT_TRUE(WaitReady(ActiveView()));
        EXPECT_EQ(ActiveView()->GetDocument()->GetBiLevelImage(), nullptr);
        const auto questions = m_Prompts.Asked();
        ASSERT_EQ(static_cast<int>(questions.size()), ++asked);
        EXPECT_TRUE(questions.back().text.startsWith(test.message))
            << questions.back().text.toStdString();
        delete ActiveChild();
    }
}

TEST_F(DocumentFixture, APageSizeOtherThanTheImagesIsReportedAndCorrected)
{
    StartApp();
    WriteBiLevelImage(QStringLiteral("bw.tif"), 64, 32);
    const QString layout =
        WritePage(QStringLiteral("d.xml"), QStringLiteral("bw.tif"), 100, 50, QString());
    m_Prompts.ExpectChoice(0);
    m_Prompts.ExpectMessage();
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(layout)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    const auto asked = m_Prompts.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].picture, Ostrel::CImageQuestion::PICTURE_COLOUR_WANTED);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Wrong Image Dimensions"));
    EXPECT_TRUE(
        asked[1].text.contains(QStringLiteral("    XML: 100 x 50 pixel\n  Image: 64 x 32 pixel")));
    EXPECT_EQ(ActiveView()->GetDocument()->GetDocumentLayout()->GetWidth(), 64);
}
