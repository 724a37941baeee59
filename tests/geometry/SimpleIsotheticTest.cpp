/*
 * Checks IsSimpleIsothetic against a table of small outlines, each given as a plain list of
 * corners with the answer expected for it. The helper turns the corners into a CPointList for each
 * case, so no outline carries over from one case to the next.
 */
#include "geometry/PointList.h"
#include "geometry/SimpleIsothetic.h"

#include "support/PointLists.h"

#include <gtest/gtest.h>

using namespace Ostrel;
using TestSupport::Points;

namespace {

bool Simple(const Points& points)
{
    CPointList outline;
    TestSupport::Fill(outline, points);
    return IsSimpleIsothetic(outline);
}

} // namespace

TEST(SimpleIsothetic, TellsPolygonsWhoseEdgesShareNoPixel)
{
    struct Case
    {
        const char* name;
        Points points;
        bool simple;
    };
    // The last point joins back to the first, so four points make a closed rectangle. Edges count
    // as the pixels they cover: notch sides on columns 10 and 11 stay apart, while both on column
    // 10 share pixels. The spike fails likewise, running to (4, 9) and back over the same column.
    const Case cases[] = {
        {"rectangle", {{0, 0}, {9, 0}, {9, 5}, {0, 5}}, true},
        {"counter-clockwise", {{0, 0}, {0, 5}, {9, 5}, {9, 0}}, true},
        {"L shape", {{0, 0}, {4, 0}, {4, 4}, {9, 4}, {9, 8}, {0, 8}}, true},
        {"repeated and straight-run points",
         {{0, 0}, {0, 0}, {4, 0}, {9, 0}, {9, 5}, {0, 5}, {0, 0}},
         true},
        // The notch's sides lie on neighbouring columns: no pixel is shared.
        {"notch one pixel wide",
         {{0, 0}, {10, 0}, {10, 6}, {11, 6}, {11, 0}, {20, 0}, {20, 9}, {0, 9}},
         true},
        {"notch closed to nothing",
         {{0, 0}, {10, 0}, {10, 6}, {10, 6}, {10, 0}, {20, 0}, {20, 9}, {0, 9}},
         false},
        {"spike", {{0, 0}, {9, 0}, {9, 5}, {4, 5}, {4, 9}, {4, 5}, {0, 5}}, false},
        {"slanted edge", {{0, 0}, {9, 0}, {9, 5}, {1, 6}}, false},
        {"two squares touching at a corner",
         {{0, 0}, {4, 0}, {4, 4}, {8, 4}, {8, 8}, {4, 8}, {4, 4}, {0, 4}},
         false},
        {"edges crossing",
         {{0, 0}, {9, 0}, {9, 9}, {5, 9}, {5, -3}, {2, -3}, {2, 5}, {0, 5}},
         false},
        {"edge running along another",
         {{0, 0}, {9, 0}, {9, 5}, {6, 5}, {6, 0}, {3, 0}, {3, 5}, {0, 5}},
         false},
        {"too few corners", {{0, 0}, {9, 0}, {9, 5}}, false},
        {"a point", {{3, 3}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Simple(c.points), c.simple) << c.name;
}
