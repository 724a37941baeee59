/*
 * Checks that a region identifier collects the ids of the containers around a region by walking
 * its parent links, and that comparisons look at its own id alone. A small region class with a
 * type chosen at construction stands in for real lines, words and glyphs, so the tests can link
 * any chain they need.
 */
#include "layout/Region.h"
#include "layout/RegionIdentifier.h"

#include <gtest/gtest.h>

#include <set>

using namespace Ostrel;

namespace {

// Reports whatever type it is given, since the path depends on GetTypeId and the parent links.
class LevelRegion : public CRegion
{
public:
    LevelRegion(CIdRegister<void*>* idRegister, int type, CRegion* parent)
        : CRegion(idRegister), m_Type(type)
    {
        SetParent(parent);
    }
    int GetTypeId() const override { return m_Type; }

private:
    int m_Type;
};

} // namespace

TEST(RegionIdentifierTest, PathIdsFollowTheParentLinksByType)
{
    CIdRegister<void*> ids;
    LevelRegion region(&ids, CRegion::TYPE_LAYOUT_REGION, nullptr); // r0
    LevelRegion line(&ids, CRegion::TYPE_TEXT_LINE, &region);       // r1
    LevelRegion word(&ids, CRegion::TYPE_WORD, &line);              // r2
    LevelRegion glyph(&ids, CRegion::TYPE_GLYPH, &word);            // r3

    const CRegionIdentifier ofGlyph(&glyph);
    EXPECT_EQ(ofGlyph.m_Id, CUniString("r3"));
    EXPECT_EQ(ofGlyph.m_Type, CRegion::TYPE_GLYPH);
    EXPECT_EQ(ofGlyph.m_WordId, CUniString("r2"));
    EXPECT_EQ(ofGlyph.m_TextLineId, CUniString("r1"));
    EXPECT_EQ(ofGlyph.m_RegionId, CUniString("r0"));

    // An identifier does not list the object as its own container, so the region id stays empty
    // here.
    const CRegionIdentifier ofRegion(&region);
    EXPECT_EQ(ofRegion.m_Type, CRegion::TYPE_LAYOUT_REGION);
    EXPECT_TRUE(ofRegion.m_RegionId.isEmpty());

    LevelRegion group(&ids, CRegion::TYPE_READING_ORDER_GROUP, &region);
    // A reading order group gets no region id although its parent is a layout region.
    EXPECT_TRUE(CRegionIdentifier(&group).m_RegionId.isEmpty());

    // Cutting the link above the line ends the path there: the word still finds its line, but no
    // region.
    line.SetParent(nullptr);
    EXPECT_TRUE(CRegionIdentifier(&line).m_RegionId.isEmpty());
    const CRegionIdentifier ofWord(&word);
    EXPECT_EQ(ofWord.m_TextLineId, CUniString("r1"));
    EXPECT_TRUE(ofWord.m_RegionId.isEmpty());

    const CRegionIdentifier ofNothing(nullptr);
    EXPECT_TRUE(ofNothing.IsNull());
    EXPECT_EQ(ofNothing.m_Type, 0);
}

TEST(RegionIdentifierTest, EqualityAndOrderUseTheOwnIdAlone)
{
    CRegionIdentifier a;
    a.m_Id = CUniString("b1");
    a.m_Type = CRegion::TYPE_WORD;
    a.m_RegionId = CUniString("r9");
    CRegionIdentifier b;
    b.m_Id = CUniString("b1");
    b.m_Type = CRegion::TYPE_GLYPH;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);

    CRegionIdentifier upper;
    upper.m_Id = CUniString("B1");
    EXPECT_TRUE(a != upper);
    EXPECT_TRUE(upper < a); // ordinal: 'B' comes before 'b'

    std::set<CRegionIdentifier> selection = {a, b, upper};
    // a and b have the same id and count as one element, which leaves b1 and B1.
    EXPECT_EQ(selection.size(), 2u);

    a.SetNull();
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(a.m_Type, 0);
    EXPECT_EQ(a.m_RegionId, CUniString("r9"));
    // The region id r9 is still there, yet a equals a default identifier, because both own ids are
    // empty.
    EXPECT_TRUE(a == CRegionIdentifier());
}
