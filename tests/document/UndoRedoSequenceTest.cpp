// Seeded random sequences of the edits the editor records for undo, on a page with objects of
// every level, a reading order with groups, layers and relations: undoing them all gives the
// page's file back, redoing them all the file after the edits, and an edit made after a partial
// undo drops what could be redone. With a history of a few steps, undoing as far as it goes
// gives the file after the dropped steps, and the modified flag holds after each undo, also when
// the save point was dropped. Each edit records its step and changes the layout the way the
// view, tool or window that makes it does.

#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionIterator.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"

#include "UndoFixture.h"
#include "layoutfiles/WrittenPage.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// The user setting of the undo depth.
constexpr int UNDO_DEPTH_SETTING = 105;

// ChooseAny draws from 0 up to Count - 1, so an edit kind has to stand before Count to be picked.
// A new kind needs a case in Choose and in Apply and a name at the same position in KIND_NAMES. It
// also changes which edits the existing seeds give.
enum class Kind {
    CreateRegion,
    CreateLine,
    CreateWord,
    CreateGlyph,
    Delete,
    DeleteKeepingChildren,
    DeleteTwo,
    DragPoint,
    InsertPoint,
    DeletePoints,
    MovePoints,
    SetBorder,
    ClearBorder,
    DragBorderPoint,
    SetPrintSpace,
    ClearPrintSpace,
    AddBaselinePoint,
    DeleteBaselinePoint,
    DeleteBaseline,
    EditText,
    ChangeRegionType,
    OrderAddRegion,
    OrderAddGroup,
    OrderToggleSorted,
    OrderRemoveElement,
    OrderMoveElement,
    OrderDropElement,
    LayerCreate,
    LayerAddRegion,
    LayerDelete,
    LayerRemoveRegion,
    LayerSwap,
    Count
};

// Describe indexes this with the value of the kind, so the order has to be that of Kind. The
// assertion below compares the counts and does not notice two names that are swapped.
const char* const KIND_NAMES[] = {
    "CreateRegion",       "CreateLine",       "CreateWord",
    "CreateGlyph",        "Delete",           "DeleteKeepingChildren",
    "DeleteTwo",          "DragPoint",        "InsertPoint",
    "DeletePoints",       "MovePoints",       "SetBorder",
    "ClearBorder",        "DragBorderPoint",  "SetPrintSpace",
    "ClearPrintSpace",    "AddBaselinePoint", "DeleteBaselinePoint",
    "DeleteBaseline",     "EditText",         "ChangeRegionType",
    "OrderAddRegion",     "OrderAddGroup",    "OrderToggleSorted",
    "OrderRemoveElement", "OrderMoveElement", "OrderDropElement",
    "LayerCreate",        "LayerAddRegion",   "LayerDelete",
    "LayerRemoveRegion",  "LayerSwap",
};
static_assert(std::size(KIND_NAMES) == static_cast<size_t>(Kind::Count));

// One edit: what it does, the level and ids of the objects it acts on, and two numbers (a point
// index, a coordinate, a layer index, ...), each taken modulo what it counts when applied.
struct Step
{
    // Selects the branch in Choose and Apply and with it the meaning of the other fields.
    Kind kind = Kind::CreateRegion;
    // A type id of CRegion such as TYPE_WORD. It stays 0 for edits that need no level, among them
    // CreateLine, whose parent Apply looks up by the kind.
    int level = 0;
    // Objects are kept by id and not by pointer, so that a step can be printed, written by hand in
    // Cases() and looked up on the page at the time it is applied.
    QString id;
    // The second object of an edit on two, or the group that takes a reading order element.
    QString other;
    int a = 0;
    int b = 0;
};

// Gives a step nearly as it is written in Cases(), for example {DragPoint, 2, "l-2", "", 5, 7}.
// With Kind:: put before the name, the steps of a failed random sequence can be pasted there as a
// fixed one.
std::string Describe(const Step& step)
{
    return QStringLiteral("{%1, %2, \"%3\", \"%4\", %5, %6}")
        .arg(QString::fromLatin1(KIND_NAMES[static_cast<int>(step.kind)]))
        .arg(step.level)
        .arg(step.id, step.other)
        .arg(step.a)
        .arg(step.b)
        .toStdString();
}

std::string Describe(const std::vector<Step>& steps)
{
    std::string text;
    for (const Step& step : steps)
        text += "\n  " + Describe(step);
    return text;
}

// The index wraps around: index 7 in a list of 4 points gives 7 % 4 = 3, the fourth point. When
// there is no head point the result is null, and the loop condition stops at the null point before
// it divides by the number of points.
CRegionPoint* PointAt(CPointList* list, int index)
{
    CRegionPoint* point = list->GetHeadPoint();
    for (int i = 0; point && i < index % list->GetNoPoints(); ++i)
        point = point->GetNextPoint();
    return point;
}

// Box(20, 20, 40) gives the corners (20, 20), (60, 20), (60, 60) and (20, 60). The list is made
// with new, and Apply hands it straight to a setter without deleting it.
CRegionPointList* Box(int x, int y, int size)
{
    auto* outline = new CRegionPointList();
    outline->AddPoint(x, y);
    outline->AddPoint(x + size, y);
    outline->AddPoint(x + size, y + size);
    outline->AddPoint(x, y + size);
    return outline;
}

// A region has its text in its text region info, while other objects are cast to the text content
// themselves. Null means that the object holds no text; Choose relies on that to turn down
// EditText.
CTextContent* TextOf(CRegion* object)
{
    if (object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION)
        return TextRegionInfoOf(object);
    return dynamic_cast<CTextContent*>(object);
}

// Choose asks this so that DeleteKeepingChildren is tried where there are children to keep. Glyphs
// come to the default branch, and a region without text region info counts as childless.
bool HasChildren(CRegion* object)
{
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION: {
        CTextRegionInfo* info = TextRegionInfoOf(object);
        return info && info->GetTextLineCount() > 0;
    }
    case CRegion::TYPE_TEXT_LINE:
        return static_cast<CTextLine*>(object)->GetWordCount() > 0;
    case CRegion::TYPE_WORD:
        return static_cast<CWord*>(object)->GetGlyphCount() > 0;
    default:
        return false;
    }
}

// The elements of the reading order below group, depth first; groups before their elements.
void CollectElements(CReadingOrderGroup* group, std::vector<CReadingOrderElement*>* elements)
{
    // The group passed in is not added itself, so a caller that starts at the root gets the
    // elements without the root. The pointers belong to the reading order and are good until an
    // edit changes it.
    for (int i = 0; i < group->GetSize(); ++i) {
        CReadingOrderElement* element = group->GetElement(i);
        elements->push_back(element);
        if (auto* inner = dynamic_cast<CReadingOrderGroup*>(element))
            CollectElements(inner, elements);
    }
}

// The lines in which two texts differ: those of expected marked "-", those of actual "+", at
// most twenty each; empty when the texts are equal.
std::string Difference(const std::string& expected, const std::string& actual)
{
    const QStringList want = QString::fromStdString(expected).split(QLatin1Char('\n'));
    const QStringList got = QString::fromStdString(actual).split(QLatin1Char('\n'));
    // The equal lines at the start, then those at the end, are left out, so one changed line does
    // not list the whole page. With lines a, b, c against a, x, c both head and tail are 1, and "-
    // b" and "+ x" remain.
    qsizetype head = 0;
    while (head < want.size() && head < got.size() && want[head] == got[head])
        ++head;
    qsizetype tail = 0;
    // The sizes less head keep the tail from running into the head. For a, a against a, head is 1
    // and nothing of the second text is left for the tail, so it stays 0 and one "- a" is listed.
    // Without the limit the same line would be counted twice.
    while (tail < want.size() - head && tail < got.size() - head
           && want[want.size() - 1 - tail] == got[got.size() - 1 - tail])
        ++tail;
    std::string text;
    for (const auto& [lines, mark] : {std::pair(&want, "\n- "), std::pair(&got, "\n+ ")})
        for (qsizetype i = head; i < lines->size() - tail && i < head + 20; ++i)
            text += mark + lines->at(i).trimmed().toStdString();
    // Texts can differ in bytes and still be equal as QString, since invalid UTF-8 is replaced in
    // the conversion. No line is listed then, and the fallback keeps the result from looking like
    // equality.
    return text.empty() && expected != actual ? "(differ)" : text;
}

struct SequenceCase
{
    // Becomes part of the test name, so it may hold just letters, digits and underscores, and a
    // fixed sequence needs a name of its own.
    const char* name;
    unsigned seed;
    // The number of random edits; not used when steps is filled, as the sequence is then as long
    // as steps.
    int length;
    // Set for a fixed sequence; the seed then only matters for the partial-undo edit.
    std::vector<Step> steps;
};

class UndoRedoSequenceTest : public ::testing::TestWithParam<SequenceCase>
{
protected:
    // The page is read once: each test starts from a copy of it.
    static void SetUpTestSuite()
    {
        // A page that could not be read shows up as the null check in MakeDocument, in each test
        // and not here.
        CMsXmlDocLayoutReader reader(nullptr);
        s_Page.reset(reader.ReadDocLayout(OSTREL_TEST_DATA_DIR "/layoutfiles/page-2013-07-15.xml"));
    }
    static void TearDownTestSuite() { s_Page.reset(); }

    // Far more than the longest sequence of Cases(), which has 80 edits, so no step is dropped
    // unless a test calls MakeDocument again with a smaller depth.
    void SetUp() override { MakeDocument(1000); }
    // A new document of the page with an undo history of depth steps.
    void MakeDocument(int depth)
    {
        // The bounded test calls this a second time, after SetUp. The earlier document is
        // destroyed by the assignment below and has to let go of the shared view first.
        if (m_Document)
            m_Document->SetView(nullptr);
        // Set before the document exists, so that its history finds this depth whenever it reads
        // the setting.
        m_Host.SetIntGuiParam(UNDO_DEPTH_SETTING, depth);
        m_Document = std::make_unique<CQuilloraDoc>(&m_Host);
        m_Document->OnNewDocument();
        m_Document->SetTitle(CUniString("page.xml"));
        m_Document->SetView(&m_View);
        // The view keeps a plain pointer to the layout. It has to be set for each new document, or
        // it would still point into the one just destroyed.
        m_View.layout = Layout();
        m_View.SetDisplayMode(CDisplayMode::REGIONS);
        ASSERT_NE(s_Page, nullptr);
        // The edits go to this copy, which leaves the page read for the suite unchanged for the
        // next test.
        Layout()->CopyFrom(s_Page.get());
    }
    void TearDown() override { m_Document->SetView(nullptr); }

    CDocumentLayout* Layout() { return m_Document->GetDocumentLayout(); }
    COperationHistory* History() { return m_Document->GetOperationHistory(); }

    // The tests compare layouts by the file written from them, so a difference that the file does
    // not carry goes unnoticed.
    std::string Xml() { return WrittenPage(Layout(), m_Files, "page.xml"); }

    // The objects of one level in the order of the iterator, without temporary ones. The pointers
    // are for immediate use: an edit or an undo may delete what they point to, which is why Choose
    // stores the ids.
    std::vector<CRegion*> Objects(int level)
    {
        std::vector<CRegion*> objects;
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(Layout(), level, nullptr));
        while (iterator && iterator->HasNext())
            if (CRegion* object = iterator->Next(); !object->IsTemporary())
                objects.push_back(object);
        return objects;
    }
    // The regions that can hold text lines, which makes them the possible parents for CreateLine.
    std::vector<CRegion*> TextRegions()
    {
        std::vector<CRegion*> regions = Objects(CRegion::TYPE_LAYOUT_REGION);
        std::erase_if(regions, [](CRegion* region) { return !TextRegionInfoOf(region); });
        return regions;
    }
    // Empty when the page has no reading order. The root is left out, so an element from here has
    // a parent group to be moved in or removed from.
    std::vector<CReadingOrderElement*> OrderElements()
    {
        std::vector<CReadingOrderElement*> elements;
        if (CReadingOrder* order = Layout()->GetReadingOrder())
            CollectElements(order->GetRoot(), &elements);
        return elements;
    }
    // Unlike OrderElements this includes the root, as the first entry. The result is therefore
    // empty just when there is no reading order.
    std::vector<CReadingOrderGroup*> OrderGroups()
    {
        std::vector<CReadingOrderGroup*> groups;
        if (CReadingOrder* order = Layout()->GetReadingOrder())
            groups.push_back(order->GetRoot());
        for (CReadingOrderElement* element : OrderElements())
            if (auto* group = dynamic_cast<CReadingOrderGroup*>(element))
                groups.push_back(group);
        return groups;
    }
    // Does not find the root, since OrderElements leaves it out; FindGroup does.
    CReadingOrderElement* FindElement(const QString& id)
    {
        for (CReadingOrderElement* element : OrderElements())
            if (element->GetId() == id)
                return element;
        return nullptr;
    }
    CReadingOrderGroup* FindGroup(const QString& id)
    {
        for (CReadingOrderGroup* group : OrderGroups())
            if (group->GetId() == id)
                return group;
        return nullptr;
    }
    // The index wraps around, so with 3 layers 5 gives layer 2 and 6 gives layer 0. LayerSwap uses
    // this to get a neighbour for the last layer. Null when there are no layers.
    CLayer* LayerAt(int index)
    {
        const int count = Layout()->GetLayerCount();
        return count > 0 ? Layout()->GetLayer(index % count) : nullptr;
    }

    // The list must not be empty: size() - 1 would wrap to the largest size_t and the index would
    // lie outside. Callers check for that before they pick.
    template <class T>
    static T Pick(std::mt19937& random, const std::vector<T>& from)
    {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    }

    // A random edit of kind that the page allows now; false when it allows none.
    bool Choose(Kind kind, std::mt19937& random, Step* step);
    // A random edit of any kind the page allows.
    Step ChooseAny(std::mt19937& random)
    {
        // Draws kinds until one is allowed. This comes to an end because CreateRegion, SetBorder,
        // SetPrintSpace and LayerCreate are possible on any page. Refused tries use up random
        // numbers too, so a change to the conditions in Choose changes the sequence that a seed
        // gives.
        Step step;
        while (!Choose(static_cast<Kind>(std::uniform_int_distribution<int>(
                           0, static_cast<int>(Kind::Count) - 1)(random)),
                       random, &step))
            continue;
        return step;
    }
    void Apply(const Step& step);

    static inline std::unique_ptr<CDocumentLayout> s_Page;
    // Host and view are declared before the document, so they are destroyed after it and outlive
    // its pointers to them.
    TestSupport::StandInHost m_Host;
    RecordingView m_View;
    std::unique_ptr<CQuilloraDoc> m_Document;
    TestSupport::TempFolder m_Files;
    // Counted up for each drag. The moves of one drag share a number and become one undo step,
    // while two drags of the same point stay two steps. It starts above 0, which the single point
    // edits pass.
    int m_ActionId = 100;
};

// Fills the step as it goes, also when it returns false in the end, so the step is usable after
// true alone. The conditions here are what Apply counts on, such as a list that is not empty
// before a modulo.
bool UndoRedoSequenceTest::Choose(Kind kind, std::mt19937& random, Step* step)
{
    // The limit is included: number(3) gives 0 to 3, which makes the level below 1 to 4.
    auto number = [&random](int limit) {
        return std::uniform_int_distribution<int>(0, limit)(random);
    };
    *step = Step();
    step->kind = kind;
    // Both numbers and the level are drawn whatever the kind, and a kind that has no use for them
    // ignores them.
    step->a = number(1000);
    step->b = number(1000);
    const int level = 1 + number(3);
    // Sets level and id together, so that Apply finds the same object again. False when the page
    // has no object of that level.
    auto pickObject = [&](int objectLevel) {
        const std::vector<CRegion*> objects = Objects(objectLevel);
        if (objects.empty())
            return false;
        step->level = objectLevel;
        step->id = Pick(random, objects)->GetId();
        return true;
    };
    switch (kind) {
    case Kind::CreateRegion:
        return true;
    case Kind::CreateLine: {
        const std::vector<CRegion*> regions = TextRegions();
        if (regions.empty())
            return false;
        step->id = Pick(random, regions)->GetId();
        return true;
    }
    case Kind::CreateWord:
        return pickObject(CRegion::TYPE_TEXT_LINE);
    case Kind::CreateGlyph:
        return pickObject(CRegion::TYPE_WORD);
    case Kind::Delete:
    case Kind::EditText:
        if (!pickObject(level))
            return false;
        // The object is picked first and tested afterwards: if it holds no text, the whole try is
        // refused and ChooseAny draws another kind.
        return kind != Kind::EditText || TextOf(Layout()->FindRegion(level, step->id));
    case Kind::DeleteKeepingChildren:
        return pickObject(level) && HasChildren(Layout()->FindRegion(level, step->id));
    case Kind::DeleteTwo: {
        std::vector<CRegion*> objects = Objects(level);
        if (objects.size() < 2)
            return false;
        // Taking the first two after a shuffle gives two different objects, which two separate
        // picks would not guarantee.
        std::shuffle(objects.begin(), objects.end(), random);
        step->level = level;
        step->id = objects[0]->GetId();
        step->other = objects[1]->GetId();
        return true;
    }
    case Kind::DragPoint:
    case Kind::InsertPoint:
        // PointAt has no point to give for an empty outline, and Apply uses its result unchecked.
        return pickObject(level)
               && Layout()->FindRegion(level, step->id)->GetCoords()->GetNoPoints() > 0;
    case Kind::DeletePoints:
    case Kind::MovePoints: {
        std::vector<CRegion*> objects = Objects(level);
        // Deleting leaves at least three points to each outline.
        std::erase_if(objects,
                      [](CRegion* object) { return object->GetCoords()->GetNoPoints() < 4; });
        if (objects.empty())
            return false;
        step->level = level;
        step->id = Pick(random, objects)->GetId();
        // This may be the same object as id. Apply then takes one point instead of two, so that an
        // outline of four points still keeps three.
        step->other = Pick(random, objects)->GetId();
        return true;
    }
    case Kind::SetBorder:
    case Kind::SetPrintSpace:
        return true;
    case Kind::ClearBorder:
    case Kind::DragBorderPoint:
        // Having a border is not enough: ClearBorder deletes the points and leaves the empty list
        // in place.
        return Layout()->GetBorder() && Layout()->GetBorder()->GetNoPoints() > 0;
    case Kind::ClearPrintSpace:
        return Layout()->GetPrintSpace() && Layout()->GetPrintSpace()->GetNoPoints() > 0;
    case Kind::AddBaselinePoint:
        // Lines without a baseline are allowed here, because Apply creates a missing one.
        return pickObject(CRegion::TYPE_TEXT_LINE);
    case Kind::DeleteBaselinePoint:
    case Kind::DeleteBaseline: {
        std::vector<CRegion*> lines = Objects(CRegion::TYPE_TEXT_LINE);
        // An empty baseline has to go as well as a missing one: deleting single points can leave
        // an empty list, and Apply takes the index modulo the number of points.
        std::erase_if(lines, [](CRegion* line) {
            CPointList* baseline = static_cast<CTextLine*>(line)->GetBaseline();
            return !baseline || baseline->GetNoPoints() == 0;
        });
        if (lines.empty())
            return false;
        step->level = CRegion::TYPE_TEXT_LINE;
        step->id = Pick(random, lines)->GetId();
        return true;
    }
    case Kind::ChangeRegionType:
        return pickObject(CRegion::TYPE_LAYOUT_REGION);
    case Kind::OrderAddRegion: {
        std::vector<CRegion*> regions = Objects(CRegion::TYPE_LAYOUT_REGION);
        CReadingOrder* order = Layout()->GetReadingOrder();
        // A region is added to the order just once. Without a reading order nothing is erased
        // here, and the test of order below refuses the edit.
        std::erase_if(regions, [order](CRegion* region) {
            return order && order->ContainsRegionRef(region->GetId());
        });
        if (regions.empty() || !order)
            return false;
        step->id = Pick(random, regions)->GetId();
        step->other = Pick(random, OrderGroups())->GetId();
        return true;
    }
    case Kind::OrderAddGroup:
    case Kind::OrderToggleSorted:
        if (OrderGroups().empty())
            return false;
        step->id = Pick(random, OrderGroups())->GetId();
        return true;
    case Kind::OrderRemoveElement:
        if (OrderElements().empty())
            return false;
        step->id = Pick(random, OrderElements())->GetId();
        return true;
    case Kind::OrderMoveElement: {
        // The window moves elements of sorted groups only, and none past an end.
        std::vector<CReadingOrderElement*> elements = OrderElements();
        // Even means up and odd means down. Apply reads the direction from a in the same way, and
        // the two have to agree, or an element at an end could be moved past it.
        const bool up = step->a % 2 == 0;
        std::erase_if(elements, [up](CReadingOrderElement* element) {
            CReadingOrderGroup* parent = element->GetParentGroup();
            const int index = parent->GetIndexOfElement(element);
            return !parent->IsSorted() || index == (up ? 0 : parent->GetSize() - 1);
        });
        if (elements.empty())
            return false;
        step->id = Pick(random, elements)->GetId();
        return true;
    }
    case Kind::OrderDropElement: {
        if (OrderElements().empty())
            return false;
        CReadingOrderElement* element = Pick(random, OrderElements());
        std::vector<CReadingOrderGroup*> targets = OrderGroups();
        // No group goes into itself or below itself.
        std::erase_if(targets, [element](CReadingOrderGroup* group) {
            // Walks from the candidate group up to the root; meeting the element on the way means
            // that the group is the element or lies inside it. With root > A > B and A dragged, B
            // and A are dropped by this walk and the root as the present parent, so no target is
            // left and the edit is refused.
            for (CReadingOrderGroup* g = group; g; g = g->GetParentGroup())
                if (g == element)
                    return true;
            return group == element->GetParentGroup();
        });
        if (targets.empty())
            return false;
        step->id = element->GetId();
        step->other = Pick(random, targets)->GetId();
        return true;
    }
    case Kind::LayerCreate:
        return true;
    case Kind::LayerAddRegion: {
        std::vector<CRegion*> regions = Objects(CRegion::TYPE_LAYOUT_REGION);
        CLayerCollection* layers = Layout()->GetLayers();
        // Regions that are in some layer already are left out. Without a layer collection all of
        // them stay, and the layer count below decides.
        std::erase_if(regions, [layers](CRegion* region) {
            return layers && layers->ContainsRegionRef(region->GetId());
        });
        if (regions.empty() || Layout()->GetLayerCount() == 0)
            return false;
        step->id = Pick(random, regions)->GetId();
        return true;
    }
    case Kind::LayerDelete:
    case Kind::LayerSwap:
        // A swap needs two layers: with one, LayerAt(a) and LayerAt(a + 1) would be the same.
        return Layout()->GetLayerCount() > (kind == Kind::LayerSwap ? 1 : 0);
    case Kind::LayerRemoveRegion: {
        // Here a selects the layer and b the region in it. Apply goes by the region id alone and
        // finds the layer from it.
        CLayer* layer = LayerAt(step->a);
        if (!layer || layer->GetRegionRefCount() == 0)
            return false;
        step->id = layer->GetRegionRef(step->b % layer->GetRegionRefCount());
        return true;
    }
    case Kind::Count:
        break;
    }
    return false;
}

// Most edits are recorded before the layout is changed, while the state to go back to is still
// there. Newly created objects are recorded after they are in place with their outline. An
// assertion that fails here leaves this function but not the test, so callers have to check
// HasFatalFailure.
void UndoRedoSequenceTest::Apply(const Step& step)
{
    CDocumentLayout* layout = Layout();
    COperationHistory* history = History();
    // Null when the step has no id or nothing of that level has it. Edits that need the object
    // assert it in their branch; for the others, such as those on reading order ids, it is unused.
    CRegion* object =
        step.id.isEmpty() ? nullptr : layout->FindRegion(step.level, CUniString(step.id));
    // Keeps hand-written numbers in range too: x lies between 20 and 1919, y between 20 and 2919.
    // A random a of 1000 gives x = 1020.
    const int x = 20 + step.a % 1900;
    const int y = 20 + step.b % 2900;
    // Glyphs are deleted through their word, the other levels through the layout. Glyphs have no
    // children here, so keepChildren is ignored for them.
    auto deleteObject = [layout](CRegion* doomed, bool keepChildren) {
        if (doomed->GetTypeId() == CRegion::TYPE_GLYPH)
            static_cast<CWord*>(doomed->GetParent())->DeleteGlyph(doomed);
        else
            layout->DeleteRegion(doomed, keepChildren);
    };
    switch (step.kind) {
    case Kind::CreateRegion: {
        layout->AddRegion(true);
        // Takes the new region to be the last one of the layout.
        CLayoutRegion* region = layout->GetRegion(layout->GetRegionCount() - 1);
        region->SetCoords(Box(x, y, 40));
        history->AddCreateRegionOperation(region);
        break;
    }
    case Kind::CreateLine:
    case Kind::CreateWord:
    case Kind::CreateGlyph: {
        CRegion* parent =
            layout->FindRegion(step.kind == Kind::CreateLine   ? CRegion::TYPE_LAYOUT_REGION
                               : step.kind == Kind::CreateWord ? CRegion::TYPE_TEXT_LINE
                                                               : CRegion::TYPE_WORD,
                               CUniString(step.id));
        ASSERT_NE(parent, nullptr) << Describe(step);
        // The casts give the branches one common pointer type, without which the conditional
        // expression would not compile.
        CRegion* created = step.kind == Kind::CreateLine
                               ? static_cast<CRegion*>(TextRegionInfoOf(parent)->AddTextLine())
                           : step.kind == Kind::CreateWord
                               ? static_cast<CRegion*>(static_cast<CTextLine*>(parent)->AddWord())
                               : static_cast<CWord*>(parent)->AddGlyph();
        created->SetCoords(Box(x, y, 10));
        history->AddCreateRegionOperation(created);
        break;
    }
    case Kind::Delete:
    case Kind::DeleteKeepingChildren: {
        ASSERT_NE(object, nullptr) << Describe(step);
        const bool keepChildren = step.kind == Kind::DeleteKeepingChildren;
        // The flag is the reverse of the one for the layout: true here goes with deleting the
        // children, true there with keeping them. The call comes first because the object is gone
        // after the deletion.
        history->AddDeleteRegionOperation(object, !keepChildren);
        deleteObject(object, keepChildren);
        break;
    }
    case Kind::DeleteTwo: {
        CRegion* second = layout->FindRegion(step.level, CUniString(step.other));
        ASSERT_TRUE(object && second) << Describe(step);
        // One generic operation stands for both deletions, so a single undo has to bring back both
        // objects. They are looked up before it, so a missing one stops the step with nothing
        // recorded or deleted.
        history->AddOperation(history->CreateGenericOperation(CUniString("Delete")));
        deleteObject(object, false);
        deleteObject(second, false);
        break;
    }
    case Kind::DragPoint: {
        ASSERT_NE(object, nullptr) << Describe(step);
        const int actionId = ++m_ActionId;
        for (int move = 1; move <= 3; ++move) {
            // Called before every move, as in a drag with the mouse. The shared action id makes
            // the three calls one step, and undoing it has to lead back to the place before the
            // first move, not to the one before the last.
            history->AddPolygonOperation(object, actionId, CUniString("Move polygon point"));
            PointAt(object->GetCoords(), step.a)->SetXY(x + move, y + move);
            object->GetCoords()->SetBBOutdated();
        }
        break;
    }
    case Kind::InsertPoint: {
        ASSERT_NE(object, nullptr) << Describe(step);
        // With the action id 0 edits are not joined: two insertions in a row have to count as two
        // steps, which the bounded test checks by the size of the history.
        history->AddPolygonOperation(object, 0, CUniString("Add polygon point"));
        object->GetCoords()->InsertAfter(PointAt(object->GetCoords(), step.a),
                                         new CRegionPoint(x, y));
        break;
    }
    case Kind::DeletePoints:
    case Kind::MovePoints: {
        CRegion* second = layout->FindRegion(step.level, CUniString(step.other));
        ASSERT_TRUE(object && second) << Describe(step);
        // One point from each object, or a single one when both ids name the same object.
        std::vector<CRegionPoint*> points = {PointAt(object->GetCoords(), step.a)};
        if (second != object)
            points.push_back(PointAt(second->GetCoords(), step.b));
        if (step.kind == Kind::DeletePoints) {
            history->AddCreateOrDeleteMultiplePolygonPointsOperation(step.level, points);
            for (CRegionPoint* point : points)
                point->GetParentList()->DeletePoint(point);
        } else {
            // Created while the points are still at their old place, and added to the history
            // after they have moved. A point at (100, 200) ends at (107, 205).
            SmartPtr<COperation> move =
                history->CreateMoveMultiplePolygonPointsOperation(step.level, points);
            for (CRegionPoint* point : points) {
                point->SetXY(point->GetX() + 7, point->GetY() + 5);
                point->GetParentList()->SetBBOutdated();
            }
            history->AddOperation(move);
        }
        break;
    }
    case Kind::SetBorder:
        // The border may be null here, as SetBorder is also chosen on a page without one.
        history->AddCreateBorderOperation(layout->GetBorder());
        layout->SetBorder(Box(x / 4, y / 4, 1000));
        break;
    case Kind::ClearBorder:
        history->AddCreateBorderOperation(layout->GetBorder());
        layout->GetBorder()->DeletePoints();
        break;
    case Kind::DragBorderPoint: {
        const int actionId = ++m_ActionId;
        for (int move = 1; move <= 2; ++move) {
            // Both moves carry the same action id and make one step, like the drag of a polygon
            // point.
            history->AddBorderOutlineOperation(actionId, CUniString("Move border point"));
            PointAt(layout->GetBorder(), step.a)->SetXY(x + move, y);
        }
        break;
    }
    case Kind::SetPrintSpace:
        history->AddCreatePrintSpaceOperation(layout->GetPrintSpace());
        layout->SetPrintSpace(Box(x / 3, y / 3, 900));
        break;
    case Kind::ClearPrintSpace:
        history->AddCreatePrintSpaceOperation(layout->GetPrintSpace());
        layout->GetPrintSpace()->DeletePoints();
        break;
    case Kind::AddBaselinePoint: {
        auto* line = dynamic_cast<CTextLine*>(object);
        ASSERT_NE(line, nullptr) << Describe(step);
        // Recorded before a missing baseline is created, so that undoing leads back to a line
        // without one.
        history->AddBaselineOperation(line, 0, CUniString("Add baseline point"));
        if (!line->GetBaseline())
            line->SetBaseline(new CRegionPointList());
        CPointList* baseline = line->GetBaseline();
        // Keeps the baseline ordered from left to right: with points at 10, 50 and 90 and x = 60,
        // the new one goes after 50. It stays null when the list is empty or its first point is
        // not left of x.
        CRegionPoint* after = nullptr;
        for (CRegionPoint* p = baseline->GetHeadPoint(); p && p->GetX() < x; p = p->GetNextPoint())
            after = p;
        baseline->InsertAfter(after, new CRegionPoint(x, y));
        break;
    }
    case Kind::DeleteBaselinePoint:
    case Kind::DeleteBaseline: {
        auto* line = dynamic_cast<CTextLine*>(object);
        ASSERT_TRUE(line && line->GetBaseline()) << Describe(step);
        if (step.kind == Kind::DeleteBaseline) {
            history->AddBaselineOperation(line, 0, CUniString("Delete baseline"));
            line->SetBaseline(nullptr);
        } else {
            history->AddBaselineOperation(line, 0, CUniString("Delete baseline point"));
            // Removes a point by index: a = 7 with 3 points removes the one at index 1. Removing
            // the last remaining point leaves an empty baseline, not a missing one as
            // DeleteBaseline does.
            line->GetBaseline()->DeletePoint(step.a % line->GetBaseline()->GetNoPoints());
        }
        break;
    }
    case Kind::EditText: {
        CTextContent* content = object ? TextOf(object) : nullptr;
        ASSERT_NE(content, nullptr) << Describe(step);
        history->AddModifyTextOperation(object);
        content->SetTextUnicode(CUniString(QStringLiteral("text %1").arg(step.a)));
        break;
    }
    case Kind::ChangeRegionType: {
        auto* region = dynamic_cast<CLayoutRegion*>(object);
        ASSERT_NE(region, nullptr) << Describe(step);
        // Chosen by a modulo 6, so 0 gives text and 7 gives an image. The region may have that
        // type already; the edit is a step all the same.
        static const int types[] = {CLayoutRegion::TYPE_TEXT,    CLayoutRegion::TYPE_IMAGE,
                                    CLayoutRegion::TYPE_GRAPHIC, CLayoutRegion::TYPE_TABLE,
                                    CLayoutRegion::TYPE_NOISE,   CLayoutRegion::TYPE_MUSIC};
        history->AddOperation(history->CreateGenericOperation(CUniString("Change of region type")));
        region->SetType(types[step.a % std::size(types)], true);
        break;
    }
    case Kind::OrderAddRegion: {
        CReadingOrderGroup* group = FindGroup(step.other);
        ASSERT_NE(group, nullptr) << Describe(step);
        history->AddReadingOrderOperation();
        // The reference is owned here until the group accepts it. Releasing it then avoids a
        // double deletion, and a refused one is freed at the end of the block.
        auto reference = std::make_unique<CReadingOrderRegionRef>(group, CUniString(step.id));
        if (group->AddElement(reference.get()))
            reference.release();
        break;
    }
    case Kind::OrderAddGroup: {
        CReadingOrderGroup* parent = FindGroup(step.id);
        ASSERT_NE(parent, nullptr) << Describe(step);
        history->AddReadingOrderOperation();
        auto* group = new CReadingOrderGroup(parent, layout->GetIdRegister(), nullptr);
        // A refused group stays with this code, which disposes of it before deleting it, as it was
        // made with the id register of the layout.
        if (!parent->AddElement(group)) {
            group->dispose();
            delete group;
        }
        break;
    }
    case Kind::OrderToggleSorted: {
        CReadingOrderGroup* group = FindGroup(step.id);
        ASSERT_NE(group, nullptr) << Describe(step);
        history->AddReadingOrderOperation();
        group->SetSorted(!group->IsSorted());
        break;
    }
    case Kind::OrderRemoveElement: {
        CReadingOrderElement* element = FindElement(step.id);
        ASSERT_NE(element, nullptr) << Describe(step);
        history->AddReadingOrderOperation();
        element->GetParentGroup()->RemoveElement(element);
        break;
    }
    case Kind::OrderMoveElement: {
        CReadingOrderElement* element = FindElement(step.id);
        ASSERT_NE(element, nullptr) << Describe(step);
        CReadingOrderGroup* parent = element->GetParentGroup();
        history->AddReadingOrderOperation();
        if (step.a % 2 == 0)
            parent->MoveElementUp(element);
        else
            parent->MoveElementDown(element);
        break;
    }
    case Kind::OrderDropElement: {
        CReadingOrderElement* element = FindElement(step.id);
        CReadingOrderGroup* target = FindGroup(step.other);
        ASSERT_TRUE(element && target) << Describe(step);
        history->AddReadingOrderOperation();
        // Moves the element itself, not a copy. Element and target are both looked up before,
        // since the lookup walks the tree and a cut element is no longer in it.
        element->GetParentGroup()->CutElement(element);
        target->PasteElement(element);
        break;
    }
    case Kind::LayerCreate: {
        // The new layer goes above the highest: indexes 3 and 7 give 8, and a page without layers
        // gives 1.
        int zIndex = 0;
        for (int i = 0; i < layout->GetLayerCount(); ++i)
            zIndex = std::max(zIndex, layout->GetLayer(i)->GetZIndex());
        auto* layer = new CLayer(layout->GetIdRegister());
        layer->SetZIndex(zIndex + 1);
        history->AddModifyLayersOperation(CUniString("Create layer"));
        layout->AddLayer(layer);
        break;
    }
    case Kind::LayerAddRegion: {
        CLayer* layer = LayerAt(step.a);
        ASSERT_NE(layer, nullptr) << Describe(step);
        history->AddModifyLayersOperation(CUniString("Add region(s) to layer"));
        layout->GetLayers()->AddRegionRefToLayer(CUniString(step.id), layer);
        break;
    }
    case Kind::LayerDelete: {
        CLayer* layer = LayerAt(step.a);
        ASSERT_NE(layer, nullptr) << Describe(step);
        history->AddModifyLayersOperation(CUniString("Delete layer"));
        // Removing the layer does not free it; it is deleted here afterwards.
        layout->GetLayers()->RemoveLayer(layer, true);
        delete layer;
        break;
    }
    case Kind::LayerRemoveRegion: {
        CLayer* layer = layout->GetLayers()->GetLayerOfRegionRef(CUniString(step.id));
        ASSERT_NE(layer, nullptr) << Describe(step);
        history->AddModifyLayersOperation(CUniString("Remove region(s) from layer"));
        layer->RemoveRegionRef(CUniString(step.id));
        break;
    }
    case Kind::LayerSwap: {
        CLayer* layer = LayerAt(step.a);
        // Wraps to the first layer after the last: with 2 layers and a = 3 these are the layers 1
        // and 0. The z-indexes are exchanged, while the positions in the collection stay.
        CLayer* other = LayerAt(step.a + 1);
        history->AddModifyLayersOperation(CUniString("Mover layer up"));
        const int zIndex = layer->GetZIndex();
        layer->SetZIndex(other->GetZIndex());
        other->SetZIndex(zIndex);
        break;
    }
    case Kind::Count:
        break;
    }
}

TEST_P(UndoRedoSequenceTest, UndoAllRedoAllAndANewEditAfterAPartialUndo)
{
    const SequenceCase& c = GetParam();
    std::mt19937 random(c.seed);
    const std::string original = Xml();
    // Makes sure that the page was really loaded and written. With an empty page the comparisons
    // below could hold without showing anything.
    ASSERT_NE(original.find("g-chart"), std::string::npos);

    std::vector<Step> steps;
    const size_t count = c.steps.empty() ? static_cast<size_t>(c.length) : c.steps.size();
    for (size_t i = 0; i < count; ++i) {
        // A random edit is chosen on the page as the edits before it left it.
        steps.push_back(c.steps.empty() ? ChooseAny(random) : c.steps[i]);
        Apply(steps.back());
        // Stops at the first edit that could not be applied, and prints the steps itself because
        // the trace below is not set yet.
        ASSERT_FALSE(HasFatalFailure()) << "seed " << c.seed << ", steps:" << Describe(steps);
    }
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", steps:" + Describe(steps));
    const std::string edited = Xml();

    int undone = 0;
    while (History()->CanUndo()) {
        ASSERT_TRUE(History()->Undo()) << "undo " << undone + 1;
        ++undone;
    }
    // Undone steps still count in the size, as they can be redone. Each edit is undone by one
    // call.
    EXPECT_EQ(undone, History()->GetSize());
    EXPECT_EQ(Difference(original, Xml()), "") << "after undoing all";

    while (History()->CanRedo())
        ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Difference(edited, Xml()), "") << "after redoing all";

    // Undo part, then a new edit: nothing is left to redo, and undoing all goes back to the page.
    const int size = History()->GetSize();
    // From 0, where the new edit meets the original page, to size, where nothing is undone and
    // nothing could be redone anyway. With a size of 10 and keep = 7, three steps are undone.
    const int keep = std::uniform_int_distribution<int>(0, size)(random);
    for (int i = keep; i < size; ++i)
        ASSERT_TRUE(History()->Undo());
    // Chosen on the partly undone page, so it fits the objects that are there now. Fixed sequences
    // get a random edit here too.
    const Step extra = ChooseAny(random);
    SCOPED_TRACE("undone to " + std::to_string(keep) + " steps, then" + Describe(extra));
    Apply(extra);
    EXPECT_FALSE(History()->CanRedo());
    // The kept steps and the new one: the undone steps must be gone from the history, not just out
    // of reach.
    EXPECT_EQ(History()->GetSize(), keep + 1);
    while (History()->CanUndo())
        ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Difference(original, Xml()), "") << "after a new edit and undoing all";
}

TEST_P(UndoRedoSequenceTest, ABoundedHistoryUndoesToTheStateAfterItsDroppedStepsAndKeepsModified)
{
    const SequenceCase& c = GetParam();
    const int length = c.steps.empty() ? c.length : static_cast<int>(c.steps.size());
    const int depths[] = {1, 2, 3, 10, 17};
    // The seed picks the depth, for fixed sequences as well: seed 1 gives 2, seed 4 gives 17 and
    // seed 5 gives 1.
    const int depth = depths[c.seed % std::size(depths)];
    MakeDocument(depth);
    std::mt19937 random(c.seed);
    // Undoing goes back as far as the history reaches: the file after that many edits is kept,
    // and the number of edits after which it was saved.
    const int oldest = length - std::min(length, depth);
    std::string oldestState = oldest == 0 ? Xml() : std::string();
    // 0 stands for the page before any edit, which is marked as saved just below. A value smaller
    // than oldest means that the save point is dropped from the history.
    const int saved = std::uniform_int_distribution<int>(0, length)(random);
    History()->MarkLayoutSaved();
    m_Document->SetModifiedFlag(false);
    std::vector<Step> steps;
    for (int i = 1; i <= length; ++i) {
        steps.push_back(c.steps.empty() ? ChooseAny(random) : c.steps[i - 1]);
        Apply(steps.back());
        ASSERT_FALSE(HasFatalFailure()) << "seed " << c.seed << ", steps:" << Describe(steps);
        // Checks after each edit that it made exactly one step, also when it called the history
        // several times, and that the size stops at the depth.
        ASSERT_EQ(History()->GetSize(), std::min(i, depth)) << Describe(steps.back());
        if (i == oldest)
            oldestState = Xml();
        if (i == saved) {
            History()->MarkLayoutSaved();
            m_Document->SetModifiedFlag(false);
        }
    }
    const std::string edited = Xml();
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", depth " + std::to_string(depth)
                 + ", saved after " + std::to_string(saved) + ", steps:" + Describe(steps));

    // The number of edits the page carries at the moment, counted down with each undo.
    int position = length;
    while (History()->CanUndo()) {
        ASSERT_TRUE(History()->Undo());
        --position;
        // With 5 edits, a depth of 2 and saved = 4, the flag is off at 4 and on at 3. With saved =
        // 1 no undo reaches the save point, and the flag has to stay on at both.
        EXPECT_EQ(m_Document->IsModified(), position != saved) << "after undo to " << position;
    }
    ASSERT_EQ(position, oldest);
    EXPECT_EQ(Difference(oldestState, Xml()), "") << "after undoing as far as possible";
    while (History()->CanRedo())
        ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Difference(edited, Xml()), "") << "after redoing all";
    EXPECT_EQ(m_Document->IsModified(), length != saved);
}

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; the steps
// are left out because the tests print them on failure.
void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name << " seed " << c.seed;
}

std::vector<SequenceCase> Cases()
{
    std::vector<SequenceCase> cases;
    const std::pair<unsigned, int> random[] = {{1, 5},  {2, 10}, {3, 20}, {4, 40}, {5, 60},
                                               {6, 12}, {7, 25}, {8, 30}, {9, 50}, {10, 80}};
    for (const auto& [seed, length] : random)
        cases.push_back({"random", seed, length, {}});
    // Lengths from 10 to 40: seed 11 gives 10 + 11 = 21, seed 30 gives 40 and seed 31 starts again
    // at 10.
    for (unsigned seed = 11; seed <= 120; ++seed)
        cases.push_back({"random", seed, 10 + static_cast<int>(seed % 31), {}});
    // Faults the random sequences found, each with the smallest sequence that shows it.
    cases.push_back({"SnapshotUndoKeepsOneSetOfAlternativeImages",
                     1,
                     0,
                     {{Kind::ChangeRegionType, 1, "r-img", "", 0, 0}}});
    // Fixed steps do not pass through Choose, so each has to be possible on the page as it stands:
    // this one needs two layers, of which a = 0 swaps the first two.
    cases.push_back({"LayersPutBackKeepTheirIds", 2, 0, {{Kind::LayerSwap, 0, "", "", 0, 0}}});
    cases.push_back({"DeletionUndoneBringsBackTheRelationsInOrder",
                     3,
                     0,
                     {{Kind::Delete, 1, "r-head", "", 0, 0}}});
    cases.push_back(
        {"TextUndoneLeavesAnAbsentTextAbsent", 4, 0, {{Kind::EditText, 2, "l-2", "", 0, 0}}});
    // Test names are built from these entries, so the seeds of the random ones have to stay
    // distinct, as 1 to 120 are here.
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sequences, UndoRedoSequenceTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                             const SequenceCase& c = info.param;
                             // Fixed sequences are told apart by their names; the random ones
                             // share a name and need seed and length to be unique, for example
                             // random_seed11_length21.
                             if (!c.steps.empty())
                                 return std::string(c.name);
                             return std::string(c.name) + "_seed" + std::to_string(c.seed)
                                    + "_length" + std::to_string(c.length);
                         });

} // namespace
