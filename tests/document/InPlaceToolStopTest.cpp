// An in-place image tool (border eraser, noise removal) stopped before its labelling ends: the
// image and its components are put back as they were, and no undo step is left.

#include "analysis/BorderEraser.h"
#include "analysis/PepperNoiseFilter.h"
#include "foundation/Algorithm.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include "UndoFixture.h"

#include <QCoreApplication>

#include <functional>

using namespace Ostrel;

namespace {

class InPlaceToolStopTest : public UndoFixture
{
protected:
    // A large page of specks, so that the worker is still erasing or labelling when the stop
    // signal comes right after the start: a speck every 40 pixels and a block, and a border.
    void SetUp() override
    {
        UndoFixture::SetUp();
        COpenCvImage* image = COpenCvBiLevelImage::Create(3000, 2000, RGBCOLOUR_WHITE);
        for (int y = 5; y < 2000; y += 40)
            for (int x = 5; x < 3000; x += 40)
                image->SetBlack(x, y);
        for (int y = 500; y < 600; ++y)
            for (int x = 500; x < 700; ++x)
                image->SetBlack(x, y);
        m_Document.SetBiLevelImage(image);
        auto* components = new CConnectedComponents();
        ASSERT_TRUE(components->CreateFromImage(image, true, true, 0, nullptr, nullptr));
        m_Document.SetConnectedComponents(components);
        auto* border = new CRegionPointList();
        border->AddPoint(100, 100);
        border->AddPoint(2900, 100);
        border->AddPoint(2900, 1900);
        border->AddPoint(100, 1900);
        Layout()->SetBorder(border);
    }

    // The image's pixels and the components' boxes.
    std::pair<std::vector<uchar>, std::vector<int>> State()
    {
        std::vector<int> boxes;
        CConnectedComponents* components = m_Document.GetConnectedComponents();
        for (int i = 0; components && i < components->GetCcCount(); ++i) {
            const CConnectedComponent* c = components->GetCC(i);
            boxes.insert(boxes.end(), {c->GetX1(), c->GetY1(), c->GetX2(), c->GetY2()});
        }
        const cv::Mat pixels = m_Document.GetBiLevelImage()->GetMat();
        return {std::vector<uchar>(pixels.datastart, pixels.dataend), boxes};
    }
};

TEST_F(InPlaceToolStopTest, StoppedBeforeItsLabellingEndsLeavesImageAndComponents)
{
    const auto before = State();
    ASSERT_GT(before.second.size(), 4u * 3000);
    const std::pair<const char*, std::function<CAlgorithm*()>> tools[] = {
        {"border eraser",
         [this] { return new CBorderEraser(m_Document.GetBiLevelImage(), Layout()->GetBorder()); }},
        {"noise removal",
         [this] {
             return new CPepperNoiseFilter(m_Document.GetBiLevelImage(),
                                           m_Document.GetConnectedComponents());
         }},
    };
    for (const auto& [name, make] : tools) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(m_Document.RunAlgorithm(History()->CreateModifyBinaryImageOperation(), make()));
        m_Document.StopAlgorithm();
        while (m_Document.IsAlgorithmRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(State() == before);
        EXPECT_EQ(History()->GetSize(), 0);
        EXPECT_FALSE(m_Document.IsBiLevelImageModified());
    }
}

} // namespace
