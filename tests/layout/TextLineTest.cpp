/*
 * Exercises CTextLine inside a real layout: its defaults, who deletes its baseline and words, when
 * it counts as empty, and what a clone shares with its original. The fixture takes the page from
 * TextPage, adds one line and clears the recorded events, so a test sees just the events it
 * causes. Words and baselines are handed over as raw pointers, and the tests pin down who frees
 * them after each call.
 */
#include "layout/TextLevelTestSupport.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

#include <memory>

using namespace Ostrel;
using namespace Ostrel::TextLevelTest;

namespace {

// A point list that reports its destruction.
class TrackedPointList : public CPointList
{
public:
    // The flag is borrowed, so it must outlive the list: the destructor writes through the
    // pointer.
    explicit TrackedPointList(bool* destroyed) : m_Destroyed(destroyed) {}
    ~TrackedPointList() override { *m_Destroyed = true; }

private:
    bool* m_Destroyed;
};

class TextLineTest : public TextPage
{
protected:
    void SetUp() override
    {
        // The base set-up fills info and attaches the listener, so it has to come before the line
        // is added.
        TextPage::SetUp();
        line = info->AddTextLine();
        // Adding the line was itself announced; without this the event counts below would be one
        // too high.
        listener.events.clear();
    }

    CTextLine* line = nullptr;
};

// A word whose id ends in this suffix is treated as temporary by IsEmpty and Clone.
const CUniString kTempWordId = CUniString("tempWord") + CUniString(CRegion::TEMP_ID_SUFFIX);

} // namespace

TEST_F(TextLineTest, NewLineHasItsMapsDefaultsAndNothingSet)
{
    // Built directly with the region as parent and not handed to info: its id is registered, but
    // nothing is announced.
    CTextLine fresh(layout, region, false);
    EXPECT_EQ(fresh.GetTypeId(), CRegion::TYPE_TEXT_LINE);
    EXPECT_EQ(layout->GetIdRegister()->GetRegion(fresh.GetId()), static_cast<CRegion*>(&fresh));
    EXPECT_EQ(fresh.GetParent(), region);
    EXPECT_EQ(fresh.GetBaseline(), nullptr);
    ASSERT_NE(fresh.GetCoords(), nullptr);
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_TRUE(listener.events.empty());

    EXPECT_EQ(fresh.GetParameters()->GetName(), CUniString("TextLineType"));
    // Names lists the parameters in map order, so this also fixes their order.
    EXPECT_EQ(Names(fresh.GetParameters()), "primaryLanguage PlainText confidence");
    EXPECT_EQ(Names(fresh.GetTextStyleParameters()),
              "fontFamily serif monospace kerning fontSize textColour bgColour");
    EXPECT_EQ(fresh.GetPrimaryLanguage(), CUniString("English"));
    EXPECT_EQ(fresh.GetTextColour(), CUniString("black"));
    EXPECT_EQ(fresh.GetBgColour(), CUniString("white"));
    EXPECT_EQ(fresh.GetProductionType(), CUniString("printed"));
    // The getters above return defaults although nothing is set, so a value alone doesn't show
    // whether it was given.
    EXPECT_FALSE(fresh.IsPrimaryLanguageSet() || fresh.IsFontFamilySet() || fresh.IsSerifSet()
                 || fresh.IsMonospaceSet() || fresh.IsKerningSet() || fresh.IsFontSizeSet()
                 || fresh.IsReverseVideoSet() || fresh.IsProductionTypeSet());
}

TEST_F(TextLineTest, TheLineOwnsItsBaseline)
{
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    auto* first = new TrackedPointList(&firstDestroyed);
    line->SetBaseline(first);
    EXPECT_EQ(line->GetBaseline(), first);

    // Setting the list the line already holds must not delete it, or the line would keep a
    // dangling pointer.
    line->SetBaseline(first);
    EXPECT_FALSE(firstDestroyed);

    line->SetBaseline(new TrackedPointList(&secondDestroyed));
    EXPECT_TRUE(firstDestroyed);
    line->SetBaseline(nullptr);
    EXPECT_TRUE(secondDestroyed);
    EXPECT_EQ(line->GetBaseline(), nullptr);

    // The third list goes with its line, which info deletes; line must not be used after that.
    bool thirdDestroyed = false;
    line->SetBaseline(new TrackedPointList(&thirdDestroyed));
    info->DeleteTextLine(line, false);
    EXPECT_TRUE(thirdDestroyed);
}

TEST_F(TextLineTest, WordsAreAddedAnnouncedDeletedAndRemoved)
{
    SetRectangle(line, 5, 6, 50, 16);
    CWord* w1 = line->AddWord();
    CWord* w2 = line->CreateInitialWord();
    CWord* w3 = line->AddWord();
    // A null word is ignored, so the count stays at three.
    line->AddWord(nullptr);
    w3->AddGlyph();
    ASSERT_EQ(line->GetWordCount(), 3);
    // The initial word gets its outline from the line: its bottom edge is the line's 16.
    EXPECT_EQ(w2->GetCoords()->GetBBY2(), 16);
    EXPECT_EQ(line->GetWord(3), nullptr);
    // Three words and one glyph make four events; the null word adds none.
    EXPECT_EQ(listener.events.size(), 4u);

    listener.events.clear();
    line->DeleteWord(0, false);
    ASSERT_EQ(line->GetWordCount(), 2);
    EXPECT_EQ(line->GetWord(0), w2);
    EXPECT_EQ(line->GetWord(1), w3);
    // w1 is already deleted here, so its pointer is compared but must not be followed.
    const decltype(listener.events) removed = {{"removed", w1}};
    EXPECT_EQ(listener.events, removed);

    listener.events.clear();
    // Removing hands the word to the caller without an event. The word keeps its parent pointer
    // and its glyph.
    line->RemoveWord(1);
    std::unique_ptr<CWord> taken(w3);
    EXPECT_EQ(taken->GetParent(), line);
    EXPECT_EQ(taken->GetGlyphCount(), 1);
    // The line no longer holds this word and must leave it alone; deleting it here would make
    // taken free it a second time.
    line->DeleteWord(taken.get(), false);
    line->RemoveWord(7);
    EXPECT_EQ(line->GetWordCount(), 1);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(TextLineTest, IsEmptyLooksIntoASingleTemporaryWord)
{
    // A lone temporary word counts only through its glyphs: without any the line is empty, with
    // one it is not.
    auto* temporary = new CWord(layout, kTempWordId, nullptr, false);
    line->AddWord(temporary);
    EXPECT_TRUE(line->IsEmpty());
    temporary->AddGlyph();
    EXPECT_FALSE(line->IsEmpty());
    temporary->DeleteGlyph(0);
    // With a second word the line isn't empty, although neither word has a glyph.
    line->AddWord();
    EXPECT_FALSE(line->IsEmpty());

    CTextLine other(layout, region, false);
    // A single ordinary word is enough, even without glyphs.
    other.AddWord();
    EXPECT_FALSE(other.IsEmpty());
}

TEST_F(TextLineTest, CloneIsDeepAndRecordsTheTemporaryWord)
{
    // An empty Unicode text counts as not set, and so it does in the copy.
    line->SetTextUnicode("");
    line->SetPrimaryLanguage("French");
    line->SetReverseVideo(true);
    // This equals the default, so only the set flag tells the two apart; the clone has to carry
    // the flag over as well.
    line->SetProductionType("printed");
    line->SetFontFamily("Garamond");
    line->GetFontStyle()->m_SmallCaps.SetValue(false);
    auto* baseline = new CPointList();
    baseline->AddPoint(0, 10);
    baseline->AddPoint(90, 12);
    line->SetBaseline(baseline);
    CWord* ordinary = line->AddWord();
    ordinary->AddGlyph();
    line->AddWord(new CWord(layout, kTempWordId, nullptr, false));

    // Declared before copy, so that the copy is destroyed while its layout still exists.
    InspectableLayout target;
    std::unique_ptr<CTextLine> copy(line->Clone(&target, nullptr));

    EXPECT_EQ(copy->GetId(), line->GetId());
    EXPECT_FALSE(copy->IsTextUnicodeSet());
    EXPECT_EQ(copy->GetPrimaryLanguage(), CUniString("French"));
    EXPECT_TRUE(copy->IsReverseVideoSet() && copy->GetReverseVideo());
    EXPECT_TRUE(copy->IsProductionTypeSet());
    EXPECT_EQ(copy->GetFontFamily(), CUniString("Garamond"));
    EXPECT_TRUE(copy->GetFontStyle()->m_SmallCaps.IsSet());
    ASSERT_NE(copy->GetBaseline(), nullptr);
    EXPECT_NE(copy->GetBaseline(), baseline);
    EXPECT_EQ(copy->GetBaseline()->GetNoPoints(), 2);
    EXPECT_EQ(copy->GetBaseline()->GetBBY2(), 12);
    ASSERT_EQ(copy->GetWordCount(), 2);
    EXPECT_EQ(copy->GetWord(0)->GetGlyphCount(), 1);
    EXPECT_EQ(copy->GetWord(0)->GetParent(), copy.get());
    // Cloning records the temporary word in the target layout. Handing the original to AddWord did
    // not record it in the source layout.
    EXPECT_EQ(target.TempWord(), copy->GetWord(1));
    EXPECT_EQ(layout->TempWord(), nullptr);

    // With the original gone, the checks below hold only if the copy has its own words, glyphs and
    // baseline.
    DestroyPage();
    EXPECT_EQ(copy->GetWord(0)->GetGlyph(0)->GetParent(), copy->GetWord(0));
    EXPECT_EQ(copy->GetBaseline()->GetNoPoints(), 2);
}

TEST_F(TextLineTest, CloneIntoTheSameLayoutKeepsTheIdsWithTheOriginal)
{
    CWord* word = line->AddWord();
    std::unique_ptr<CTextLine> copy(line->Clone(layout, region));
    // Both words now carry one id in one layout, and the register keeps pointing to the original.
    EXPECT_EQ(copy->GetWord(0)->GetId(), word->GetId());
    EXPECT_EQ(layout->GetIdRegister()->GetRegion(word->GetId()), static_cast<CRegion*>(word));
    // Deleting the copy must not take the shared ids out of the register, or the originals could
    // no longer be found.
    copy.reset();
    EXPECT_EQ(layout->GetIdRegister()->GetRegion(word->GetId()), static_cast<CRegion*>(word));
    EXPECT_EQ(layout->GetIdRegister()->GetRegion(line->GetId()), static_cast<CRegion*>(line));
}
