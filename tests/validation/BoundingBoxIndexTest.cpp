// The bounding-box index against the plain comparison with every box.

#include "validation/BoundingBoxIndex.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace Ostrel;

namespace {

// Edges count as part of a box, so two boxes sharing one pixel row or column meet. The first test
// uses this pairwise answer as the reference for an index over seeded random boxes; the second
// checks hand-worked answers at the int limits and an index without boxes.
bool Meet(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom()
           && b.top() <= a.bottom();
}

} // namespace

TEST(BoundingBoxIndexTest, FindsWhatComparingEveryBoxFinds)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> position(-50, 950);
    std::uniform_int_distribution<int> size(0, 120);
    std::vector<QRect> boxes;
    for (int i = 0; i < 300; ++i)
        boxes.emplace_back(QPoint(position(random), position(random)), QPoint(0, 0));
    // A size of 0 still gives a valid box, one pixel wide or high.
    for (QRect& box : boxes)
        box.setBottomRight(box.topLeft() + QPoint(size(random), size(random)));
    // A page-wide box, a box far outside and an invalid one.
    boxes.emplace_back(QPoint(-100, -100), QPoint(2000, 2000));
    boxes.emplace_back(QPoint(5000, 5000), QPoint(5001, 5001));
    boxes.push_back(QRect());

    CBoundingBoxIndex index(boxes);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::vector<int> expected;
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            // A default QRect runs from 0 to -1, so Meet alone would match it with the page-wide
            // box from -100 to 2000.
            if (boxes[i].isValid() && boxes[j].isValid() && Meet(boxes[i], boxes[j]))
                expected.push_back(int(j));
        }
        // Order counts here: positions must ascend, and a valid box finds itself too.
        EXPECT_EQ(index.FindMeeting(boxes[i]), expected) << "box " << i;
    }
    EXPECT_EQ(index.FindMeeting(QRect(QPoint(-3000, 0), QPoint(-2000, 10))), std::vector<int>());
}

TEST(BoundingBoxIndexTest, ExtremeCoordinatesAndEmptyLists)
{
    // The third box's height exceeds the int range; starting at x 0, it misses the first box but
    // covers the second.
    const std::vector<QRect> boxes = {QRect(QPoint(INT_MIN, 0), QPoint(INT_MIN + 5, 5)),
                                      QRect(QPoint(INT_MAX - 5, 0), QPoint(INT_MAX, 5)),
                                      QRect(QPoint(0, INT_MIN), QPoint(INT_MAX, INT_MAX))};
    CBoundingBoxIndex index(boxes);
    EXPECT_EQ(index.FindMeeting(boxes[0]), std::vector<int>({0}));
    EXPECT_EQ(index.FindMeeting(boxes[1]), std::vector<int>({1, 2}));

    CBoundingBoxIndex empty({});
    EXPECT_TRUE(empty.FindMeeting(QRect(0, 0, 10, 10)).empty());
}
