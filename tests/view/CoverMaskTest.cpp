// The mask of what later opaque boxes cover: the bounding rectangle of what is left of a
// rectangle, across the 64-pixel words of a row and at the area's edges.

#include "view/CoverMask.h"

#include <gtest/gtest.h>

using Ostrel::CCoverMask;

TEST(CoverMaskTest, WhatIsLeftOfARectangleIsBoundedAcrossWordsAndEdges)
{
    // 150 pixels wide from x = 10: rows of three words.
    CCoverMask mask(QRect(10, 20, 150, 6));
    EXPECT_EQ(mask.Uncovered(QRect(0, 0, 400, 400)), QRect(10, 20, 150, 6));
    mask.Cover(QRect(30, 20, 120, 6)); // x 30 to 149: all of the second word, part of the others
    mask.Cover(QRect(10, 23, 20, 3));  // the lower rows' first 20 pixels
    struct Case
    {
        QRect query;
        QRect left;
    };
    const Case cases[] = {
        {QRect(40, 20, 100, 6), QRect()},               // wholly covered, across a word's end
        {QRect(25, 20, 100, 6), QRect(25, 20, 5, 3)},   // left of the cover, upper rows only
        {QRect(100, 21, 70, 2), QRect(150, 21, 10, 2)}, // right of it, cut at the area's edge
        {QRect(5, 24, 200, 1), QRect(150, 24, 10, 1)},  // a row open at its end only
        {QRect(73, 20, 1, 1), QRect()},                 // one covered pixel at a word's start
        {QRect(149, 25, 2, 1), QRect(150, 25, 1, 1)},   // the first open pixel after the cover
        {QRect(0, 0, 5, 5), QRect()},                   // outside the area
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask.Uncovered(c.query), c.left) << c.query.x() << "," << c.query.y();
}
