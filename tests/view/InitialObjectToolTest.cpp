// The add-initial tools: a first line, word or glyph with the parent's outline, the tool reset
// and its setting, and the modified flag only when something was made.

#include "ToolFixture.h"

#include "document/ToolModes.h"
#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

namespace {

using namespace Ostrel;

class InitialObjectToolTest : public ToolFixture
{
protected:
    // e: a text region without lines; f: one with a line l1 holding a word w1 without glyphs.
    CDocumentView* OpenRegions()
    {
        CDocumentView* view =
            Open(QStringLiteral("<TextRegion id=\"e\">%1</TextRegion>"
                                "<TextRegion id=\"f\">%2<TextLine id=\"l1\">%3<Word id=\"w1\">%4"
                                "</Word></TextLine></TextRegion>")
                     .arg(Box(20, 20, 180, 140), Box(200, 20, 380, 140), Box(210, 30, 370, 60),
                          Box(210, 30, 260, 60)));
        if (view)
            view->SetDisplayMode(CDisplayMode::TEXTLINES);
        return view;
    }
    static CTextRegionInfo* Info(CDocumentView* view, const char* id)
    {
        return static_cast<CTextRegionInfo*>(
            Layout(view)->GetRegionById(CUniString(id))->GetRegionInfo());
    }
};

TEST_F(InitialObjectToolTest, InitialLineTakesTheOutlineAndResetsTheTool)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    SetUserSetting(13008, false);
    // On a region that has lines: nothing, but the tool still resets.
    view->SetToolMode(TOOL_MODE_ADDINITIALTEXTLINE, true);
    Click(view, 300, 100);
    EXPECT_EQ(Info(view, "f")->GetTextLineCount(), 1);
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    EXPECT_FALSE(view->GetDocument()->IsModified());
    // Outside every region: nothing, and the tool stays.
    view->SetToolMode(TOOL_MODE_ADDINITIALTEXTLINE, true);
    Click(view, 100, 250);
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_ADDINITIALTEXTLINE);
    // With the setting the tool stays after making the line.
    SetUserSetting(13008, true);
    Click(view, 100, 100);
    ASSERT_EQ(Info(view, "e")->GetTextLineCount(), 1);
    CTextLine* line = Info(view, "e")->GetTextLine(0);
    EXPECT_EQ(Points(line->GetCoords()),
              (std::vector<QPoint>{{20, 20}, {180, 20}, {180, 140}, {20, 140}}));
    EXPECT_EQ(Selected(view), QStringList{line->GetId()});
    EXPECT_EQ(view->GetToolMode(), TOOL_MODE_ADDINITIALTEXTLINE);
    EXPECT_TRUE(view->GetDocument()->IsModified());
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Info(view, "e")->GetTextLineCount(), 0);
}

TEST_F(InitialObjectToolTest, InitialWordMarksModifiedOnlyWhenItMadeOne)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    SetUserSetting(13008, false);
    view->SetToolMode(TOOL_MODE_ADDINITIALWORD, true);
    Click(view, 300, 100);
    EXPECT_EQ(Info(view, "f")->GetTextLine(0)->GetWordCount(), 1);
    EXPECT_FALSE(view->GetDocument()->IsModified()) << "no word made";
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());

    // A new word-less line in f gets one.
    view->SetToolMode(TOOL_MODE_MANUALRECTANGLE, true);
    Drag(view, {{210, 80}, {230, 90}, {370, 120}});
    view->GetDocument()->SetModifiedFlag(false);
    view->SetToolMode(TOOL_MODE_ADDINITIALWORD, true);
    Click(view, 300, 130);
    CTextLine* line = Info(view, "f")->GetTextLine(1);
    ASSERT_EQ(line->GetWordCount(), 1);
    EXPECT_EQ(Points(line->GetWord(0)->GetCoords()), Points(line->GetCoords()));
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(InitialObjectToolTest, InitialGlyphForEachGlyphlessWordOfTheLine)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::GLYPHS);
    view->SetToolMode(TOOL_MODE_ADDINITIALGLYPH, true);
    Click(view, 300, 45);
    CWord* word = Info(view, "f")->GetTextLine(0)->GetWord(0);
    ASSERT_EQ(word->GetGlyphCount(), 1);
    EXPECT_EQ(Points(word->GetGlyph(0)->GetCoords()), Points(word->GetCoords()));
    EXPECT_EQ(Selected(view), QStringList{word->GetGlyph(0)->GetId()});
}

} // namespace
