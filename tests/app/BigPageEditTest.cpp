// Whole-page edits on a page of thousands of objects, through the main window's commands: select
// all at each level, delete, undo and redo give back exactly the page from before and the edit;
// an undo keeps a selection of thousands of objects; the commands' enabling follows the view's
// state.

#include "DocumentFixture.h"
#include "layoutfiles/WrittenPage.h"
#include "support/Screens.h"
#include "support/TempFolder.h"

#include "app/CommandTable.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "view/ViewCommandRules.h"

#include <memory>
#include <string>

using namespace Ostrel;

namespace {

constexpr int REGIONS = 40;
constexpr int LINES = 5;
constexpr int WORDS = 5;
constexpr int GLYPHS = 4;
constexpr int LEVEL_COMMANDS[] = {32797, 32798, 32799, 32800};

// A page of REGIONS text regions in rows of four, each of LINES lines of WORDS words of GLYPHS
// glyphs, with a text at every level.
class BigPageEdit : public DocumentFixture
{
protected:
    void SetUp() override
    {
        StartApp();
        QString body;
        for (int r = 0; r < REGIONS; ++r) {
            const int left = 20 + (r % 4) * 420;
            const int top = 20 + (r / 4) * 200;
            body +=
                QStringLiteral("<TextRegion id=\"r%1\">%2").arg(r).arg(Box(left, top, 400, 180));
            for (int l = 0; l < LINES; ++l) {
                const int lineTop = top + 10 + l * 32;
                body += QStringLiteral("<TextLine id=\"l%1_%2\">%3")
                            .arg(r)
                            .arg(l)
                            .arg(Box(left + 5, lineTop, 390, 24));
                for (int w = 0; w < WORDS; ++w) {
                    const int wordLeft = left + 10 + w * 76;
                    body += QStringLiteral("<Word id=\"w%1_%2_%3\">%4")
                                .arg(r)
                                .arg(l)
                                .arg(w)
                                .arg(Box(wordLeft, lineTop, 72, 24));
                    for (int g = 0; g < GLYPHS; ++g)
                        body += QStringLiteral("<Glyph id=\"g%1_%2_%3_%4\">%5"
                                               "<TextEquiv><Unicode>a</Unicode></TextEquiv>"
                                               "</Glyph>")
                                    .arg(r)
                                    .arg(l)
                                    .arg(w)
                                    .arg(g)
                                    .arg(Box(wordLeft + g * 18, lineTop, 16, 24));
                    body += QStringLiteral("<TextEquiv><Unicode>aaaa</Unicode></TextEquiv></Word>");
                }
                body += QStringLiteral("<TextEquiv><Unicode>aaaa aaaa</Unicode></TextEquiv>"
                                       "</TextLine>");
            }
            body += QStringLiteral("</TextRegion>");
        }
        m_View = OpenPage(QStringLiteral("big"), 1720, 2040, body);
        ASSERT_NE(m_View, nullptr);
        ShownForEditing(m_View);
    }

    static QString Box(int left, int top, int width, int height)
    {
        return QStringLiteral("<Coords points=\"%1,%2 %3,%2 %3,%4 %1,%4\"/>")
            .arg(left)
            .arg(top)
            .arg(left + width)
            .arg(top + height);
    }

    int CountAt(int level) const
    {
        std::unique_ptr<CRegionIterator> iterator(CRegionIterator::GetRegionIterator(
            m_View->GetDocument()->GetDocumentLayout(), level, nullptr));
        int count = 0;
        while (iterator->Next())
            ++count;
        return count;
    }

    QAction* Action(int id)
    {
        m_Frame->UpdateCommands();
        return m_Frame->GetCommands()->Get(id);
    }

    CDocumentView* m_View = nullptr;
};

} // namespace

TEST_F(BigPageEdit, SelectAllDeleteUndoAndRedoAtEachLevelGiveBackTheExactPage)
{
    const std::string original = Page();
    const int counts[] = {REGIONS, REGIONS * LINES, REGIONS * LINES * WORDS,
                          REGIONS * LINES * WORDS * GLYPHS};
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        Command(LEVEL_COMMANDS[level - 1]);
        Command(33130);
        EXPECT_EQ(m_View->GetSelectionCount(), counts[level - 1]);
        // Below the glyphs the question offers to keep the children: they go too.
        m_Prompts.ExpectDeleteChoice(1);
        Command(32795);
        EXPECT_EQ(CountAt(level), 0);
        EXPECT_EQ(m_View->GetSelectionCount(), 0);
        EXPECT_FALSE(Action(32795)->isEnabled());
        const std::string deleted = Page();
        EXPECT_NE(deleted, original);
        Command(57643);
        EXPECT_EQ(Page(), original);
        EXPECT_EQ(CountAt(level), counts[level - 1]);
        Command(57644);
        EXPECT_EQ(Page(), deleted);
        Command(57643);
        EXPECT_EQ(Page(), original);
    }
    TestSupport::SaveGrab(Window(), QStringLiteral("BigPageEdit_SelectAllDeleteUndo"));
}

// A whole-layout step undone with every glyph selected selects them all again, and every command
// the frame enables or checks is what the view's rules give for its state.
TEST_F(BigPageEdit, AnUndoKeepsAllGlyphsSelectedAndTheCommandsFollowTheView)
{
    Command(32800);
    Command(33130);
    const int glyphs = REGIONS * LINES * WORDS * GLYPHS;
    ASSERT_EQ(m_View->GetSelectionCount(), glyphs);
    COperationHistory* history = m_View->GetDocument()->GetOperationHistory();
    history->AddOperation(history->CreateGenericOperation(CUniString("Whole layout")));
    const std::string original = Page();
    Command(57643);
    EXPECT_EQ(Page(), original);
    EXPECT_EQ(m_View->GetSelectionCount(), glyphs);
    EXPECT_EQ(m_View->GetCommandState().selected, glyphs);

    m_Frame->UpdateCommands();
    int compared = 0;
    for (const CCommandInfo& info : GetCommandTable()) {
        if (info.rule != CommandRule::ByApplication || !IsViewCommandId(info.id))
            continue;
        QAction* action = m_Frame->GetCommands()->Get(info.id);
        EXPECT_EQ(action->isEnabled(), m_View->IsViewCommandEnabled(info.id)) << info.id;
        if (action->isCheckable()) {
            EXPECT_EQ(action->isChecked(), m_View->IsViewCommandChecked(info.id)) << info.id;
        }
        ++compared;
    }
    EXPECT_GT(compared, 50);
    EXPECT_TRUE(Action(32795)->isEnabled());
}
