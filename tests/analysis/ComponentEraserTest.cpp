/*
 * Erases chosen connected components from a small page and checks that image and collection change
 * together. The fixture labels the page first, and the tests then pick components by the column
 * where their box starts. A completed run changes both the image and the fixture's own collection,
 * while a stopped one must change neither.
 */
#include "analysis/ComponentEraser.h"

#include "analysis/ToolTestSupport.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/RowImages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using ToolTestSupport::Rows;

namespace {

// Three components, with boxes starting at columns 0, 4 and 7. The starts differ, so a column is
// enough to name a component.
const std::vector<std::string> kPage = {
    "##..#..###",
    "#...#....#",
    "....##...#",
};

class ComponentEraserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Components.CreateFromImage(m_Image.get(), true, true, 0, nullptr, nullptr));
        ASSERT_EQ(m_Components.GetCcCount(), 3);
    }

    // The component whose box starts at column x.
    CConnectedComponent* At(int x) const
    {
        for (int i = 0; i < m_Components.GetCcCount(); ++i)
            if (m_Components.GetCC(i)->GetX1() == x)
                return m_Components.GetCC(i);
        // Null when no box starts at that column.
        return nullptr;
    }

    std::unique_ptr<COpenCvBiLevelImage> m_Image = RowImages::Image(kPage);
    CConnectedComponents m_Components;
};

TEST_F(ComponentEraserTest, WhitensAndRemovesTheComponentsAndHandsBackTheDocumentsCollection)
{
    CComponentEraser eraser({At(0), At(7)}, m_Image.get(), &m_Components);
    eraser.Run();

    EXPECT_TRUE(eraser.IsSuccess());
    EXPECT_EQ(eraser.GetProgress(), 100);
    EXPECT_EQ(Rows(*m_Image), (std::vector<std::string>{
                                  "....#.....",
                                  "....#.....",
                                  "....##....",
                              }));
    // This is the fixture's own collection and not a copy, so the result must not be freed here.
    EXPECT_EQ(eraser.GetConnectedComponents(), &m_Components);
    ASSERT_EQ(m_Components.GetCcCount(), 1);
    EXPECT_EQ(m_Components.GetCC(0)->GetX1(), 4);
}

TEST_F(ComponentEraserTest, AStopLeavesImageAndCollectionAsTheyWere)
{
    // The component at column 0 is listed twice, so the list holds three entries for two
    // components. After the stop the eraser hands out null, unlike after a completed run.
    ToolTestSupport::CStoppedRun<CComponentEraser> eraser({At(0), At(7), At(0)}, m_Image.get(),
                                                          &m_Components);
    eraser.RunStopped();

    EXPECT_FALSE(eraser.IsSuccess());
    EXPECT_EQ(Rows(*m_Image), kPage);
    EXPECT_EQ(m_Components.GetCcCount(), 3);
    EXPECT_EQ(eraser.GetConnectedComponents(), nullptr);
}

} // namespace
