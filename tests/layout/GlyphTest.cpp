/*
 * Tests the lowest text level, the glyph: its parameters and defaults, its ids, its set flags and
 * its clones. Each test starts from a page with one text line holding one word, and makes glyphs
 * either by hand or through that word. The clone test then destroys the whole page to show that a
 * copy depends on its target layout alone.
 */
#include "layout/TextLevelTestSupport.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

#include <memory>

using namespace Ostrel;
using namespace Ostrel::TextLevelTest;

namespace {

class GlyphTest : public TextPage
{
protected:
    void SetUp() override
    {
        TextPage::SetUp();
        // The word belongs to the page; the fixture keeps a plain pointer that is valid until the
        // page is destroyed.
        word = info->AddTextLine()->AddWord();
    }

    CWord* word = nullptr;
};

} // namespace

TEST_F(GlyphTest, NewGlyphHasItsMapsDefaultsAndNothingSet)
{
    // Naming a parent does not add the glyph to it: GetParent returns the word, yet the word still
    // counts 0 glyphs.
    CGlyph glyph(layout, word, false);
    CIdRegister<void*>* ids = layout->GetIdRegister();

    EXPECT_EQ(glyph.GetTypeId(), CRegion::TYPE_GLYPH);
    EXPECT_EQ(ids->GetRegion(glyph.GetId()), static_cast<CRegion*>(&glyph));
    EXPECT_EQ(glyph.GetParent(), word);
    ASSERT_NE(glyph.GetCoords(), nullptr);
    EXPECT_EQ(glyph.GetCoords()->GetNoPoints(), 0);
    EXPECT_EQ(word->GetGlyphCount(), 0);

    EXPECT_EQ(glyph.GetParameters()->GetName(), CUniString("GlyphType"));
    EXPECT_EQ(Names(glyph.GetParameters()), "PlainText ligature symbol confidence");
    EXPECT_EQ(Names(glyph.GetTextStyleParameters()),
              "fontFamily serif monospace fontSize textColour bgColour");

    // The getters return defaults while the set flags stay off, so a value alone does not tell
    // whether it was given.
    EXPECT_EQ(glyph.GetTextColour(), CUniString("black"));
    EXPECT_EQ(glyph.GetBgColour(), CUniString("white"));
    EXPECT_EQ(glyph.GetProductionType(), CUniString("printed"));
    EXPECT_FALSE(glyph.GetLigature() || glyph.GetSymbol() || glyph.GetReverseVideo());
    EXPECT_FALSE(glyph.IsLigatureSet() || glyph.IsSymbolSet() || glyph.IsFontFamilySet()
                 || glyph.IsSerifSet() || glyph.IsMonospaceSet() || glyph.IsFontSizeSet()
                 || glyph.IsTextColourSet() || glyph.IsBgColourSet() || glyph.IsReverseVideoSet()
                 || glyph.IsProductionTypeSet() || glyph.IsTextPlainSet());
    EXPECT_FALSE(glyph.GetFontStyle()->IsAnySet());
}

TEST_F(GlyphTest, GivenIdIsUsedUnchangedAndNotRegistered)
{
    // The suffix at the end of the id is what makes the glyph temporary. Unlike the constructor
    // without an id, this one leaves the register untouched.
    const CUniString id = CUniString("g7") + CUniString(CRegion::TEMP_ID_SUFFIX);
    CGlyph glyph(layout, id, word, false);
    EXPECT_EQ(glyph.GetId(), id);
    EXPECT_TRUE(glyph.IsTemporary());
    EXPECT_FALSE(layout->GetIdRegister()->HasId(id));
}

TEST_F(GlyphTest, SetFlagsOfLigatureAndSymbolChangeNoValue)
{
    CGlyph* glyph = word->AddGlyph();
    glyph->SetSymbolSet(true);
    EXPECT_TRUE(glyph->IsSymbolSet());
    EXPECT_FALSE(glyph->GetSymbol());

    glyph->SetLigature(true);
    // Clearing the flag keeps the value: ligature still reads true although it no longer counts as
    // set.
    glyph->SetLigatureSet(false);
    EXPECT_FALSE(glyph->IsLigatureSet());
    EXPECT_TRUE(glyph->GetLigature());
}

TEST_F(GlyphTest, CloneCopiesEverythingAndOutlivesTheOriginalLayout)
{
    CGlyph* glyph = word->AddGlyph();
    SetRectangle(glyph, 3, 4, 9, 12);
    glyph->SetTextUnicode("ß");
    glyph->SetTextPlain("ss");
    glyph->SetTextConfidence(0.5);
    glyph->SetLigature(true);
    // Set without a value, so the copy must carry the flag itself and not derive it from the
    // value.
    glyph->SetSymbolSet(true);
    glyph->SetFontSize(11.5);
    glyph->SetReverseVideo(true);
    glyph->SetProductionType("handwritten-ink");
    glyph->GetFontStyle()->m_Italic.SetValue(true);
    glyph->SetComments("checked");
    // Saved by value because the glyph is gone by the time the id is checked last.
    const CUniString id = glyph->GetId();

    // Declared before the copy, so the layout holding the copy's id outlives it.
    auto target = std::make_unique<CDocumentLayout>();
    std::unique_ptr<CGlyph> copy(glyph->Clone(target.get(), nullptr));

    EXPECT_EQ(copy->GetId(), id);
    EXPECT_EQ(target->GetIdRegister()->GetRegion(id), static_cast<CRegion*>(copy.get()));
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetTextUnicode(), CUniString("ß"));
    EXPECT_EQ(copy->GetTextPlain(), CUniString("ss"));
    EXPECT_EQ(copy->GetTextConfidence(), 0.5);
    EXPECT_TRUE(copy->GetLigature());
    EXPECT_TRUE(copy->IsSymbolSet());
    EXPECT_FALSE(copy->GetSymbol());
    EXPECT_EQ(copy->GetFontSize(), 11.5);
    EXPECT_TRUE(copy->IsReverseVideoSet() && copy->GetReverseVideo());
    EXPECT_TRUE(copy->IsProductionTypeSet());
    EXPECT_EQ(copy->GetProductionType(), CUniString("handwritten-ink"));
    EXPECT_TRUE(copy->GetFontStyle()->m_Italic.GetValue());
    EXPECT_EQ(copy->GetComments(), CUniString("checked"));
    EXPECT_NE(copy->GetCoords(), glyph->GetCoords());
    // The rectangle runs from (3,4) to (9,12), so the right edge is 9 and the bottom edge, checked
    // later, is 12.
    EXPECT_EQ(copy->GetCoords()->GetBBX2(), 9);

    // The copy's maps hold the copy's own parameters.
    EXPECT_EQ(copy->GetParameters()->GetParamForId(1303)->IsSet(), true);
    copy->SetLigature(false);
    EXPECT_TRUE(glyph->GetLigature());

    // Ends the original layout along with the glyph; from here on only the copy may be used.
    DestroyPage();
    EXPECT_EQ(copy->GetTextUnicode(), CUniString("ß"));
    EXPECT_EQ(copy->GetCoords()->GetBBY2(), 12);
    // Deleting the copy also frees its id in the target's register.
    copy.reset();
    EXPECT_FALSE(target->GetIdRegister()->HasId(id));
}
