// The view's display switches and image switch: what each command flips, when it is enabled
// and checked.

#include "ViewFixture.h"

#include "foundation/Algorithm.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "support/WaitingAlgorithm.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A region with one line of two words.
const QString TWO_WORDS =
    QStringLiteral("<TextRegion id=\"r1\"><Coords points=\"10,10 190,10 190,90 10,90\"/>"
                   "<TextLine id=\"l1\"><Coords points=\"20,20 180,20 180,60 20,60\"/>"
                   "<Word id=\"w1\"><Coords points=\"30,25 90,25 90,55 30,55\"/></Word>"
                   "<Word id=\"w2\"><Coords points=\"100,25 170,25 170,55 100,55\"/></Word>"
                   "</TextLine></TextRegion>");

using Ostrel::CDisplayMode;

// A run that takes the region's line out of the layout, as a split does, and waits to be released.
class LineTakingRun : public Ostrel::CAlgorithm
{
public:
    explicit LineTakingRun(Ostrel::CTextRegionInfo* region) : m_Region(region) {}

    std::atomic<Ostrel::CTextLine*> takenLine{nullptr};
    std::atomic<bool> released{false};

protected:
    void DoRun() override
    {
        Ostrel::CTextLine* line = m_Region->GetTextLine(0);
        m_Region->RemoveTextLine(0);
        takenLine = line;
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SetSuccess(true);
    }

private:
    Ostrel::CTextRegionInfo* m_Region;
};

class ViewCommandTest : public ViewFixture
{
protected:
    // The command's state on the view as the program shows it.
    bool Enabled(int id) const { return IsEnabled(*m_View, id); }
    bool Checked(int id) const { return m_View->IsViewCommandChecked(id); }
    // Opens the page of two words and selects both at the word level; their region's text, null
    // when the page did not open.
    Ostrel::CTextRegionInfo* OpenWithBothWordsSelected(const QString& name)
    {
        Ostrel::CDocumentView* view = OpenPage(name, 200, 100, TWO_WORDS);
        if (!view)
            return nullptr;
        auto* info = dynamic_cast<Ostrel::CTextRegionInfo*>(
            view->GetDocument()->GetDocumentLayout()->GetRegion(0)->GetRegionInfo());
        if (!info)
            return nullptr;
        view->SetDisplayMode(CDisplayMode::WORDS);
        view->SetObjectSelected(info->GetTextLine(0)->GetWord(0), true);
        view->SetObjectSelected(info->GetTextLine(0)->GetWord(1), true);
        return info;
    }
};

TEST_F(ViewCommandTest, DisplayLabelsSwitchesBothLabelFlagsTogether)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("c"), 200, 200);
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    // Type labels on, id labels off: either flag set, so both go off; then both come on.
    ASSERT_TRUE(view->IsShowTypeLabels());
    ASSERT_FALSE(view->IsShowIdLabels());
    EXPECT_TRUE(Checked(33327));
    Trigger(33327);
    EXPECT_FALSE(view->IsShowTypeLabels());
    EXPECT_FALSE(view->IsShowIdLabels());
    EXPECT_FALSE(Checked(33327));
    Trigger(33327);
    EXPECT_TRUE(view->IsShowTypeLabels());
    EXPECT_TRUE(view->IsShowIdLabels());
}

TEST_F(ViewCommandTest, SwitchesAreEnabledAtTheirLevels)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("e"), 200, 200);
    ASSERT_NE(view, nullptr);
    const struct
    {
        int id;
        const CDisplayMode* on;
        const CDisplayMode* off;
    } cases[] = {
        {33325, &CDisplayMode::REGIONS, &CDisplayMode::TEXTLINES},
        {32809, &CDisplayMode::WORDS, &CDisplayMode::GLYPHS},
        {33220, &CDisplayMode::GLYPHS, &CDisplayMode::REGIONS},
        {33326, &CDisplayMode::GLYPHS, &CDisplayMode::BORDER},
        {32830, &CDisplayMode::BORDER, &CDisplayMode::IMAGE},
    };
    for (const auto& c : cases) {
        view->SetDisplayMode(*c.on);
        EXPECT_TRUE(Enabled(c.id)) << c.id;
        view->SetDisplayMode(*c.off);
        EXPECT_FALSE(Enabled(c.id)) << c.id;
    }
    // The component boxes and the component tool wait for the ready step's component analysis
    // (the page has one black pixel).
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    ASSERT_TRUE(QTest::qWaitFor(
        [document] {
            return document->HasConnectedComponents() && !document->IsAlgorithmRunning();
        },
        10000));
    EXPECT_TRUE(Enabled(32804));
    EXPECT_TRUE(Enabled(33001));
}

TEST_F(ViewCommandTest, TabSwitchesTheImageOnlyWhenTheOtherExists)
{
    WriteColourImage(QStringLiteral("t.png"), 200, 200);
    WriteBiLevelImage(QStringLiteral("t.tif"), 200, 200);
    const QString page =
        WritePage(QStringLiteral("t.xml"), QStringLiteral("t.png"), 200, 200, QString());
    Ostrel::CDocumentView* view =
        OpenLayout(page, Path(QStringLiteral("t.png")), Path(QStringLiteral("t.tif")));
    ASSERT_TRUE(WaitReady(view));
    ASSERT_TRUE(view->IsShowingColourImage());
    EXPECT_TRUE(Checked(32802));
    Trigger(33300);
    EXPECT_FALSE(view->IsShowingColourImage());
    EXPECT_TRUE(Checked(32803));
    Trigger(33300);
    EXPECT_TRUE(view->IsShowingColourImage());
    // A page with only a black-and-white image keeps showing it.
    Ostrel::CDocumentView* single = OpenPage(QStringLiteral("b"), 200, 200);
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(Enabled(32802));
    Trigger(33300);
    EXPECT_FALSE(single->IsShowingColourImage());
}

TEST_F(ViewCommandTest, DuringARunTheCommandsFollowThePaintedCopyOfTheLayout)
{
    Ostrel::CTextRegionInfo* info = OpenWithBothWordsSelected(QStringLiteral("run"));
    ASSERT_NE(info, nullptr);
    Ostrel::CDocumentView* view = m_View.get();
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    ASSERT_TRUE(Enabled(33238));

    auto* run = new LineTakingRun(info);
    ASSERT_TRUE(document->RunAlgorithmNoUndo(run));
    ASSERT_TRUE(QTest::qWaitFor([run] { return run->takenLine != nullptr; }, 10000));
    // The layout the worker is changing is not read: the commands follow the page as painted,
    // which still has its line and words.
    const Ostrel::CViewCommandState state = view->GetCommandState();
    EXPECT_TRUE(state.textLines);
    EXPECT_TRUE(state.words);
    EXPECT_FALSE(Enabled(33238));

    // The line goes back before the run ends, so the selection holds again.
    info->AddTextLine(run->takenLine.load(), 0);
    run->released = true;
    ASSERT_TRUE(WaitForRun(view));
    EXPECT_TRUE(Enabled(33238));
}

// The selection's objects are looked up in the live layout, which a worker may be changing (a
// command run on every word crashed there): during a run the commands see no selection.
TEST_F(ViewCommandTest, DuringARunTheSelectionIsNotLookedUp)
{
    Ostrel::CTextRegionInfo* info = OpenWithBothWordsSelected(QStringLiteral("held"));
    ASSERT_NE(info, nullptr);
    Ostrel::CDocumentView* view = m_View.get();
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    ASSERT_EQ(view->GetCommandState().selected, 2);

    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(document->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    EXPECT_EQ(view->GetCommandState().selected, 0);
    *released = true;
    ASSERT_TRUE(WaitForRun(view));
    EXPECT_EQ(view->GetCommandState().selected, 2);
}

// The levels the commands offer: what the page's regions hold, a table's cells included, found
// also where the regions before held lines and words but no glyph.
TEST_F(ViewCommandTest, TheStateTellsWhichLevelsThePageHolds)
{
    const auto box = [](int left) {
        return QStringLiteral("<Coords points=\"%1,10 %2,10 %2,90 %1,90\"/>")
            .arg(left)
            .arg(left + 40);
    };
    const auto word = [&](const char* id, bool glyph) {
        return QStringLiteral("<Word id=\"%1\">").arg(QLatin1String(id)) + box(12)
               + (glyph ? QStringLiteral("<Glyph id=\"g_") + QLatin1String(id) + "\">" + box(14)
                              + QStringLiteral("</Glyph>")
                        : QString())
               + QStringLiteral("</Word>");
    };
    const auto line = [&](const char* id, const QString& words) {
        return QStringLiteral("<TextLine id=\"%1\">").arg(QLatin1String(id)) + box(11) + words
               + QStringLiteral("</TextLine>");
    };
    struct Case
    {
        const char* name;
        QString body;
        int regions;
        bool text, lines, words, glyphs;
    };
    const Case cases[] = {
        {"image", "<ImageRegion id=\"i1\">" + box(10) + "</ImageRegion>", 1, false, false, false,
         false},
        {"empty-text", "<TextRegion id=\"r1\">" + box(10) + "</TextRegion>", 1, true, false,
         false, false},
        {"cell", "<TableRegion id=\"t1\">" + box(10) + "<TextRegion id=\"c1\">" + box(10)
                     + line("l1", word("w1", true)) + "</TextRegion></TableRegion>",
         2, true, true, true, true},
        {"glyph-later", "<TextRegion id=\"r1\">" + box(10) + line("l1", word("w1", false))
                            + "</TextRegion><TextRegion id=\"r2\">" + box(60)
                            + line("l2", word("w2", false) + word("w3", true)) + "</TextRegion>",
         2, true, true, true, true},
        {"no-glyph", "<TextRegion id=\"r1\">" + box(10) + line("l1", word("w1", false))
                         + "</TextRegion>",
         1, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ostrel::CDocumentView* view = OpenPage(QLatin1String(c.name), 200, 100, c.body);
        ASSERT_NE(view, nullptr);
        const Ostrel::CViewCommandState state = view->GetCommandState();
        EXPECT_EQ(state.layoutRegions, c.regions);
        EXPECT_EQ(state.textRegion, c.text);
        EXPECT_EQ(state.textLines, c.lines);
        EXPECT_EQ(state.words, c.words);
        EXPECT_EQ(state.glyphs, c.glyphs);
    }
}

} // namespace
