// The text of a line, word or glyph reached from the object alone, by reference.

#include "layout/TextLevelTestSupport.h"

#include "layout/Glyph.h"
#include "layout/LevelText.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

using namespace Ostrel;

namespace {

class LevelTextTest : public TextLevelTest::TextPage
{
};

} // namespace

TEST_F(LevelTextTest, EachLevelBelowTheRegionGivesItsOwnTextAndFollowsEveryChange)
{
    CTextLine* line = info->AddTextLine();
    CWord* word = line->AddWord();
    CGlyph* glyph = word->AddGlyph();
    info->SetTextUnicode("region");
    const std::pair<CRegion*, CTextContent*> levels[] = {
        {line, line}, {word, word}, {glyph, glyph}};
    for (const auto& [object, content] : levels) {
        SCOPED_TRACE(object->GetTypeId());
        EXPECT_EQ(LevelTextContentOf(object), content);
        EXPECT_TRUE(LevelTextUnicodeOf(object).isEmpty());
        content->SetTextUnicode("Grüße 𝔄");
        const CUniString& text = LevelTextUnicodeOf(object);
        EXPECT_EQ(text, CUniString("Grüße 𝔄"));
        EXPECT_EQ(&text, &content->GetTextUnicodeRef());
        // The reference reads what is set later, an emptied text too.
        content->SetTextUnicode("x");
        EXPECT_EQ(text, CUniString("x"));
        content->SetTextUnicode("");
        EXPECT_TRUE(text.isEmpty());
    }
    // A region's text lives in its region info, not here.
    EXPECT_EQ(LevelTextContentOf(region), nullptr);
    EXPECT_TRUE(LevelTextUnicodeOf(region).isEmpty());
    EXPECT_EQ(LevelTextContentOf(nullptr), nullptr);
    EXPECT_TRUE(LevelTextUnicodeOf(nullptr).isEmpty());
}
