// An object deleted with its children kept hands them to the page's holders of orphaned lines,
// words and glyphs. Undone, the children go back and the holders stay behind empty: neither a
// save nor the reading order may show them, so that the file read is written back unchanged,
// whether or not the page was saved while the holders held the children.

#include "DocumentFixture.h"
#include "support/CaseNames.h"
#include "support/TreeCaptions.h"

#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/RegionsWindow.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionIterator.h"

#include <QTreeWidgetItem>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

struct KeptChildrenCase
{
    const char* name;
    Qt::Key level;
    QPoint at;
    const char* id;
    // The children the holders take and must give back.
    std::vector<const char*> children;
};

class KeptChildrenUndo : public DocumentFixture,
                         public ::testing::WithParamInterface<KeptChildrenCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    // r1 holds l1 (w1 of the glyphs g1 and g2, w2 without glyphs) and l2 without words; r2 is a
    // text region without lines. Both regions are in the reading order and in a layer.
    CDocumentView* OpenWorkedPage()
    {
        const QString body =
            QStringLiteral("<ReadingOrder><OrderedGroup id=\"ro0\" caption=\"Main\">"
                           "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                           "<RegionRefIndexed index=\"1\" regionRef=\"r2\"/>"
                           "</OrderedGroup></ReadingOrder>"
                           "<Layers><Layer id=\"ly1\" zIndex=\"0\"><RegionRef regionRef=\"r1\"/>"
                           "<RegionRef regionRef=\"r2\"/></Layer></Layers>")
            + QStringLiteral("<TextRegion id=\"r1\">") + Box(20, 20, 980, 400)
            + QStringLiteral("<TextLine id=\"l1\">") + Box(40, 40, 960, 180)
            + QStringLiteral("<Word id=\"w1\">") + Box(60, 60, 360, 160)
            + QStringLiteral("<Glyph id=\"g1\">") + Box(60, 60, 200, 160) + TextEquiv("a")
            + QStringLiteral("</Glyph><Glyph id=\"g2\">") + Box(220, 60, 360, 160) + TextEquiv("b")
            + QStringLiteral("</Glyph>") + TextEquiv("ab")
            + QStringLiteral("</Word><Word id=\"w2\">") + Box(460, 60, 900, 160) + TextEquiv("c")
            + QStringLiteral("</Word>") + TextEquiv("ab c") + QStringLiteral("</TextLine>")
            + QStringLiteral("<TextLine id=\"l2\">") + Box(40, 220, 960, 360)
            + QStringLiteral("</TextLine></TextRegion><TextRegion id=\"r2\">")
            + Box(20, 450, 980, 680) + QStringLiteral("</TextRegion>");
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 700, body);
        return view ? ShownForEditing(view) : nullptr;
    }

    // The ids of the page's holders of every level.
    std::vector<std::string> TemporaryObjects() const
    {
        std::vector<std::string> found;
        for (int level = CRegion::TYPE_LAYOUT_REGION; level <= CRegion::TYPE_GLYPH; ++level) {
            std::unique_ptr<CRegionIterator> iterator(CRegionIterator::GetRegionIterator(
                Document()->GetDocumentLayout(), level, -1, nullptr));
            while (iterator && iterator->HasNext())
                if (CRegion* object = iterator->Next(); object->IsTemporary())
                    found.push_back(QString(object->GetId()).toStdString());
        }
        return found;
    }
};

const KeptChildrenCase KEPT_CHILDREN_CASES[] = {
    {"a text line with words", Qt::Key_F7, {600, 170}, "l1", {"w1", "w2", "g1", "g2"}},
    {"a text line without words", Qt::Key_F7, {600, 300}, "l2", {}},
    {"a word with glyphs", Qt::Key_F8, {300, 100}, "w1", {"g1", "g2"}},
    {"a word without glyphs", Qt::Key_F8, {600, 100}, "w2", {}},
    {"a text region with lines", Qt::Key_F6, {600, 390}, "r1", {"l1", "l2", "w1", "g2"}},
    {"a text region without lines", Qt::Key_F6, {600, 600}, "r2", {}},
};

void PrintTo(const KeptChildrenCase& kept, std::ostream* out)
{
    *out << kept.name;
}

std::string KeptChildrenCaseName(const ::testing::TestParamInfo<KeptChildrenCase>& info)
{
    return TestSupport::CamelCaseName(info.param.name);
}

} // namespace

// Deleted, saved with the holders full, undone, redone and undone again: each undo gives back the
// page read, and its save the file read, with no holder and no other id in it.
TEST_P(KeptChildrenUndo, LeavesNoHolderInTheSavedPage)
{
    const KeptChildrenCase& kept = GetParam();
    ASSERT_NE(OpenWorkedPage(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    // The regions window follows every step as it happens.
    Command(32807);
    auto* regions = Window()->findChild<CRegionsWindow*>();
    ASSERT_NE(regions, nullptr);

    Key(kept.level);
    ClickAt(kept.at.x(), kept.at.y());
    ASSERT_EQ(ActiveView()->GetSelectedRegions()->size(), 1u);
    ASSERT_EQ(ActiveView()->GetSelectedRegions()->front()->GetId(), kept.id);
    m_Prompts.ExpectDeleteChoice(2);
    Key(Qt::Key_Delete);
    const std::string deleted = Page();
    EXPECT_EQ(deleted.find("id=\"" + std::string(kept.id) + "\""), std::string::npos);
    for (const char* child : kept.children)
        EXPECT_NE(deleted.find("id=\"" + std::string(child) + "\""), std::string::npos) << child;
    EXPECT_FALSE(TemporaryObjects().empty());
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Document()->IsModified());

    ExpectUndoRedo(read, before, deleted);
    EXPECT_EQ(Page().find(QString::fromUtf16(CRegion::TEMP_ID_SUFFIX).toStdString()),
              std::string::npos);
    // One holder of each level at most, empty: the redo and the undo made no second one.
    const std::vector<std::string> holders = TemporaryObjects();
    EXPECT_LE(holders.size(), 3u);
    CDocumentLayout* layout = Document()->GetDocumentLayout();
    ASSERT_NE(layout->GetReadingOrder(), nullptr);
    ASSERT_NE(layout->GetLayers(), nullptr);
    for (const std::string& holder : holders) {
        const CUniString id(QString::fromStdString(holder));
        EXPECT_FALSE(layout->GetReadingOrder()->ContainsRegionRef(id)) << holder;
        EXPECT_EQ(layout->GetLayers()->GetLayerOfRegionRef(id), nullptr) << holder;
    }
    // The regions window lists each object once, the holders without the children they gave
    // back, as a fresh fill of it does.
    QStringList followed = TestSupport::TreeCaptions(regions->GetTree()->topLevelItem(0));
    regions->MarkForRebuild();
    regions->Init(Document());
    QStringList filled = TestSupport::TreeCaptions(regions->GetTree()->topLevelItem(0));
    followed.sort();
    filled.sort();
    EXPECT_EQ(followed.join(QLatin1Char('\n')).toStdString(),
              filled.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Deletions, KeptChildrenUndo, ::testing::ValuesIn(KEPT_CHILDREN_CASES),
                         KeptChildrenCaseName);
