// What the take-over of a run gives the view's validation window: a validator's result only
// while the window shows, and the components rule after a new black-and-white image was loaded
// or made.

#include "analysis/BorderEraser.h"
#include "analysis/LoadNewImage.h"
#include "document/ValidationDialog.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "support/TempFolder.h"
#include "validation/DocLayoutValidator.h"

#include "UndoFixture.h"

#include <QCoreApplication>
#include <QImage>

using namespace Ostrel;

namespace {

// Records what the take-over sends to the window. The test sets the open flag itself to decide
// whether the window counts as showing.
class RecordingValidationDialog : public CValidationDialog
{
public:
    void Open() override { open = true; }
    bool IsOpen() const override { return open; }
    void ShowResults(CValidationMessageTree results) override
    {
        // A null tree is recorded as an empty string, so a call without results still leaves an
        // entry.
        shown.push_back(results ? results->GetCaption() : QString());
    }
    void AddComponentsCheck() override { ++componentsOffered; }
    void SavePosition() override {}
    void UpdateTitle() override {}

    bool open = false;
    std::vector<QString> shown;
    int componentsOffered = 0;
};

class ValidationTakeOverTest : public UndoFixture
{
protected:
    void SetUp() override
    {
        UndoFixture::SetUp();
        m_View.validationDialog = &m_Window;
    }
    // Pumps events until the document reports the run as over, so that work queued for this thread
    // can be handled meanwhile. A refused start leaves this helper by the ASSERT, not the calling
    // test.
    void RunToEnd(CAlgorithm* algorithm)
    {
        ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(algorithm));
        while (m_Document.IsAlgorithmRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    RecordingValidationDialog m_Window;
};

TEST_F(ValidationTakeOverTest, ResultsReachOnlyAShowingWindow)
{
    RunToEnd(new CDocLayoutValidator(Layout(), nullptr, 0x7fffff, 15, nullptr));
    EXPECT_TRUE(m_Window.shown.empty());
    m_Window.open = true;
    RunToEnd(new CDocLayoutValidator(Layout(), nullptr, 0x7fffff, 15, nullptr));
    // Exactly one entry also shows that the result of the first run was not kept and delivered
    // once the window opened.
    EXPECT_EQ(m_Window.shown, std::vector<QString>{QStringLiteral("Validation Results")});
    EXPECT_EQ(m_Window.componentsOffered, 0);
}

TEST_F(ValidationTakeOverTest, ANewBlackAndWhiteImageOffersTheComponentsRule)
{
    TestSupport::TempFolder folder;
    QImage page(120, 80, QImage::Format_Mono);
    page.fill(1);
    // A block of 30 by 20 pixels with index 0 on a background of index 1.
    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 60; ++x)
            page.setPixel(x, y, 0);
    ASSERT_TRUE(page.save(folder.QPath("page.png")));
    RunToEnd(new CLoadNewImage(true, CUniString(folder.QPath("page.png"))));
    ASSERT_TRUE(m_Document.GetBiLevelImage());
    EXPECT_EQ(m_Window.componentsOffered, 1);

    auto* border = new CRegionPointList();
    // The corners lie 5 pixels inside the 120 by 80 page, so the block stays within the border.
    for (auto [x, y] : {std::pair{5, 5}, {115, 5}, {115, 75}, {5, 75}})
        border->AddPoint(x, y);
    Layout()->SetBorder(border);
    // The counter runs on through the test: 1 after the load, 2 after the erasing.
    RunToEnd(new CBorderEraser(m_Document.GetBiLevelImage(), Layout()->GetBorder()));
    EXPECT_EQ(m_Window.componentsOffered, 2);
    // A failed load offers nothing.
    RunToEnd(new CLoadNewImage(true, CUniString(folder.QPath("missing.png"))));
    EXPECT_EQ(m_Window.componentsOffered, 2);
}

} // namespace
