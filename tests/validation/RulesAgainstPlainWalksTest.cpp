// The outline and text rules read outlines and texts once per run and decide from bounding
// boxes where an outline is a rectangle. These tests build pages whose outlines and texts sit at
// the edges of those shortcuts (near-rectangles, degenerate and crossed outlines, children out
// of position order, equal positions, outlines without points) and compare every rule's entries
// with the plain walk over each object's own points and texts.

#include "ValidationTestSupport.h"

#include "foundation/ExtraMath.h"
#include "layout/PageBuilderSupport.h"

#include <QPoint>

#include <algorithm>
#include <random>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

using V = CDocLayoutValidator;
using namespace PageBuilder;
using Points = std::vector<QPoint>;

CRegionPointList* MakeOutline(const Points& points)
{
    auto* outline = new CRegionPointList();
    for (const QPoint& point : points)
        outline->AddPoint(point.x(), point.y());
    return outline;
}

// Outlines placed at (dx, dy): rectangles listed both ways and of width one, and outlines
// whose box is that of a rectangle while they are not one.
std::vector<Points> Outlines(int dx, int dy)
{
    const std::vector<Points> shapes = {
        {{0, 0}, {40, 0}, {40, 40}, {0, 40}},   // rectangle, first edge horizontal
        {{0, 0}, {0, 40}, {40, 40}, {40, 0}},   // rectangle, first edge vertical
        {{10, 0}, {11, 0}, {11, 40}, {10, 40}}, // one pixel wide
        {{10, 0}, {10, 0}, {10, 40}, {10, 40}}, // no width
        {{0, 0}, {40, 40}, {40, 0}, {0, 40}},   // crossed, the box of a rectangle
        {{0, 0}, {40, 0}, {40, 40}, {1, 40}},   // one corner off
        {{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}}, // L shape
        {{0, 0}, {40, 0}, {40, 0}, {40, 40}, {0, 40}},            // rectangle with a repeated point
        {{0, 0}, {40, 0}, {0, 40}},                               // triangle
        {{5, 5}},                                                 // one point
        {},                                                       // no point
        {{-1, 0}, {40, 0}, {40, 40}, {-1, 40}},                   // left of the page when at x = 0
        {{25, 25}, {35, 25}, {35, 35}, {25, 35}}, // inside the L's box, outside the L
        {{0, 0}, {41, 0}, {41, 40}, {0, 40}},     // one pixel wider than the rectangle
    };
    std::vector<Points> placed;
    for (Points shape : shapes) {
        for (QPoint& point : shape)
            point += QPoint(dx, dy);
        placed.push_back(shape);
    }
    return placed;
}

// The ids of the entries of the rule message with that id whose caption starts with prefix,
// in their order; page entries ("Border") by their caption.
std::vector<std::string> Entries(const CValidationMessage* root, int messageId,
                                 const QString& prefix = QString())
{
    std::vector<std::string> ids;
    for (int g = 0; g < root->GetChildCount(); ++g) {
        const CValidationMessage* group = root->GetChild(g);
        for (int m = 0; m < group->GetChildCount(); ++m) {
            const CValidationMessage* message = group->GetChild(m);
            if (message->GetMessageId() != messageId)
                continue;
            for (int e = 0; e < message->GetChildCount(); ++e) {
                const CValidationMessage* entry = message->GetChild(e);
                if (!entry->GetCaption().startsWith(prefix))
                    continue;
                ids.push_back(entry->GetMsgObject() != nullptr
                                  ? Name(static_cast<CRegion*>(entry->GetMsgObject()))
                                  : entry->GetCaption().toStdString());
            }
        }
    }
    return ids;
}

bool HasPointOutside(const CRegionPointList* points, const CRegionPointList* outline)
{
    if (points == nullptr)
        return false;
    for (const CRegionPoint* p = points->GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        if (outline == nullptr || !outline->IsPointInside(p->x, p->y, true))
            return true;
    return false;
}

bool HasPointOffPage(const CRegionPointList* points, int width, int height)
{
    if (points == nullptr)
        return false;
    for (const CRegionPoint* p = points->GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        if (p->x < 0 || p->x >= width || p->y < 0 || p->y >= height)
            return true;
    return false;
}

bool HasLoop(const CRegionPointList* outline)
{
    if (outline == nullptr)
        return false;
    std::unique_ptr<CRegionPointList> copy(
        static_cast<CRegionPointList*>(const_cast<CRegionPointList*>(outline)->Clone()));
    copy->SimplifyPolygon();
    return copy->HasIntersectingLines();
}

// Every object of the page, level by level in layout order.
std::vector<CRegion*> ObjectsByLevel(CDocumentLayout& layout)
{
    std::vector<CRegion*> levels[4];
    for (int r = 0; r < layout.GetRegionCount(); ++r) {
        CLayoutRegion* region = layout.GetRegion(r);
        levels[0].push_back(region);
        CTextRegionInfo* info = TextRegionInfoOf(region);
        for (int l = 0; info != nullptr && l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            levels[1].push_back(line);
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                levels[2].push_back(word);
                for (int g = 0; g < word->GetGlyphCount(); ++g)
                    levels[3].push_back(word->GetGlyph(g));
            }
        }
    }
    std::vector<CRegion*> all;
    for (const auto& level : levels)
        all.insert(all.end(), level.begin(), level.end());
    return all;
}

} // namespace

TEST(RulesAgainstPlainWalksTest, OutlineRulesFindWhatTheWalkOverEveryPointFinds)
{
    // Every outline as a region's, each holding a line of every outline, each line a word of
    // every outline: each outline is tested against each as its parent, and every region,
    // line and word lies partly off the page at x = 0.
    CDocumentLayout layout;
    layout.SetWidth(2400);
    layout.SetHeight(2400);
    const int count = int(Outlines(0, 0).size());
    int id = 0;
    for (int p = 0; p < count; ++p) {
        const int left = p % 2 == 0 ? 0 : 1200;
        CLayoutRegion* region = AddRegion(&layout, ("r" + std::to_string(p)).c_str(), 0, 0, 1, 1);
        region->SetCoords(MakeOutline(Outlines(left, p * 50)[std::size_t(p)]));
        for (int c = 0; c < count; ++c) {
            CTextLine* line = AddLine(region, ("l" + std::to_string(++id)).c_str());
            line->SetCoords(MakeOutline(Outlines(left, p * 50)[std::size_t(c)]));
            CWord* word = AddWord(line, ("w" + std::to_string(id)).c_str());
            word->SetCoords(MakeOutline(Outlines(left, p * 50)[std::size_t((c + p) % count)]));
        }
    }
    const std::vector<CRegion*> objects = ObjectsByLevel(layout);

    // Against a rectangular border and one that is not.
    for (const Points& border : {Outlines(0, 0)[0], Outlines(0, 0)[6]}) {
        SCOPED_TRACE(border.size());
        Points scaled = border;
        for (QPoint& point : scaled)
            point = QPoint(point.x() * 30, point.y() * 30);
        layout.SetBorder(MakeOutline(scaled));
        const CValidationMessageTree result = Validate(
            &layout, V::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES
                         | V::VALIDATE_REGIONS_WITHIN_BORDER
                         | V::VALIDATE_REGION_WITHIN_PARENT_REGION
                         | V::VALIDATE_NO_INTERSECTING_POLYGON_LINES | V::VALIDATE_GHOST_REGIONS);

        std::vector<std::string> offPage, outsideBorder, outsideParent, loops, ghosts;
        for (CRegion* object : objects) {
            const CRegionPointList* outline = object->GetCoords();
            if (HasPointOffPage(outline, layout.GetWidth(), layout.GetHeight()))
                offPage.push_back(Name(object));
            if (HasPointOutside(outline, layout.GetBorder()))
                outsideBorder.push_back(Name(object));
            if (object->GetTypeId() != CRegion::TYPE_LAYOUT_REGION
                && HasPointOutside(outline, object->GetParent()->GetCoords()))
                outsideParent.push_back(Name(object));
            if (HasLoop(outline))
                loops.push_back(Name(object));
            if (outline == nullptr || outline->GetNoPoints() <= 1)
                ghosts.push_back(Name(object));
        }
        ASSERT_FALSE(offPage.empty());
        ASSERT_FALSE(outsideBorder.empty());
        ASSERT_FALSE(outsideParent.empty());
        ASSERT_FALSE(loops.empty());
        EXPECT_EQ(Entries(result.get(), V::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES), offPage);
        EXPECT_EQ(Entries(result.get(), V::VALIDATE_REGIONS_WITHIN_BORDER), outsideBorder);
        EXPECT_EQ(Entries(result.get(), V::VALIDATE_REGION_WITHIN_PARENT_REGION), outsideParent);
        EXPECT_EQ(Entries(result.get(), V::VALIDATE_NO_INTERSECTING_POLYGON_LINES), loops);
        EXPECT_EQ(Entries(result.get(), V::VALIDATE_GHOST_REGIONS), ghosts);
    }
}

TEST(RulesAgainstPlainWalksTest, ChildTextsAreComparedInPositionOrderAsThePlainSortDoes)
{
    // Children held out of position order, children at equal positions (held order decides),
    // a child without points (the model's own sort decides), a parent whose count disagrees
    // (its children are not compared, and the next parent's are found after them) and a child
    // without text of its own.
    CDocumentLayout layout;
    CLayoutRegion* region = AddRegion(&layout, "r1", 0, 0, 1000, 1000);
    TextRegionInfoOf(region)->SetTextUnicode("b a\r\nc d e\r\nx y");
    CTextLine* lower = AddLine(region, "l1", 0, 100, 1000, 150);
    CTextLine* upper = AddLine(region, "l2", 0, 0, 1000, 50);
    CTextLine* third = AddLine(region, "l3", 0, 200, 1000, 250);
    lower->SetTextUnicode("c d e");
    upper->SetTextUnicode("a b");
    third->SetTextUnicode("x y z");

    const auto word = [](CTextLine* line, const char* id, int left, const char* text, int top = 0) {
        CWord* made = AddWord(line, id, left, top, left + 50, top + 40);
        if (*text != '\0')
            made->SetTextUnicode(text);
        return made;
    };
    // l2 "a b": held as b, a; a lies lower (words are sorted by their left edge only).
    CWord* b = word(upper, "w1", 100, "b");
    word(upper, "w2", 0, "a", 10);
    // l1 "c d e": d and e at the same left edge, held e first.
    word(lower, "w3", 0, "c");
    word(lower, "w4", 200, "d");
    word(lower, "w5", 200, "e");
    // l3 "x y z" has two words: none of them is compared.
    word(third, "w6", 0, "q");
    CWord* many = word(third, "w7", 100, "y");
    // w7: twenty glyphs at one position, every other one differing from its character.
    const QString letters = "ABCDEFGHIJKLMNOPQRST";
    many->SetTextUnicode(letters);
    for (int i = 0; i < int(letters.size()); ++i)
        AddGlyph(many, ("m" + std::to_string(i)).c_str(), 100, 0, 110, 40)
            ->SetTextUnicode(i % 2 == 0 ? letters.mid(i, 1) : letters.mid(i, 1).toLower());
    // w1 "b" = "ba": glyphs held right to left; w2's glyph has no points, w3's no text.
    b->SetTextUnicode("ba");
    CGlyph* g1 = AddGlyph(b, "g1", 130, 0, 140, 40);
    CGlyph* g2 = AddGlyph(b, "g2", 100, 0, 110, 40);
    g1->SetTextUnicode("a");
    g2->SetTextUnicode("x");
    CWord* a = upper->GetWord(1);
    a->SetTextUnicode("ab");
    AddGlyph(a, "g3", 0, 0, 10, 40)->SetTextUnicode("b");
    AddGlyph(a, "g4")->SetTextUnicode("a");
    CWord* c = lower->GetWord(0);
    AddGlyph(c, "g5", 0, 0, 10, 40);

    // The plain comparison, level by level: each parent whose count agrees, its children
    // sorted by the model.
    std::vector<std::string> expected;
    const auto compare = [&](std::vector<CRegion*> children, const QString& text,
                             const QString& separator, bool byX) {
        QStringList parts;
        if (separator.isEmpty()) {
            for (QChar character : text)
                parts.push_back(QString(character));
        } else {
            parts = text.split(separator, Qt::KeepEmptyParts);
        }
        if (text.isEmpty() || children.empty() || qsizetype(children.size()) != parts.size())
            return;
        CRegion::SortByPosition(&children, byX, true);
        for (std::size_t i = 0; i < children.size(); ++i) {
            const QString own = dynamic_cast<CTextContent*>(children[i])->GetTextUnicode();
            if (!own.isEmpty() && own != parts[qsizetype(i)])
                expected.push_back(Name(children[i]));
        }
    };
    const std::vector<CTextLine*> lines = {lower, upper, third};
    compare({lower, upper, third}, TextRegionInfoOf(region)->GetTextUnicode(), "\r\n", false);
    std::vector<CWord*> words;
    for (CTextLine* line : lines) {
        std::vector<CRegion*> held;
        for (int i = 0; i < line->GetWordCount(); ++i) {
            held.push_back(line->GetWord(i));
            words.push_back(line->GetWord(i));
        }
        compare(held, line->GetTextUnicode(), " ", true);
    }
    for (CWord* held : words) {
        std::vector<CRegion*> glyphs;
        for (int i = 0; i < held->GetGlyphCount(); ++i)
            glyphs.push_back(held->GetGlyph(i));
        compare(glyphs, held->GetTextUnicode(), QString(), true);
    }

    const CValidationMessageTree result = Validate(&layout, V::VALIDATE_TEXT_CONTENT);
    ASSERT_GE(expected.size(), 3u);
    EXPECT_EQ(Entries(result.get(), V::VALIDATE_TEXT_CONTENT, "Text of "), expected);
}

TEST(RulesAgainstPlainWalksTest, EveryLevelIsWalkedInLayoutOrderAcrossEmptyContainers)
{
    // Lines, words and glyphs without outlines (each one a ghost) spread unevenly over their
    // containers: words without glyphs between words with some, lines without words, text
    // regions without lines and a region of another type in between.
    CDocumentLayout layout;
    layout.SetWidth(1000);
    layout.SetHeight(1000);
    int id = 0;
    const auto next = [&id](const char* stem) { return stem + std::to_string(++id); };
    const std::vector<std::vector<std::vector<int>>> regions = {
        {{3, 0, 1}, {}, {2}}, {}, {{0, 2}, {0}, {4, 0, 0, 1}}};
    for (std::size_t r = 0; r < regions.size(); ++r) {
        CLayoutRegion* region = AddRegion(&layout, next("r").c_str(), 0, 0, 10, 10);
        for (const std::vector<int>& line : regions[r]) {
            CTextLine* textLine = AddLine(region, next("l").c_str());
            for (int glyphs : line) {
                CWord* word = AddWord(textLine, next("w").c_str());
                for (int g = 0; g < glyphs; ++g)
                    AddGlyph(word, next("g").c_str());
            }
        }
        if (r == 0)
            AddRegion(&layout, next("s").c_str(), 20, 0, 30, 10, CLayoutRegion::TYPE_SEPARATOR);
    }

    std::vector<std::string> ghosts, childless;
    for (CRegion* object : ObjectsByLevel(layout)) {
        const CRegionPointList* outline = object->GetCoords();
        if (outline == nullptr || outline->GetNoPoints() <= 1)
            ghosts.push_back(Name(object));
        bool empty = false;
        if (CTextRegionInfo* info = TextRegionInfoOf(object))
            empty = info->GetTextLineCount() == 0;
        else if (object->GetTypeId() == CRegion::TYPE_TEXT_LINE)
            empty = static_cast<CTextLine*>(object)->GetWordCount() == 0;
        else if (object->GetTypeId() == CRegion::TYPE_WORD)
            empty = static_cast<CWord*>(object)->GetGlyphCount() == 0;
        if (empty)
            childless.push_back(Name(object));
    }
    ASSERT_EQ(ghosts.size(), std::size_t(6 + 11 + 13));
    ASSERT_EQ(childless,
              (std::vector<std::string>{"r16", "l10", "w7", "w19", "w24", "w31", "w32"}));

    const CValidationMessageTree result =
        Validate(&layout, V::VALIDATE_GHOST_REGIONS | V::VALIDATE_MISSING_ELEMENTS);
    EXPECT_EQ(Entries(result.get(), V::VALIDATE_GHOST_REGIONS), ghosts);
    EXPECT_EQ(Entries(result.get(), V::VALIDATE_MISSING_ELEMENTS), childless);
}

TEST(RulesAgainstPlainWalksTest, OverlapsAreWhatTheTestOfEveryPointAndEveryPairOfEdgesFinds)
{
    // Random outlines on a small grid, so that they share points, touch, cross and lie inside
    // one another; some are single points or repeat their points.
    const auto overlaps = [](const CRegionPointList& a, const CRegionPointList& b) {
        for (const CRegionPoint* p = a.GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
            if (b.IsPointInside(p->x, p->y, true))
                return true;
        for (const CRegionPoint* p = a.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
            const CRegionPoint* p2 = p->GetNextPoint(true);
            for (const CRegionPoint* q = b.GetHeadPoint(); q != nullptr; q = q->GetNextPoint()) {
                const CRegionPoint* q2 = q->GetNextPoint(true);
                if (CExtraMath::DoLineSegmentsIntersect(p->x, p->y, p2->x, p2->y, q->x, q->y, q2->x,
                                                        q2->y, 0.0))
                    return true;
            }
        }
        return false;
    };
    std::mt19937 random(53);
    std::uniform_int_distribution<int> length(1, 9);
    std::uniform_int_distribution<int> coordinate(0, 24);
    CDocumentLayout layout;
    layout.SetWidth(100);
    layout.SetHeight(100);
    // Besides, a box and triangles whose tips touch its edges from outside, from every side:
    // only the edge test can find those.
    const std::vector<std::vector<QPoint>> touching = {{{40, 40}, {60, 40}, {60, 50}, {40, 50}},
                                                       {{50, 50}, {55, 55}, {45, 55}},
                                                       {{50, 40}, {45, 35}, {55, 35}},
                                                       {{60, 45}, {65, 40}, {65, 50}},
                                                       {{40, 45}, {35, 50}, {35, 40}}};
    for (int r = 0; r < 80 + int(touching.size()); ++r) {
        CLayoutRegion* region = AddRegion(&layout, ("r" + std::to_string(r)).c_str(), 0, 0, 1, 1);
        auto* outline = new CRegionPointList();
        if (r >= 80) {
            for (const QPoint& point : touching[std::size_t(r - 80)])
                outline->AddPoint(point.x(), point.y());
        }
        for (int n = r < 80 ? length(random) : 0; n > 0; --n)
            outline->AddPoint(coordinate(random), coordinate(random));
        region->SetCoords(outline);
    }
    std::vector<std::string> expected;
    for (int a = 0; a < layout.GetRegionCount(); ++a) {
        for (int b = 0; b < layout.GetRegionCount(); ++b) {
            if (a != b
                && overlaps(*layout.GetRegion(a)->GetCoords(), *layout.GetRegion(b)->GetCoords()))
                expected.push_back("Region " + Name(layout.GetRegion(a)) + " overlaps Region "
                                   + Name(layout.GetRegion(b)));
        }
    }
    ASSERT_GT(expected.size(), 1000u);
    ASSERT_LT(expected.size(), 80u * 79u - 1000u);
    const CValidationMessageTree result = Validate(&layout, V::VALIDATE_REGIONS_DONT_OVERLAP);
    ASSERT_EQ(result->GetChildCount(), 1);
    const CValidationMessage* message = result->GetChild(0)->GetChild(0);
    std::vector<std::string> found;
    for (int e = 0; e < message->GetChildCount(); ++e)
        found.push_back(message->GetChild(e)->GetCaption().toStdString());
    EXPECT_EQ(found, expected);
}
