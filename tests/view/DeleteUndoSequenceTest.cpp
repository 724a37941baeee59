// Deletions at every level, with and without children, one object or several, undone and
// redone in sequence: after each step the saved page equals the page before or after the
// deletion, its ids are unique and it passes the writer's validation.

#include "ToolFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <set>

namespace {

using namespace Ostrel;

// One run of the delete command: the objects in ids are selected together at the given level, so
// more than one id tests the deletion of several objects.
struct Deletion
{
    // Points to a static level object. Its address can be stored in CASES whatever the order in
    // which static objects are initialised, whereas a copy could be taken too early.
    const CDisplayMode* level;
    std::vector<const char*> ids;
    // 1: the first answer (with the children, or plain "Delete"); 2: the object(s) only.
    int choice;
};

struct DeleteCase
{
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters and digits.
    const char* name;
    std::vector<Deletion> deletions;
    // After the deletions: U undoes, R redoes.
    const char* steps;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const DeleteCase& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from ToolFixture.
class DeleteUndoSequenceTest : public ToolFixture, public ::testing::WithParamInterface<DeleteCase>
{
protected:
    // Three regions in the reading order and a layer; t1 holds two lines, the first with two
    // words, the first word with two glyphs.
    CDocumentView* OpenPageWithAllLevels()
    {
        // Nine boxes fill the first template in one call. The tenth, for t3, has a template of its
        // own in which the numbering starts again at %1.
        const QString body =
            QStringLiteral(
                "<ReadingOrder><OrderedGroup id=\"ro1\" caption=\"order\">"
                "<RegionRefIndexed index=\"0\" regionRef=\"t1\"/>"
                "<RegionRefIndexed index=\"1\" regionRef=\"t2\"/>"
                "<RegionRefIndexed index=\"2\" regionRef=\"t3\"/>"
                "</OrderedGroup></ReadingOrder>"
                "<Layers><Layer id=\"la1\" zIndex=\"1\"><RegionRef regionRef=\"t1\"/>"
                "<RegionRef regionRef=\"t2\"/><RegionRef regionRef=\"t3\"/></Layer></Layers>"
                "<TextRegion id=\"t1\">%1"
                "<TextLine id=\"l1\">%2<Word id=\"w1\">%3<Glyph id=\"g1\">%4</Glyph>"
                "<Glyph id=\"g2\">%5</Glyph></Word><Word id=\"w2\">%6</Word></TextLine>"
                "<TextLine id=\"l2\">%7</TextLine></TextRegion>"
                "<TextRegion id=\"t2\">%8<TextLine id=\"l3\">%9</TextLine></TextRegion>")
                .arg(Box(20, 20, 180, 140), Box(30, 30, 170, 60), Box(30, 30, 90, 60),
                     Box(30, 30, 55, 60), Box(60, 30, 90, 60), Box(100, 30, 170, 60),
                     Box(30, 80, 170, 110), Box(200, 20, 380, 140), Box(210, 30, 370, 60))
            + QStringLiteral("<TextRegion id=\"t3\">%1</TextRegion>").arg(Box(20, 160, 380, 280));
        return Open(body);
    }

    // The page as Save writes it, without its time stamps; checks that every id is unique.
    std::string SavedPage(CDocumentView* view)
    {
        CQuilloraDoc* document = view->GetDocument();
        // The test saves after each deletion and each undo or redo, so saving must leave the undo
        // history usable.
        document->OnFileSave();
        QFile file(QString(document->GetPathToLoad()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(document->IsModified()) << "the save failed";
        // The time of the save would make two otherwise equal pages differ.
        text.remove(QRegularExpression(QStringLiteral("<LastChange>[^<]*</LastChange>")));
        std::set<QString> ids;
        // The leading space keeps references out: id="t1" on the region matches, regionRef="t1" in
        // the order or a layer does not.
        const QRegularExpression id(QStringLiteral(" id=\"([^\"]+)\""));
        for (const QRegularExpressionMatch& match : id.globalMatch(text))
            EXPECT_TRUE(ids.insert(match.captured(1)).second)
                << "duplicate id " << match.captured(1).toStdString();
        return text.toStdString();
    }

    // A failed ASSERT here leaves only this helper, not the test that called it. The caller
    // notices by itself, because the page saved next equals the one before.
    void Delete(CDocumentView* view, const Deletion& deletion)
    {
        view->SetDisplayMode(*deletion.level);
        for (const char* id : deletion.ids) {
            CRegion* object =
                Layout(view)->FindRegion(deletion.level->GetObjectType(), CUniString(id));
            ASSERT_NE(object, nullptr) << id;
            view->SetObjectSelected(object, true);
        }
        m_Prompts.ExpectDeleteChoice(deletion.choice);
        view->RunViewCommand(32795);
    }
};

TEST_P(DeleteUndoSequenceTest, EveryStepGivesTheStateBeforeOrAfterASavableLayout)
{
    const DeleteCase& c = GetParam();
    CDocumentView* view = OpenPageWithAllLevels();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    // states[0] is the page as opened and states[k] the page after k deletions.
    std::vector<std::string> states{SavedPage(view)};
    for (const Deletion& deletion : c.deletions) {
        Delete(view, deletion);
        states.push_back(SavedPage(view));
        // Without a difference between neighbouring states, the comparisons after undo and redo
        // would pass without proving anything.
        ASSERT_NE(states.back(), states[states.size() - 2]) << "nothing was deleted";
    }
    // The index of the state the document should now be in. With two deletions, "UURRUUR" takes it
    // from 2 through 1, 0, 1, 2, 1, 0 to 1.
    std::size_t at = states.size() - 1;
    // The string must not undo more deletions than the case has, nor redo past the last one, or
    // the index would leave states. Every letter other than U counts as a redo.
    for (const char* step = c.steps; *step; ++step) {
        SCOPED_TRACE(std::string("step ") + std::to_string(step - c.steps) + " " + *step);
        if (*step == 'U') {
            ASSERT_TRUE(document->IsUndoAllowed());
            document->OnEditUndo();
            --at;
        } else {
            ASSERT_TRUE(document->IsRedoAllowed());
            document->OnEditRedo();
            ++at;
        }
        EXPECT_EQ(SavedPage(view), states[at]);
    }
}

// Cases with one deletion alternate U and R, so the longer strings also undo what was redone.
// Those with two go back to the opened page and forward again. RegionKeptLinesThenOneOfThem
// deletes l3 after its region has gone, so the line has to be found and selected where it was
// kept.
const DeleteCase CASES[] = {
    {"RegionWithLines", {{&CDisplayMode::REGIONS, {"t1"}, 1}}, "URURU"},
    {"RegionKeepingLines", {{&CDisplayMode::REGIONS, {"t1"}, 2}}, "URURU"},
    {"MiddleRegionWithLines", {{&CDisplayMode::REGIONS, {"t2"}, 1}}, "URU"},
    {"RegionWithoutLines", {{&CDisplayMode::REGIONS, {"t3"}, 1}}, "URU"},
    {"LineWithWords", {{&CDisplayMode::TEXTLINES, {"l1"}, 1}}, "URURU"},
    {"LineKeepingWords", {{&CDisplayMode::TEXTLINES, {"l1"}, 2}}, "URURU"},
    {"WordWithGlyphs", {{&CDisplayMode::WORDS, {"w1"}, 1}}, "URURU"},
    {"WordKeepingGlyphs", {{&CDisplayMode::WORDS, {"w1"}, 2}}, "URURU"},
    {"FirstGlyph", {{&CDisplayMode::GLYPHS, {"g1"}, 1}}, "URU"},
    {"SeveralRegionsWithLines", {{&CDisplayMode::REGIONS, {"t1", "t2"}, 1}}, "URURU"},
    {"SeveralRegionsKeepingLines", {{&CDisplayMode::REGIONS, {"t1", "t2"}, 2}}, "URURU"},
    {"SeveralWords", {{&CDisplayMode::WORDS, {"w1", "w2"}, 1}}, "URU"},
    {"LineThenItsRegion",
     {{&CDisplayMode::TEXTLINES, {"l2"}, 1}, {&CDisplayMode::REGIONS, {"t1"}, 1}},
     "UURRUUR"},
    {"RegionKeptLinesThenOneOfThem",
     {{&CDisplayMode::REGIONS, {"t2"}, 2}, {&CDisplayMode::TEXTLINES, {"l3"}, 1}},
     "UURRUU"},
    {"GlyphThenWordKeepingTheOther",
     {{&CDisplayMode::GLYPHS, {"g2"}, 1}, {&CDisplayMode::WORDS, {"w1"}, 2}},
     "UURURR"},
};

// Each case becomes a test of its own, named after the case instead of its index, so a failure
// shows which deletion broke.
INSTANTIATE_TEST_SUITE_P(Levels, DeleteUndoSequenceTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
