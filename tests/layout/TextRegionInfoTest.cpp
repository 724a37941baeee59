/*
 * Exercises CTextRegionInfo, which holds the text attributes and lines of a region. Its attributes
 * live in the parameter map of the region, while the font style has a map of its own, and several
 * tests depend on that split. The tests follow lines from adding to deletion, then clone the info
 * with and without its lines and check that the copy stands alone. Default values are set through
 * a static call, so the fixture resets them after each test.
 */
#include "layout/TextLevelTestSupport.h"

#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/Word.h"

#include <memory>

using namespace Ostrel;
using namespace Ostrel::TextLevelTest;

namespace {

class TextRegionInfoTest : public TextPage
{
protected:
    void TearDown() override
    {
        // A test may have installed a map that was one of its locals and is gone by now; clearing
        // the pointer keeps the next test from reading it.
        CDocumentLayoutContext::SetDefaultValues(nullptr);
        TextPage::TearDown();
    }
};

// A line whose id ends in this suffix is treated as temporary by IsEmpty and Clone.
const CUniString kTempLineId = CUniString("tempLine") + CUniString(CRegion::TEMP_ID_SUFFIX);

} // namespace

TEST_F(TextRegionInfoTest, NewTextRegionHasItsMapsDefaultsAndNothingSet)
{
    // The info puts its attributes into the region's own map, so they are read from the region
    // here.
    CParameterMap* attributes = region->GetParameters();
    EXPECT_EQ(info->GetRegion(), region);
    EXPECT_EQ(attributes->GetName(), CUniString("TextRegionType"));
    EXPECT_EQ(Names(attributes),
              "orientation readingOrientation readingDirection leading kerning fontSize type "
              "textColour reverseVideo indented align primaryLanguage secondaryLanguage "
              "primaryScript secondaryScript bgColour production PlainText confidence");
    // The style parameters sit in a separate map and don't appear in the list above.
    EXPECT_EQ(Names(info->GetTextStyleParameters()), "fontFamily serif monospace");
    EXPECT_EQ(attributes->GetParamForId(1013), nullptr);

    // These are the values the getters return while nothing is set; the loops below confirm that
    // no parameter is marked as set.
    const std::pair<CUniString, const char*> strings[] = {
        {info->GetReadingDirection(), "left-to-right"},
        {info->GetTextType(), "paragraph"},
        {info->GetTextColour(), "black"},
        {info->GetBgColour(), "white"},
        {info->GetPrimaryLanguage(), "English"},
        {info->GetPrimaryScript(), "Latin"},
        {info->GetProductionType(), "printed"},
        {info->GetAlign(), "left"},
        {info->GetSecondaryLanguage(), ""},
        {info->GetFontFamily(), ""}};
    for (const auto& [value, expected] : strings)
        EXPECT_EQ(value, CUniString(expected));

    for (int i = 0; i < attributes->GetSize(); ++i)
        EXPECT_FALSE(attributes->Get(i)->IsSet()) << attributes->Get(i)->GetName().toStdString();
    for (int i = 0; i < info->GetTextStyleParameters()->GetSize(); ++i)
        EXPECT_FALSE(info->GetTextStyleParameters()->Get(i)->IsSet());
    EXPECT_FALSE(info->IsTextUnicodeSet());
    EXPECT_TRUE(info->IsEmpty());
}

TEST_F(TextRegionInfoTest, DefaultValuesAreTakenOnlyWhenAsked)
{
    CParameterMap defaults;
    CStringParameter language(1011, "primaryLanguage", "", "Welsh");
    // The value has to be set explicitly, since the default passed to the constructor doesn't mark
    // a parameter as set.
    language.SetValue(CUniString("Welsh"));
    CBoolParameter serif(1022, "serif", "", true);
    serif.SetValue(true);
    defaults.Add(&language);
    defaults.Add(&serif);
    CDocumentLayoutContext::SetDefaultValues(&defaults);

    // Declared before its info, so that the info is destroyed first and can still take its
    // parameters out of the region's map.
    CLayoutRegion withDefaults(layout, "withDefaults", false);
    CTextRegionInfo applied(layout, &withDefaults, true);
    EXPECT_EQ(applied.GetPrimaryLanguage(), CUniString("Welsh"));
    EXPECT_TRUE(applied.IsPrimaryLanguageSet());
    // The text style is not part of the attributes map.
    EXPECT_FALSE(applied.IsSerifSet());

    // The default map is still installed, but passing false keeps the built-in English and leaves
    // it unset.
    CLayoutRegion without(layout, "without", false);
    CTextRegionInfo plain(layout, &without, false);
    EXPECT_EQ(plain.GetPrimaryLanguage(), CUniString("English"));
    EXPECT_FALSE(plain.IsPrimaryLanguageSet());
}

TEST_F(TextRegionInfoTest, LinesAreAddedAnnouncedDeletedAndRemoved)
{
    CTextLine* first = info->AddTextLine();
    CTextLine* initial = info->CreateInitialTextLine();
    // Created without a parent; AddTextLine makes the region its parent, as checked below.
    auto* handed = new CTextLine(layout, "handed", nullptr, false);
    info->AddTextLine(handed);
    // A null line is ignored: it is neither counted nor announced.
    info->AddTextLine(nullptr);

    ASSERT_EQ(info->GetTextLineCount(), 3);
    EXPECT_EQ(info->GetTextLine(0), first);
    EXPECT_EQ(info->GetTextLine(3), nullptr);
    EXPECT_EQ(first->GetParent(), region);
    EXPECT_EQ(handed->GetParent(), region);
    EXPECT_EQ(layout->GetIdRegister()->GetRegion(first->GetId()), static_cast<CRegion*>(first));
    // The initial line gets the rectangle of the region, which SetUp made 100 wide.
    EXPECT_EQ(initial->GetCoords()->GetNoPoints(), 4);
    EXPECT_EQ(initial->GetCoords()->GetBBX2(), 100);
    const decltype(listener.events) added = {
        {"added", first}, {"added", initial}, {"added", handed}};
    EXPECT_EQ(listener.events, added);
    EXPECT_FALSE(info->IsEmpty());

    listener.events.clear();
    // Removing gives the line back to the caller without an event, and its parent pointer stays as
    // it was.
    info->RemoveTextLine(handed);
    std::unique_ptr<CTextLine> taken(handed);
    EXPECT_EQ(taken->GetParent(), region);
    // The line is no longer held, so this must do nothing; otherwise taken would free it again. An
    // index past the end is ignored too.
    info->DeleteTextLine(handed, false);
    info->DeleteTextLine(9, false);
    EXPECT_TRUE(listener.events.empty());

    CWord* word = first->AddWord();
    // A copy of the id, since the word is deleted together with its line.
    const CUniString wordId = word->GetId();
    listener.events.clear();
    info->DeleteTextLine(0, false);
    // Only the line is announced, although its word goes too and gives up its id in the register.
    const decltype(listener.events) removed = {{"removed", first}};
    EXPECT_EQ(listener.events, removed);
    ASSERT_EQ(info->GetTextLineCount(), 1);
    EXPECT_EQ(info->GetTextLine(0), initial);
    EXPECT_FALSE(layout->GetIdRegister()->HasId(wordId));
}

TEST_F(TextRegionInfoTest, IsEmptyLooksIntoASingleTemporaryLine)
{
    // A lone temporary line counts only through its words: without any the region is empty, with
    // one it is not.
    auto* temporary = new CTextLine(layout, kTempLineId, nullptr, false);
    info->AddTextLine(temporary);
    EXPECT_TRUE(info->IsEmpty());
    temporary->AddWord();
    EXPECT_FALSE(info->IsEmpty());
    temporary->DeleteWord(0, false);
    // A second line makes the region non-empty, even though neither line has a word.
    info->AddTextLine();
    EXPECT_FALSE(info->IsEmpty());
}

TEST_F(TextRegionInfoTest, DestroyingTheInfoTakesItsParametersOutOfTheMap)
{
    CLayoutRegion other(layout, "other", false);
    // Two infos are put on one region in turn. The later one replaces the parameters of the
    // earlier one in the map, and each must take out only its own when it is destroyed.
    auto* replaced = new CTextRegionInfo(layout, &other, false);
    const int size = other.GetParameters()->GetSize();
    CParameter* plain = other.GetParameters()->Get("PlainText");
    {
        CTextRegionInfo replacement(layout, &other, false);
        delete replaced;
        EXPECT_EQ(other.GetParameters()->GetSize(), size);
        // The old parameter is gone, so only addresses are compared. They can't coincide, because
        // the replacement was built while the old info still existed.
        EXPECT_NE(other.GetParameters()->Get("PlainText"), plain);
    }
    // The replacement has left the block and taken its parameters along, which leaves the map
    // empty.
    EXPECT_EQ(other.GetParameters()->GetSize(), 0);
}

TEST_F(TextRegionInfoTest, CloneWithoutLinesCopiesAttributesAndStyles)
{
    info->SetReadingDirection("right-to-left");
    info->SetLeading(4);
    info->SetTextConfidence(0.25);
    info->SetTextUnicode("Text");
    // An empty plain text still counts as set, unlike an empty Unicode text, and the copy must
    // keep that.
    info->SetTextPlain("");
    info->SetMonospace(true);
    info->GetFontStyle()->m_Underlined.SetValue(true);
    info->AddTextLine();

    CLayoutRegion owner(layout, "owner", false);
    // With false the lines are left out: the copy has none, while the original keeps its one.
    std::unique_ptr<CTextRegionInfo> copy(info->Clone(&owner, false));
    EXPECT_EQ(copy->GetRegion(), &owner);
    EXPECT_EQ(copy->GetTextLineCount(), 0);
    EXPECT_EQ(copy->GetReadingDirection(), CUniString("right-to-left"));
    EXPECT_EQ(copy->GetLeading(), 4);
    EXPECT_EQ(copy->GetTextConfidence(), 0.25);
    EXPECT_EQ(copy->GetTextUnicode(), CUniString("Text"));
    EXPECT_TRUE(copy->IsTextPlainSet());
    EXPECT_TRUE(copy->GetMonospace());
    EXPECT_TRUE(copy->GetFontStyle()->m_Underlined.GetValue());
    // A value that was not set in the original must not become set through copying.
    EXPECT_FALSE(copy->IsPrimaryLanguageSet());
    // The owner's map holds the copy's own parameters.
    copy->SetLeading(9);
    // Reading through the region's map shows that the map and the copy's setter reach the same
    // parameter; the original stays at 4.
    EXPECT_EQ(static_cast<CIntParameter*>(owner.GetParameters()->GetParamForId(1004))->GetValue(),
              9);
    EXPECT_EQ(info->GetLeading(), 4);
    EXPECT_EQ(info->GetTextLineCount(), 1);
}

TEST_F(TextRegionInfoTest, CloneOfAWholePageIsIndependentOfTheOriginal)
{
    auto* temporary = new CTextLine(layout, kTempLineId, nullptr, false);
    info->AddTextLine(temporary);
    CTextLine* line = info->AddTextLine();
    line->SetTextUnicode("eins zwei");
    CWord* word = line->AddWord();
    word->AddGlyph()->SetTextUnicode("e");
    // The ids are copied as values because DestroyPage deletes the objects they belong to.
    const CUniString lineId = line->GetId();
    const CUniString wordId = word->GetId();
    const CUniString glyphId = word->GetGlyph(0)->GetId();

    InspectableLayout target;
    RecordingListener targetListener;
    target.AddListener(&targetListener);
    // The owner takes over the id of the original region; this works because each layout has its
    // own register.
    auto* owner = new CLayoutRegion(&target, region->GetId(), false);
    std::unique_ptr<CTextRegionInfo> copy(info->Clone(owner, true));
    // The listener is declared after target and dies before it, so it has to be detached. Doing it
    // now also keeps the later AddRegion out of the recorded events.
    target.RemoveListener(&targetListener);

    ASSERT_EQ(copy->GetTextLineCount(), 2);
    CTextLine* lineCopy = copy->GetTextLine(1);
    // Cloning records the temporary line in the target layout, whereas adding it to the original
    // page recorded nothing there.
    EXPECT_EQ(target.TempTextLine(), copy->GetTextLine(0));
    EXPECT_EQ(layout->TempTextLine(), nullptr);
    EXPECT_EQ(lineCopy->GetParent(), owner);
    EXPECT_EQ(lineCopy->GetTextUnicode(), CUniString("eins zwei"));
    EXPECT_EQ(lineCopy->GetWord(0)->GetGlyph(0)->GetTextUnicode(), CUniString("e"));
    for (const CUniString& id : {lineId, wordId, glyphId})
        EXPECT_TRUE(target.GetIdRegister()->HasId(id));
    // Children are announced before their parents: glyph, word, line.
    ASSERT_EQ(targetListener.events.size(), 4u);
    // Four events in total: one for the temporary line, and three for the glyph, the word and the
    // line that holds them.
    EXPECT_EQ(targetListener.events[2].second, lineCopy->GetWord(0));
    EXPECT_EQ(targetListener.events[3].second, lineCopy);

    // Ownership moves on in two steps, from copy to owner and from owner to target; release keeps
    // the pointer from being freed twice.
    owner->SetRegionInfo(copy.release());
    target.AddRegion(owner);
    // The original page is deleted first, so what is read below must belong to the target alone.
    DestroyPage();
    auto* kept = dynamic_cast<CTextRegionInfo*>(target.GetRegion(0)->GetRegionInfo());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetTextLine(1)->GetWord(0)->GetGlyph(0)->GetId(), glyphId);
    // Deleting the line in the target also frees the ids of the word and glyph below it.
    kept->DeleteTextLine(1, false);
    EXPECT_FALSE(target.GetIdRegister()->HasId(glyphId));
}
