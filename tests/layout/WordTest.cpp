/*
 * Checks the word of a text page: its defaults, its list of glyphs and its cloning into another
 * layout. Each test starts from a fresh page with one line and one word, and from a listener whose
 * record is emptied last, so that it holds just what the test itself causes. The tests then
 * compare things that have to agree after a change: the word's glyph list, the events the listener
 * heard and the ids held in the layout's register. Pointers into the page are good only until the
 * page is destroyed, which the clone test does on purpose.
 */
#include "layout/TextLevelTestSupport.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

#include <memory>

using namespace Ostrel;
using namespace Ostrel::TextLevelTest;

namespace {

class WordTest : public TextPage
{
protected:
    void SetUp() override
    {
        TextPage::SetUp();
        line = info->AddTextLine();
        word = line->AddWord();
        listener.events.clear();
    }

    CTextLine* line = nullptr;
    CWord* word = nullptr;
};

} // namespace

TEST_F(WordTest, NewWordHasItsMapsDefaultsAndNothingSet)
{
    // The word names the line as its parent but is never added to it, so no event is expected,
    // although its id is already in the register.
    CWord fresh(layout, line, false);
    EXPECT_EQ(fresh.GetTypeId(), CRegion::TYPE_WORD);
    EXPECT_EQ(layout->GetIdRegister()->GetRegion(fresh.GetId()), static_cast<CRegion*>(&fresh));
    EXPECT_EQ(fresh.GetParent(), line);
    ASSERT_NE(fresh.GetCoords(), nullptr);
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_TRUE(listener.events.empty());

    EXPECT_EQ(fresh.GetParameters()->GetName(), CUniString("WordType"));
    EXPECT_EQ(Names(fresh.GetParameters()), "language PlainText confidence");
    EXPECT_EQ(Names(fresh.GetTextStyleParameters()),
              "fontFamily serif monospace kerning fontSize textColour bgColour");
    // The getters answer with defaults while the set flags checked below stay false: a default
    // must not pass for a value that was given.
    EXPECT_EQ(fresh.GetLanguage(), CUniString("English"));
    EXPECT_EQ(fresh.GetProductionType(), CUniString("printed"));
    EXPECT_EQ(fresh.GetKerning(), 0);
    EXPECT_FALSE(fresh.IsLanguageSet() || fresh.IsKerningSet() || fresh.IsReverseVideoSet()
                 || fresh.IsProductionTypeSet() || fresh.IsTextColourSet());
}

TEST_F(WordTest, GlyphsAreAddedAnnouncedDeletedAndRemoved)
{
    // The outline has to be there before CreateInitialGlyph, whose glyph starts with four points
    // from x = 10, while one from AddGlyph starts with none.
    SetRectangle(word, 10, 20, 40, 30);
    CGlyph* first = word->AddGlyph();
    CGlyph* initial = word->CreateInitialGlyph();
    // Built without a parent; AddGlyph makes the word its parent. The null glyph after it is
    // ignored, which leaves the count at 3.
    auto* handed = new CGlyph(layout, "handed", nullptr, false);
    word->AddGlyph(handed);
    word->AddGlyph(nullptr);

    ASSERT_EQ(word->GetGlyphCount(), 3);
    EXPECT_EQ(word->GetGlyph(0), first);
    EXPECT_EQ(word->GetGlyph(2), handed);
    EXPECT_EQ(word->GetGlyph(3), nullptr);
    EXPECT_EQ(word->GetGlyph(-1), nullptr);
    EXPECT_EQ(handed->GetParent(), word);
    EXPECT_EQ(initial->GetCoords()->GetNoPoints(), 4);
    EXPECT_EQ(initial->GetCoords()->GetBBX1(), 10);
    EXPECT_EQ(first->GetCoords()->GetNoPoints(), 0);
    const decltype(listener.events) added = {
        {"added", first}, {"added", initial}, {"added", handed}};
    EXPECT_EQ(listener.events, added);

    // Taken out: neither deleted nor announced, parent kept; the caller owns it.
    listener.events.clear();
    word->RemoveGlyph(handed);
    std::unique_ptr<CGlyph> taken(handed);
    EXPECT_EQ(word->GetGlyphCount(), 2);
    EXPECT_EQ(taken->GetParent(), word);
    EXPECT_TRUE(listener.events.empty());
    // The glyph has left the list but still lives through taken, so both calls get a valid pointer
    // and change nothing, as does index 5 in a list of two.
    word->RemoveGlyph(handed);
    word->DeleteGlyph(handed);
    word->DeleteGlyph(5);
    EXPECT_EQ(word->GetGlyphCount(), 2);

    word->DeleteGlyph(first);
    ASSERT_EQ(word->GetGlyphCount(), 1);
    EXPECT_EQ(word->GetGlyph(0), initial);
    // Copied first, because the glyph no longer exists once DeleteGlyph has returned.
    const CUniString initialId = initial->GetId();
    word->DeleteGlyph(0);
    EXPECT_TRUE(word->IsEmpty());
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1].first, "removed");
    EXPECT_FALSE(layout->GetIdRegister()->HasId(initialId));
}

TEST_F(WordTest, CloneIsDeepAndIndependentOfTheOriginalLayout)
{
    word->SetLanguage("German");
    // An empty text is expected to arrive in the copy as not set.
    word->SetTextUnicode("");
    word->SetTextPlain("Wort");
    word->SetTextConfidence(0.75);
    word->SetKerning(3);
    // The value is false but was given, so the copy has to carry the set flag as well as the
    // value.
    word->SetReverseVideo(false);
    word->SetProductionType("typewritten");
    word->GetFontStyle()->m_Bold.SetValue(true);
    CGlyph* a = word->AddGlyph();
    CGlyph* b = word->AddGlyph();
    a->SetTextUnicode("W");
    const CUniString wordId = word->GetId();
    const CUniString aId = a->GetId();
    const CUniString bId = b->GetId();

    // Declared before the copy and so destroyed after it, since the copy gives its ids back to
    // this layout's register.
    InspectableLayout target;
    RecordingListener targetListener;
    target.AddListener(&targetListener);
    std::unique_ptr<CWord> copy(word->Clone(&target, nullptr));
    target.RemoveListener(&targetListener);

    EXPECT_EQ(copy->GetId(), wordId);
    EXPECT_EQ(copy->GetLanguage(), CUniString("German"));
    EXPECT_FALSE(copy->IsTextUnicodeSet());
    EXPECT_EQ(copy->GetTextPlain(), CUniString("Wort"));
    EXPECT_EQ(copy->GetTextConfidence(), 0.75);
    EXPECT_EQ(copy->GetKerning(), 3);
    EXPECT_TRUE(copy->IsReverseVideoSet());
    EXPECT_FALSE(copy->GetReverseVideo());
    EXPECT_EQ(copy->GetProductionType(), CUniString("typewritten"));
    EXPECT_TRUE(copy->GetFontStyle()->m_Bold.GetValue());
    ASSERT_EQ(copy->GetGlyphCount(), 2);
    EXPECT_EQ(copy->GetGlyph(0)->GetId(), aId);
    EXPECT_EQ(copy->GetGlyph(1)->GetId(), bId);
    EXPECT_EQ(copy->GetGlyph(0)->GetParent(), copy.get());
    EXPECT_EQ(copy->GetGlyph(0)->GetTextUnicode(), CUniString("W"));
    EXPECT_NE(copy->GetGlyph(0), a);
    const decltype(targetListener.events) announced = {{"added", copy->GetGlyph(0)},
                                                       {"added", copy->GetGlyph(1)}};
    EXPECT_EQ(targetListener.events, announced);
    for (const CUniString& id : {wordId, aId, bId})
        EXPECT_TRUE(target.GetIdRegister()->HasId(id));

    // Adding and deleting in the copy goes to the target layout and leaves the source alone.
    copy->AddGlyph();
    copy->DeleteGlyph(0);
    EXPECT_EQ(word->GetGlyphCount(), 2);
    EXPECT_EQ(word->GetGlyph(0), a);

    // From here word, a and b dangle. The copy must not reach into the source page, and the ids
    // were saved above for this reason.
    DestroyPage();
    EXPECT_EQ(copy->GetGlyphCount(), 2);
    EXPECT_EQ(copy->GetGlyph(0)->GetId(), bId);
    copy.reset();
    for (const CUniString& id : {wordId, aId, bId})
        EXPECT_FALSE(target.GetIdRegister()->HasId(id));
}
