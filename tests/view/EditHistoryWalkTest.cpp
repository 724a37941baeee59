// Seeded random sessions in a document view: edits through the view's commands and tools (delete,
// merge, split, outline conversion, adjustment, reassignment, new parents, text propagation) and
// the edits the object windows record (text, region type, reading order, layers), mixed with
// undo, redo, new edits after an undo, saves and reopening, under a small undo depth. After every
// step the page is the state the history says it is in: an undo or redo gives exactly the page of
// that step, a save writes what is shown and a reopened file shows it again, the modified mark is
// clear exactly at the saved step, and the layout's id register, the references of the reading
// order and the layers, and the view's spatial index agree with the objects of the layout, and an
// id that left the layout is free again.

#include "ToolFixture.h"

#include "document/ToolModes.h"
#include "layout/Layer.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionIterator.h"
#include "layout/TextContent.h"
#include "layout/TextRegionInfo.h"
#include "layoutfiles/WrittenPage.h"
#include "support/TempFolder.h"
#include "view/LayoutEditCommands.h"
#include "view/LayoutSpatialIndex.h"
#include "view/ViewDialogs.h"

#include <QFile>
#include <QRegularExpression>

#include <climits>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace EditHistoryWalkTest {

using namespace Ostrel;

// The user setting of the undo depth.
constexpr int UNDO_DEPTH_SETTING = 105;
constexpr int DELETE_COMMAND = 32795;

const CDisplayMode* const LEVELS[] = {&CDisplayMode::REGIONS, &CDisplayMode::TEXTLINES,
                                      &CDisplayMode::WORDS, &CDisplayMode::GLYPHS};

// Answers the merge options from the session's generator; the other dialogs are declined.
class RandomDialogs : public CViewDialogs
{
public:
    explicit RandomDialogs(std::mt19937& random) : m_Random(random) {}
    bool AskGlyphProperties(CGlyphProperties&, QWidget*) override { return false; }
    void EditOutlineStyles(int (&)[9][9], QWidget*) override {}
    std::optional<CMergerParams> AskMergerParams(CEditorHost*, QWidget*) override
    {
        const unsigned bits = m_Random() % 8;
        return CMergerParams{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    }
    void MergeRegions(CQuilloraView*, CQuilloraDoc*, std::unique_ptr<std::vector<CRegion*>>,
                      QWidget*) override
    {
    }

private:
    std::mt19937& m_Random;
};

struct WalkCase
{
    unsigned seed;
    int steps;
    int depth;
};

void PrintTo(const WalkCase& c, std::ostream* out)
{
    *out << "seed " << c.seed << ", " << c.steps << " steps, depth " << c.depth;
}

class EditHistoryWalk : public ToolFixture, public ::testing::WithParamInterface<WalkCase>
{
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        m_Random.seed(GetParam().seed);
        m_Host.SetIntGuiParam(UNDO_DEPTH_SETTING, GetParam().depth);
        m_ViewDialogs = &m_Dialogs;
        m_Prompts.answerUnscripted = [this](const TestSupport::ScriptedPromptService::Question& q,
                                            TestSupport::ScriptedPromptService::Answer& answer) {
            using Kind = TestSupport::ScriptedPromptService::Kind;
            if (q.kind == Kind::DeleteChoice)
                answer.choice = 1 + static_cast<int>(m_Random() % 2);
            else if (q.kind == Kind::Message)
                answer.answer =
                    q.buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Yes;
        };
    }

    // Two text regions with lines, words and glyphs over ink, an image region, a reading order
    // with a nested group, a layer and a relation.
    CDocumentView* OpenSessionPage()
    {
        QString body = QStringLiteral(
            "<Relations><Relation type=\"link\"><RegionRef regionRef=\"t1\"/>"
            "<RegionRef regionRef=\"i1\"/></Relation></Relations>"
            "<ReadingOrder><OrderedGroup id=\"ro1\" caption=\"order\">"
            "<RegionRefIndexed index=\"0\" regionRef=\"t1\"/>"
            "<UnorderedGroupIndexed id=\"ro2\" index=\"1\"><RegionRef regionRef=\"t2\"/>"
            "<RegionRef regionRef=\"i1\"/></UnorderedGroupIndexed>"
            "</OrderedGroup></ReadingOrder>"
            "<Layers><Layer id=\"la1\" zIndex=\"1\"><RegionRef regionRef=\"t1\"/></Layer>"
            "<Layer id=\"la2\" zIndex=\"2\"><RegionRef regionRef=\"i1\"/></Layer></Layers>");
        const char* const lineIds[] = {"l1", "l2", "l3", "l4"};
        for (int region = 0; region < 2; ++region) {
            const int x = 10 + region * 300;
            body += QStringLiteral("<TextRegion id=\"t%1\">%2")
                        .arg(region + 1)
                        .arg(Box(x, 10, x + 280, 290));
            for (int line = 0; line < 2; ++line) {
                const int y = 30 + line * 130;
                const QString id = QString::fromLatin1(lineIds[region * 2 + line]);
                body += QStringLiteral("<TextLine id=\"%1\">%2")
                            .arg(id, Box(x + 10, y, x + 270, y + 80));
                for (int word = 0; word < 2; ++word) {
                    const int wx = x + 20 + word * 125;
                    body += QStringLiteral("<Word id=\"%1w%2\">%3")
                                .arg(id)
                                .arg(word + 1)
                                .arg(Box(wx, y + 10, wx + 110, y + 70));
                    for (int glyph = 0; glyph < 2; ++glyph) {
                        const int gx = wx + 5 + glyph * 50;
                        body += QStringLiteral("<Glyph id=\"%1w%2g%3\">%4%5</Glyph>")
                                    .arg(id)
                                    .arg(word + 1)
                                    .arg(glyph + 1)
                                    .arg(Box(gx, y + 15, gx + 45, y + 65),
                                         TextEquiv(QStringLiteral("x")));
                        m_Ink.emplace_back(gx + 10, y + 20, 25, 40);
                    }
                    body += TextEquiv(QStringLiteral("xx")) + QStringLiteral("</Word>");
                }
                body += TextEquiv(QStringLiteral("xx xx")) + QStringLiteral("</TextLine>");
            }
            body += QStringLiteral("</TextRegion>");
        }
        body +=
            QStringLiteral("<ImageRegion id=\"i1\">%1</ImageRegion>").arg(Box(610, 10, 790, 290));
        return Open(body, 800, 300, 50, m_Ink);
    }

    CDocumentLayout* Layout() { return ToolFixture::Layout(m_View.get()); }
    COperationHistory* History() { return ToolFixture::History(m_View.get()); }
    CQuilloraDoc* Document() { return m_View->GetDocument(); }

    std::string Xml() { return WrittenPage(Layout(), m_Files, "shown.xml"); }

    std::vector<CRegion*> Objects(int level)
    {
        std::vector<CRegion*> objects;
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(Layout(), level, nullptr));
        while (iterator && iterator->HasNext())
            objects.push_back(iterator->Next());
        return objects;
    }

    // Selects one to three objects of a random level at which any exist; the level, or 0.
    int SelectSome()
    {
        m_View->SelectAll(false);
        const int level = 1 + static_cast<int>(m_Random() % 4);
        m_View->SetDisplayMode(*LEVELS[level - 1]);
        std::vector<CRegion*> objects = Objects(level);
        if (objects.empty())
            return 0;
        std::shuffle(objects.begin(), objects.end(), m_Random);
        objects.resize(std::min<size_t>(objects.size(), 1 + m_Random() % 3));
        m_View->SelectObjects(objects);
        return level;
    }

    void Edit();
    void CheckIndexes();
    std::string Saved();

    std::mt19937 m_Random;
    RandomDialogs m_Dialogs{m_Random};
    std::vector<QRect> m_Ink;
    TestSupport::TempFolder m_Files;
    // Every id the layout has held.
    std::set<QString> m_SeenIds;
    // What was done, for the failure messages.
    std::string m_Trace;
};

void EditHistoryWalk::Edit()
{
    CDocumentView* view = m_View.get();
    const int kind = static_cast<int>(m_Random() % 11);
    const int level = SelectSome();
    m_Trace += " edit" + std::to_string(kind) + "@" + std::to_string(level);
    if (level == 0)
        return;
    const std::unique_ptr<std::vector<CRegion*>> selected = view->GetSelectedRegions();
    CRegion* first = selected->empty() ? nullptr : selected->front();
    switch (kind) {
    case 0:
        RunCommand(*view, DELETE_COMMAND);
        break;
    case 1: {
        const int merge[] = {CLayoutEditCommands::MERGE_TEXT_LINES,
                             CLayoutEditCommands::MERGE_TEXT_LINES,
                             CLayoutEditCommands::MERGE_WORDS, CLayoutEditCommands::MERGE_GLYPHS};
        RunCommand(*view, merge[level - 1]);
        break;
    }
    case 2:
        RunCommand(*view, m_Random() % 2 ? CLayoutEditCommands::CONVERT_TO_BOX
                                         : CLayoutEditCommands::CONVERT_TO_ISOTHETIC);
        break;
    case 3:
        RunCommand(*view, m_Random() % 2 ? CLayoutEditCommands::PROPAGATE_TEXT
                                         : CLayoutEditCommands::REASSIGN);
        break;
    case 4: {
        const int parent[] = {0, CLayoutEditCommands::CREATE_TEXT_REGION,
                              CLayoutEditCommands::CREATE_TEXT_LINE,
                              CLayoutEditCommands::CREATE_WORD};
        const int adjust[] = {CLayoutEditCommands::ADJUST_TO_LINES,
                              CLayoutEditCommands::ADJUST_TO_WORDS,
                              CLayoutEditCommands::ADJUST_TO_GLYPHS, 0};
        const int id = m_Random() % 2 ? parent[level - 1] : adjust[level - 1];
        if (id != 0)
            RunCommand(*view, id);
        break;
    }
    case 5: {
        // A click at an object's centre splits it along the tool's preview.
        const int tools[] = {0, TOOL_MODE_SPLITTEXTLINE, TOOL_MODE_SPLITWORD, TOOL_MODE_SPLITGLYPH};
        CPointList* outline = first->GetCoords();
        if (tools[level - 1] == 0 || !outline || outline->GetNoPoints() == 0)
            break;
        view->SelectAll(false);
        view->SetToolMode(tools[level - 1], true);
        const int x = (outline->GetBBX1() + outline->GetBBX2()) / 2;
        const int y = (outline->GetBBY1() + outline->GetBBY2()) / 2;
        Move(view, x, y);
        Click(view, x, y);
        ASSERT_TRUE(WaitForRun(view));
        view->SetToolMode(view->GetDefaultToolMode(), true);
        break;
    }
    case 6: {
        // As the text window writes a text.
        CTextContent* text = level == CRegion::TYPE_LAYOUT_REGION
                                 ? static_cast<CTextContent*>(TextRegionInfoOf(first))
                                 : dynamic_cast<CTextContent*>(first);
        if (!text)
            break;
        History()->AddModifyTextOperation(first);
        text->SetTextUnicode(CUniString(QStringLiteral("text %1").arg(m_Random() % 100)));
        Document()->SetModifiedFlag(true);
        break;
    }
    case 7: {
        // As the region properties window changes the type.
        auto* region = dynamic_cast<CLayoutRegion*>(first);
        if (!region)
            break;
        const int types[] = {CLayoutRegion::TYPE_TEXT, CLayoutRegion::TYPE_IMAGE,
                             CLayoutRegion::TYPE_GRAPHIC, CLayoutRegion::TYPE_NOISE};
        History()->AddOperation(
            History()->CreateGenericOperation(CUniString("Change of region type")));
        region->SetType(types[m_Random() % std::size(types)], true);
        Document()->SetModifiedFlag(true);
        break;
    }
    case 8: {
        // As the reading order window adds a region or removes an element.
        CReadingOrder* order = Layout()->GetReadingOrder();
        auto* region = dynamic_cast<CLayoutRegion*>(first);
        if (!order || !region)
            break;
        History()->AddReadingOrderOperation();
        CReadingOrderGroup* root = order->GetRoot();
        if (!order->ContainsRegionRef(region->GetId())) {
            auto reference = std::make_unique<CReadingOrderRegionRef>(root, region->GetId());
            if (root->AddElement(reference.get()))
                reference.release();
        } else if (root->GetSize() > 0) {
            root->RemoveElement(root->GetElement(static_cast<int>(m_Random() % root->GetSize())));
        }
        Document()->SetModifiedFlag(true);
        break;
    }
    case 9: {
        // As the layers window puts a region into a layer or takes it out.
        auto* region = dynamic_cast<CLayoutRegion*>(first);
        CLayerCollection* layers = Layout()->GetLayers();
        if (!region || !layers || Layout()->GetLayerCount() == 0)
            break;
        History()->AddModifyLayersOperation(CUniString("Layers"));
        if (CLayer* layer = layers->GetLayerOfRegionRef(region->GetId()))
            layer->RemoveRegionRef(region->GetId());
        else
            layers->AddRegionRefToLayer(
                region->GetId(),
                Layout()->GetLayer(static_cast<int>(m_Random() % Layout()->GetLayerCount())));
        view->SetCurrentLayer(nullptr);
        Document()->SetModifiedFlag(true);
        break;
    }
    default:
        RunCommand(*view, m_Random() % 2 ? CLayoutEditCommands::CREATE_TEXT_LINE
                                         : CLayoutEditCommands::MERGE_WORDS);
        break;
    }
    ASSERT_TRUE(WaitForRun(view));
}

// The file a save writes, as WrittenPage shows a layout.
std::string EditHistoryWalk::Saved()
{
    Document()->OnFileSave();
    EXPECT_FALSE(Document()->IsModified()) << "the save failed";
    QFile file(QString(Document()->GetPathToLoad()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(file.readAll());
    xml.replace(QRegularExpression(QStringLiteral("<LastChange>[^<]*</LastChange>")), QString());
    xml.replace(QStringLiteral("><"), QStringLiteral(">\n<"));
    return xml.toStdString();
}

void EditHistoryWalk::CheckIndexes()
{
    CDocumentLayout* layout = Layout();
    CIdRegister<void*>* ids = layout->GetIdRegister();
    CLayoutSpatialIndex& index = m_View->GetLayoutIndex();
    std::set<QString> held;
    std::set<QString> inModel;
    for (int level = 1; level <= 4; ++level) {
        const std::vector<CRegion*> objects = Objects(level);
        // A retyped temporary region stays beside the new one; the line and word holders are
        // one each.
        if (level > CRegion::TYPE_LAYOUT_REGION) {
            EXPECT_LE(std::count_if(objects.begin(), objects.end(),
                                    [](CRegion* object) { return object->IsTemporary(); }),
                      1)
                << "more than one temporary holder at level " << level;
        }
        ASSERT_EQ(index.GetObjectCount(level), static_cast<int>(objects.size()))
            << "level " << level;
        for (size_t i = 0; i < objects.size(); ++i) {
            CRegion* object = objects[i];
            const QString id = object->GetId();
            inModel.insert(id);
            EXPECT_EQ(index.GetObjectAt(level, static_cast<int>(i)), object)
                << "the spatial index lists another object at " << id.toStdString();
            // The view's temporary objects hold no id of the layout.
            if (object->IsTemporary())
                continue;
            EXPECT_TRUE(held.insert(id).second) << "two objects hold " << id.toStdString();
            EXPECT_EQ(ids->GetRegion(object->GetId()), static_cast<void*>(object))
                << "the register does not lead to " << id.toStdString();
            CPointList* outline = object->GetCoords();
            if (!outline || outline->GetNoPoints() == 0)
                continue;
            const QRect box(QPoint(outline->GetBBX1(), outline->GetBBY1()),
                            QPoint(outline->GetBBX2(), outline->GetBBY2()));
            const std::vector<CRegion*> found = index.FindObjects(level, box);
            EXPECT_NE(std::find(found.begin(), found.end(), object), found.end())
                << "the spatial index misses " << id.toStdString();
        }
    }
    if (CReadingOrder* order = layout->GetReadingOrder()) {
        std::vector<CReadingOrderGroup*> groups = {order->GetRoot()};
        while (!groups.empty()) {
            CReadingOrderGroup* group = groups.back();
            groups.pop_back();
            inModel.insert(group->GetId());
            for (int i = 0; i < group->GetSize(); ++i) {
                CReadingOrderElement* element = group->GetElement(i);
                if (auto* inner = dynamic_cast<CReadingOrderGroup*>(element))
                    groups.push_back(inner);
                else
                    EXPECT_NE(layout->FindRegion(CRegion::TYPE_LAYOUT_REGION, element->GetId()),
                              nullptr)
                        << "the reading order refers to " << element->GetId().toStdString();
            }
        }
    }
    for (int i = 0; i < layout->GetLayerCount(); ++i) {
        CLayer* layer = layout->GetLayer(i);
        inModel.insert(layer->GetId());
        for (int r = 0; r < layer->GetRegionRefCount(); ++r)
            EXPECT_NE(layout->FindRegion(CRegion::TYPE_LAYOUT_REGION, layer->GetRegionRef(r)),
                      nullptr)
                << "a layer refers to " << layer->GetRegionRef(r).toStdString();
    }
    // An id that left the layout is free again, or the next object given it would be renamed.
    for (const QString& id : m_SeenIds) {
        if (inModel.count(id) == 0) {
            EXPECT_FALSE(ids->HasId(CUniString(id)))
                << id.toStdString() << " left the layout but is still registered";
        }
    }
    m_SeenIds.insert(inModel.begin(), inModel.end());
}

TEST_P(EditHistoryWalk, EveryStepShowsThePageOfItsPlaceInTheHistory)
{
    const WalkCase& c = GetParam();
    ASSERT_NE(OpenSessionPage(), nullptr);
    // The pages the history can reach, oldest first; where it stands; the saved one (INT_MIN
    // when no longer reachable) and its page.
    std::vector<std::string> states = {Xml()};
    int at = 0;
    int saved = 0;
    std::string savedPage = states[0];
    for (int step = 0; step < c.steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", step " + std::to_string(step) + ":"
                     + m_Trace);
        const size_t before = m_Trace.size();
        const unsigned what = m_Random() % 20;
        if (what < 10) {
            const bool couldRedo = History()->CanRedo();
            const int size = History()->GetSize();
            COperation* current = History()->GetCurrentOperation();
            Edit();
            ASSERT_FALSE(HasFatalFailure());
            const std::string now = Xml();
            const bool recorded = History()->GetSize() != size
                                  || History()->GetCurrentOperation() != current
                                  || (couldRedo && !History()->CanRedo());
            if (!recorded) {
                ASSERT_EQ(now, states[at]) << "an edit changed the page without an undo step";
            } else {
                states.resize(at + 1);
                states.push_back(now);
                ++at;
                if (saved >= at)
                    saved = INT_MIN;
                if (static_cast<int>(states.size()) > c.depth + 1) {
                    states.erase(states.begin());
                    --at;
                    saved = saved > 0 ? saved - 1 : INT_MIN;
                }
            }
        } else if (what < 14) {
            m_Trace += " undo";
            ASSERT_EQ(History()->CanUndo(), at > 0);
            if (at == 0)
                continue;
            Document()->OnEditUndo();
            --at;
            ASSERT_EQ(Xml(), states[at]) << "an undo did not give the page before the step";
        } else if (what < 17) {
            m_Trace += " redo";
            ASSERT_EQ(History()->CanRedo(), at + 1 < static_cast<int>(states.size()));
            if (at + 1 == static_cast<int>(states.size()))
                continue;
            Document()->OnEditRedo();
            ++at;
            ASSERT_EQ(Xml(), states[at]) << "a redo did not give the page after the step";
        } else if (what < 19) {
            m_Trace += " save";
            ASSERT_EQ(Saved(), states[at]) << "the save did not write what is shown";
            ASSERT_EQ(Xml(), states[at]) << "the save changed the page";
            saved = at;
            savedPage = states[at];
        } else {
            m_Trace += " reopen";
            ASSERT_EQ(Saved(), states[at]);
            const QString path = QString(Document()->GetPathToLoad());
            ASSERT_TRUE(WaitReady(OpenLayout(path)));
            ASSERT_TRUE(WaitForRun(m_View.get()));
            ASSERT_EQ(Xml(), states[at]) << "the reopened file shows another page";
            states = {states[at]};
            at = 0;
            saved = 0;
            savedPage = states[0];
        }
        SCOPED_TRACE("this step:" + m_Trace.substr(before));
        if (at == saved) {
            ASSERT_FALSE(Document()->IsModified()) << "the saved page is marked as changed";
        }
        // Each branch above has checked that the page shown is states[at]: no need to write it
        // once more.
        if (states[at] != savedPage) {
            ASSERT_TRUE(Document()->IsModified()) << "a changed page is not marked as changed";
        }
        ASSERT_NO_FATAL_FAILURE(CheckIndexes());
        ASSERT_FALSE(HasFailure());
    }
}

std::vector<WalkCase> Cases()
{
    std::vector<WalkCase> cases;
    const int depths[] = {2, 3, 5, 40};
    for (unsigned seed = 1; seed <= 12; ++seed)
        cases.push_back({seed, 100, depths[seed % std::size(depths)]});
    // Found a page that read back with the temporary line before the line saved ahead of it.
    cases.push_back({82, 100, 5});
    // Found a new holder word named after a holder that a whole-page undo had put back.
    cases.push_back({51, 100, 40});
    // Found a second holder line, and a second holder word, after undoing a holder's deletion.
    cases.push_back({61, 100, 3});
    cases.push_back({73, 100, 3});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sessions, EditHistoryWalk, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             return "seed" + std::to_string(info.param.seed) + "_depth"
                                    + std::to_string(info.param.depth);
                         });

} // namespace EditHistoryWalkTest
