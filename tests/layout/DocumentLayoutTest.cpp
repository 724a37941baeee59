/*
 * Tests a document page layout from empty construction through editing, copying and destruction.
 * MakeFullLayout builds one richly filled page, and Describe turns a layout into text. The clone
 * test compares such texts before and after a change to find out whether two layouts still share
 * something. RecordingListener notes what a layout announces. Raw pointers are handed to the
 * layout throughout, so the tests also fix who owns what, and a listener that dies before its
 * layout has to be removed first.
 */
#include "geometry/RegionPointList.h"
#include "layout/DocumentChangeListener.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/MeasurementUnit.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionInfo.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using TestSupport::TimeZone;

namespace {

// Keeps ids instead of object pointers, so the record can still be compared after the announced
// objects have been deleted.
class RecordingListener : public CDocumentChangeListener
{
public:
    void DocumentRegionAdded(CRegion* object) override { added.push_back(object->GetId()); }
    void DocumentRegionRemoved(CRegion* object) override { removed.push_back(object->GetId()); }
    // Calls back into the layout during the notice, which works only while the layout still holds
    // its regions. The count read here is how a test sees that the notice comes before the
    // teardown.
    void DocumentLayoutDeleted(CDocumentLayout* layout) override
    {
        ++deleted;
        regionsWhenDeleted = layout->GetRegionCount();
    }

    std::vector<CUniString> added;
    std::vector<CUniString> removed;
    int deleted = 0;
    // Starts at -1 so that a notice that never came differs from one about a layout with 0
    // regions.
    int regionsWhenDeleted = -1;
};

// Gives null when the region's info is of another kind. Describe relies on that to skip regions
// without text; the other callers use the result unchecked and must pass a text region.
CTextRegionInfo* TextInfo(CLayoutRegion* region)
{
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

// Lists the corners in order round the outline: (x1,y1), (x2,y1), (x2,y2), (x1,y2). The list is on
// the heap, and the callers here pass it straight to a setter without deleting it.
CRegionPointList* Rectangle(int x1, int y1, int x2, int y2)
{
    auto* outline = new CRegionPointList();
    outline->AddPoint(x1, y1);
    outline->AddPoint(x2, y1);
    outline->AddPoint(x2, y2);
    outline->AddPoint(x1, y2);
    return outline;
}

// A missing list is written as "-" while an empty one adds nothing, so the two stay
// distinguishable. Rectangle(0, 10, 50, 60) becomes "0,10 50,10 50,60 0,60 ".
void AppendPoints(std::string& out, const CPointList* points)
{
    if (points == nullptr) {
        out += "-";
        return;
    }
    for (const CRegionPoint* p = points->GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        out += std::to_string(p->GetX()) + "," + std::to_string(p->GetY()) + " ";
}

// The asterisk marks a parameter whose set flag is on. Without it, a copy that kept the value but
// lost the flag would give the same text as its source.
void AppendParameters(std::string& out, const CParameterMap* map)
{
    for (int i = 0; i < map->GetSize(); ++i) {
        const CParameter* parameter = map->Get(i);
        out += parameter->GetName().toStdString() + "=" + parameter->GetValueText().toStdString()
               + (parameter->IsSet() ? "*" : "") + ";";
    }
}

// Works on the CRegion base, so regions, text lines, words and glyphs share one format. The id is
// part of it, which means equal texts also demand equal ids.
void AppendObject(std::string& out, CRegion* object)
{
    out += "\n" + std::to_string(object->GetTypeId()) + " " + object->GetId().toStdString() + " "
           + object->GetComments().toStdString() + "/" + object->GetCustomField().toStdString()
           + " ";
    AppendPoints(out, object->GetCoords());
    AppendParameters(out, object->GetParameters());
}

// Recurses into nested groups. Square brackets stand for a sorted group and braces for an unsorted
// one, so the group called "figures" below becomes "{g:figures a b }", where g, a and b stand for
// the ids of the group and its two elements.
void AppendGroup(std::string& out, const CReadingOrderGroup* group)
{
    out += (group->IsSorted() ? "[" : "{") + group->GetId().toStdString() + ":"
           + group->GetCaption().toStdString() + " ";
    for (int i = 0; i < group->GetSize(); ++i) {
        const CReadingOrderElement* element = group->GetElement(i);
        // The element type decides whether the static_cast is valid, so it has to be tested before
        // the cast.
        if (element->GetType() == CReadingOrderElement::TYPE_GROUP)
            AppendGroup(out, static_cast<const CReadingOrderGroup*>(element));
        else
            out += element->GetId().toStdString() + " ";
    }
    out += group->IsSorted() ? "]" : "}";
}

// Everything a layout holds, as text; layer ids are left out (clones get new ones).
std::string Describe(CDocumentLayout& layout)
{
    std::string out;
    AppendParameters(out, layout.GetMetadataParameters());
    // The image names are C strings that may be null, and appending null to a std::string is
    // undefined, hence the "-" in their place.
    out += layout.GetPageType().toStdString() + "|" + layout.GetCustomField().toStdString() + "|"
           + std::to_string(layout.GetCreated()) + "|" + std::to_string(layout.GetLastModified())
           + "|" + (layout.GetImageFileNameBW() ? layout.GetImageFileNameBW() : "-") + "|"
           + (layout.GetImageFileNameCol() ? layout.GetImageFileNameCol() : "-") + "|";
    AppendPoints(out, layout.GetBorder());
    AppendPoints(out, layout.GetPrintSpace());
    for (const CStringParameter* image : *layout.GetAlternativeImages())
        out += image->GetValue().toStdString() + ";";
    for (int r = 0; r < layout.GetRegionCount(); ++r) {
        CLayoutRegion* region = layout.GetRegion(r);
        AppendObject(out, region);
        out += region->GetTypeName().toStdString();
        // Nested regions are written one level deep, with their common data but without type name
        // or text.
        for (int n = 0; n < region->GetRegionCount(); ++n)
            AppendObject(out, region->GetRegion(n));
        // The rest of the loop body is for text regions; it descends from lines to words to
        // glyphs, each level in stored order.
        CTextRegionInfo* info = TextInfo(region);
        if (info == nullptr)
            continue;
        out += info->GetTextUnicode().toStdString();
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            AppendObject(out, line);
            out += line->GetTextUnicode().toStdString() + " baseline ";
            AppendPoints(out, line->GetBaseline());
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                AppendObject(out, word);
                out += word->GetTextUnicode().toStdString();
                for (int g = 0; g < word->GetGlyphCount(); ++g) {
                    AppendObject(out, word->GetGlyph(g));
                    out += word->GetGlyph(g)->GetTextUnicode().toStdString();
                }
            }
        }
    }
    out += "\n";
    AppendGroup(out, layout.GetReadingOrder()->GetRoot());
    for (int i = 0; i < layout.GetLayerCount(); ++i) {
        CLayer* layer = layout.GetLayer(i);
        out += "\nlayer " + std::to_string(layer->GetZIndex()) + " "
               + layer->GetCaption().toStdString() + ":";
        // The ids of the referenced regions are written even though the layer's own id is not, so
        // a copy must keep each reference on the right layer.
        for (int j = 0; j < layer->GetRegionRefCount(); ++j)
            out += " " + layer->GetRegionRef(j).toStdString();
    }
    CRelations* relations = layout.GetRelations();
    // Relations are written in list order, so a copy that holds the same relations in another
    // order counts as different.
    for (int i = 0; i < relations->GetSize(); ++i) {
        const CRelation* relation = relations->GetRelation(i);
        out += "\nrelation " + relation->GetRegion1().m_Id.toStdString() + " "
               + relation->GetRegion2().m_Id.toStdString() + " "
               + std::to_string(relation->GetType()) + " " + relation->GetCustom().toStdString()
               + " " + relation->GetComments().toStdString();
    }
    return out;
}

// The order matters: MakeFullLayout adds one region for each entry, so an index here is also the
// region's index in the page. Text at 0, image at 1, graphic at 2 and table at 6 are used by
// number below and in the tests.
const int ALL_TYPES[] = {
    CLayoutRegion::TYPE_TEXT,    CLayoutRegion::TYPE_IMAGE, CLayoutRegion::TYPE_GRAPHIC,
    CLayoutRegion::TYPE_LINEART, CLayoutRegion::TYPE_CHART, CLayoutRegion::TYPE_SEPARATOR,
    CLayoutRegion::TYPE_TABLE,   CLayoutRegion::TYPE_MATHS, CLayoutRegion::TYPE_NOISE,
    CLayoutRegion::TYPE_UNKNOWN, CLayoutRegion::TYPE_CHEM,  CLayoutRegion::TYPE_MUSIC,
    CLayoutRegion::TYPE_ADVERT,
};

// A page with regions of all thirteen types, text lines with baselines, words, glyphs, text,
// a nested reading order, two layers, relations and meta data.
std::unique_ptr<CDocumentLayout> MakeFullLayout()
{
    auto layout = std::make_unique<CDocumentLayout>();
    layout->SetCreator("scanner");
    layout->SetComments("ground truth");
    layout->SetGtsId("pc-0042");
    layout->SetWidth(2480);
    layout->SetHeight(3508);
    layout->SetPageType("front-cover");
    layout->SetCustomField("custom text");
    layout->SetImageFileNameBW("page_bw.tif");
    // The Greek name checks that a file name outside ASCII survives storing and copying.
    layout->SetImageFileNameCol("σελίδα.png");
    // Fixed times keep the described text the same from run to run, and the CopyFrom test expects
    // this very number.
    layout->SetCreated(1000000);
    layout->SetLastChange(2000000);
    layout->SetBorder(Rectangle(0, 0, 2480, 3508));
    layout->SetPrintSpace(Rectangle(100, 100, 2380, 3408));
    auto* alternative = new CStringParameter("filename", "", CUniString("page_grey.png"));
    layout->GetAlternativeImages()->push_back(alternative);

    int x = 0;
    for (int type : ALL_TYPES) {
        layout->AddRegion(false);
        // A new region goes to the end of the list, so it is fetched by the current count less
        // one.
        CLayoutRegion* region = layout->GetRegion(layout->GetRegionCount() - 1);
        // The type determines which kind of region info the region carries, so it must be set
        // before the casts after this loop.
        region->SetType(type, true);
        // Each region is 50 wide with a gap of 50 to the next: region 0 spans x 0 to 50, region 6
        // spans 600 to 650 and the last one 1200 to 1250.
        region->SetCoords(Rectangle(x, 10, x + 50, 60));
        region->SetComments("region comment");
        x += 100;
    }
    // These casts are unchecked and rest on the order of ALL_TYPES. Inserting a type near the
    // front would turn them into casts to the wrong class.
    static_cast<CImageRegionInfo*>(layout->GetRegion(1)->GetRegionInfo())->SetColourDepth("8bit");
    static_cast<CTableRegionInfo*>(layout->GetRegion(6)->GetRegionInfo())->SetRows(4);
    // Gives Describe one nested region to write, so a clone that dropped child regions would be
    // noticed.
    layout->GetRegion(2)->AddRegion(new CLayoutRegion(layout.get(), false));

    CLayoutRegion* text = layout->GetRegion(0);
    CTextRegionInfo* info = TextInfo(text);
    info->SetTextType("heading");
    info->SetTextUnicode("Chapter one");
    for (int l = 0; l < 2; ++l) {
        CTextLine* line = info->AddTextLine();
        line->SetCoords(Rectangle(0, 10 + 20 * l, 50, 28 + 20 * l));
        auto* baseline = new CPointList();
        baseline->AddPoint(0, 25 + 20 * l);
        baseline->AddPoint(50, 26 + 20 * l);
        line->SetBaseline(baseline);
        line->SetTextUnicode(l == 0 ? "Chapter" : "one");
        CWord* word = line->AddWord();
        word->SetTextUnicode(l == 0 ? "Chapter" : "one");
        // Makes two glyphs in the first line, C and h, and three in the second, o, n and e. Tests
        // fetch glyph 1 of the first and glyph 2 of the second by index and count five glyphs in
        // all.
        for (char c : std::string(l == 0 ? "Ch" : "one")) {
            CGlyph* glyph = word->AddGlyph();
            glyph->SetTextUnicode(CUniString(std::string(1, c)));
            glyph->SetTextConfidence(0.5);
        }
    }

    CReadingOrderGroup* root = layout->GetReadingOrder()->GetRoot();
    root->SetCaption("page");
    root->AddElement(new CReadingOrderRegionRef(root, layout->GetRegion(0)->GetId()));
    auto* group = new CReadingOrderGroup(root, layout->GetIdRegister(), nullptr);
    // An unsorted group inside the root makes sure the sorted flag and the nesting are both
    // carried through a copy.
    group->SetSorted(false);
    group->SetCaption("figures");
    root->AddElement(group);
    group->AddElement(new CReadingOrderRegionRef(group, layout->GetRegion(1)->GetId()));
    group->AddElement(new CReadingOrderRegionRef(group, layout->GetRegion(2)->GetId()));

    // The layer with z index 1 lands at position 0 and the one with 2 at position 1; the
    // references below go by position.
    for (int z : {1, 2}) {
        auto* layer = new CLayer(layout->GetIdRegister());
        layer->SetZIndex(z);
        layer->SetCaption(z == 1 ? "text" : "pictures");
        layout->AddLayer(layer);
    }
    layout->GetLayers()->AddRegionRefToLayer(layout->GetRegion(0)->GetId(), layout->GetLayer(0));
    layout->GetLayers()->AddRegionRefToLayer(layout->GetRegion(1)->GetId(), layout->GetLayer(1));

    // This link comes first and the join second. The deletion test finds the link again at index 0
    // by its custom text "caption", so the order should stay.
    CRelation* link = layout->GetRelations()->AddRelation(CRegionIdentifier(layout->GetRegion(1)),
                                                          CRegionIdentifier(layout->GetRegion(0)),
                                                          CRelation::TYPE_LINK);
    link->SetCustom("caption");
    link->SetComments("image caption");
    // Relations may name text lines as well as regions. This one joins the two lines of region 0,
    // so deleting either line affects it.
    layout->GetRelations()->AddRelation(CRegionIdentifier(info->GetTextLine(0)),
                                        CRegionIdentifier(info->GetTextLine(1)),
                                        CRelation::TYPE_JOIN);
    return layout;
}

// Google Test builds a new fixture for each test, so every test starts with its own empty layout.
// As a member, the layout outlives the locals of the test body.
class DocumentLayoutTest : public testing::Test
{
protected:
    CDocumentLayout layout;
};

// Fixes the values that mean "nothing given yet": null for outlines and image names, -1 for size
// and times, 0 for resolution. The page type already reads "content" while its set flag is off, so
// value and flag must be asked separately.
TEST_F(DocumentLayoutTest, NewLayoutIsAnEmptyPage)
{
    EXPECT_EQ(layout.GetRegionCount(), 0);
    // An index past the end yields null, not an error; the same holds for layers.
    EXPECT_EQ(layout.GetRegion(0), nullptr);
    EXPECT_EQ(layout.GetBorder(), nullptr);
    EXPECT_EQ(layout.GetPrintSpace(), nullptr);
    ASSERT_NE(layout.GetReadingOrder(), nullptr);
    EXPECT_EQ(layout.GetReadingOrder()->GetRoot()->GetSize(), 0);
    EXPECT_EQ(layout.GetLayerCount(), 0);
    EXPECT_EQ(layout.GetLayer(0), nullptr);
    EXPECT_EQ(layout.GetRelations()->GetSize(), 0);
    EXPECT_EQ(layout.GetCreated(), -1);
    EXPECT_EQ(layout.GetLastModified(), -1);
    EXPECT_EQ(layout.GetMeasurementUnit()->GetName(), CUniString("pixel"));
    EXPECT_EQ(layout.GetWidth(), -1);
    EXPECT_EQ(layout.GetHeight(), -1);
    EXPECT_EQ(layout.GetDpiX(), 0);
    EXPECT_EQ(layout.GetDpiY(), 0);
    EXPECT_EQ(layout.GetGTSID(), CUniString());
    EXPECT_EQ(layout.GetPageType(), CUniString("content"));
    EXPECT_FALSE(layout.IsPageTypeSet());
    EXPECT_FALSE(layout.IsCustomFieldSet());
    EXPECT_FALSE(layout.IsCommentsSet());
    EXPECT_EQ(layout.GetImageFileNameBW(), nullptr);
    EXPECT_EQ(layout.GetImageFileNameCol(), nullptr);
    EXPECT_TRUE(layout.GetAlternativeImages()->empty());
}

TEST_F(DocumentLayoutTest, MetadataMapHoldsTheTwelveParametersInOrder)
{
    struct Expected
    {
        const char* name;
        int id;
        bool readOnly;
        int sortIndex;
        const char* description;
    };
    // Rows follow the position in the map, which is not the display order: Comments sits at
    // position 0 with sort index 3, while GtsId at position 2 has sort index 1.
    const Expected expected[] = {
        {"Comments", 3002, false, 3, "Comments for this Document Layout File"},
        {"Creator", 3001, false, 2, "Creator of this Document Layout File"},
        {"GtsId", 0, false, 1,
         "Ground-truth and storage ID (for constraints see the XML definition of attribute type "
         "'ID')"},
        {"Width", 0, true, 6, "Document Width"},
        {"Height", 0, true, 7, "Document Height"},
        {"Created", 0, true, 4, "Creation Time"},
        {"LastChange", 0, true, 5, "Update Time"},
        {"Location", 0, true, 8, "File location"},
        {"Black-and-white image", 0, true, 10, "Black-and-white image file"},
        {"Colour image", 0, true, 9, "Colour image file"},
        {"Horizontal Res.", 0, true, 11, "Horizontal image resolution (DPI)"},
        {"Vertical Res.", 0, true, 12, "Vertical image resolution (DPI)"},
    };
    CParameterMap* map = layout.GetMetadataParameters();
    EXPECT_EQ(map->GetSchemaType(0), CUniString("MetadataType"));
    ASSERT_EQ(map->GetSize(), 12);
    for (int i = 0; i < 12; ++i) {
        const CParameter* parameter = map->Get(i);
        const Expected& e = expected[i];
        EXPECT_EQ(parameter->GetName(), CUniString(e.name)) << i;
        EXPECT_EQ(parameter->GetId(), e.id) << e.name;
        EXPECT_EQ(parameter->IsReadOnly(), e.readOnly) << e.name;
        EXPECT_EQ(parameter->GetSortIndex(), e.sortIndex) << e.name;
        EXPECT_EQ(parameter->GetDescription(), CUniString(e.description)) << e.name;
        EXPECT_FALSE(parameter->IsSet()) << e.name;
    }
    // An unknown name yields null. Page type and custom field are not in this map, which is why
    // Describe writes them separately.
    EXPECT_EQ(map->Get("type"), nullptr);
    EXPECT_EQ(map->Get("custom"), nullptr);
    EXPECT_EQ(static_cast<CStringParameter*>(map->Get("GtsId"))->GetTextType(),
              CStringParameter::TEXTTYPE_SINGLELINE);
    // A creation time that was never set is shown as a question mark, although GetCreated returns
    // -1.
    EXPECT_EQ(map->Get("Created")->GetValueText(), CUniString("?"));
}

TEST_F(DocumentLayoutTest, AddRegionAnnouncesNewAndExistingRegions)
{
    RecordingListener listener;
    layout.AddListener(&listener);
    ASSERT_TRUE(layout.AddRegion(true));
    ASSERT_TRUE(layout.AddRegion(true));
    CLayoutRegion* first = layout.GetRegion(0);
    CLayoutRegion* second = layout.GetRegion(1);
    EXPECT_NE(first->GetId(), second->GetId());
    // The region is converted to its CRegion base before comparing, because a base may lie at
    // another address than the whole object.
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(second->GetId()), static_cast<CRegion*>(second));
    EXPECT_EQ(first->GetCoords()->GetNoPoints(), 0);
    EXPECT_EQ(first->GetDocumentLayout(), &layout);
    EXPECT_EQ(listener.added, (std::vector<CUniString>{first->GetId(), second->GetId()}));

    // An id registered for another object stays with it; the region keeps the id.
    auto* clash = new CLayoutRegion(&layout, first->GetId(), false);
    layout.AddRegion(clash);
    auto* fresh = new CLayoutRegion(&layout, "fresh", false);
    layout.AddRegion(fresh);
    // A null region is ignored: the count is 4 from two created and two given regions, and the
    // listener hears of exactly those 4.
    layout.AddRegion(nullptr);
    EXPECT_EQ(layout.GetRegionCount(), 4);
    EXPECT_EQ(clash->GetId(), first->GetId());
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(first->GetId()), static_cast<CRegion*>(first));
    EXPECT_EQ(layout.GetIdRegister()->GetRegion("fresh"), static_cast<CRegion*>(fresh));
    EXPECT_EQ(listener.added.size(), 4u);
    // The listener is a local and dies before the fixture's layout, whose destructor notifies its
    // listeners. Left registered, it would be called after its end.
    layout.RemoveListener(&listener);
}

TEST_F(DocumentLayoutTest, PageIdAndImageNames)
{
    layout.SetGtsId("page7");
    EXPECT_EQ(layout.GetGTSID(), CUniString("page7"));
    layout.SetGtsId("page8");
    // Changing the page id releases the old one, so "page7" is free again.
    EXPECT_FALSE(layout.GetIdRegister()->HasId("page7"));

    ASSERT_TRUE(layout.AddRegion(false));
    const CUniString regionId = layout.GetRegion(0)->GetId();
    // An id already taken by a region is not shared. The page gets a different, registered id, and
    // the region stays registered under its own.
    layout.SetGtsId(regionId);
    EXPECT_NE(layout.GetGTSID(), regionId);
    EXPECT_TRUE(layout.GetIdRegister()->HasId(layout.GetGTSID()));
    EXPECT_EQ(layout.GetIdRegister()->GetRegion(regionId),
              static_cast<CRegion*>(layout.GetRegion(0)));

    CParameter* bw = layout.GetMetadataParameters()->Get("Black-and-white image");
    EXPECT_TRUE(layout.SetImageFileNameBW("Σελίδα 1.tif"));
    EXPECT_STREQ(layout.GetImageFileNameBW(), "Σελίδα 1.tif");
    EXPECT_EQ(bw->GetValueText(), CUniString("Σελίδα 1.tif"));
    // Null clears the name. The metadata text becomes empty, but the parameter still counts as
    // set, unlike in a new layout.
    EXPECT_TRUE(layout.SetImageFileNameBW(nullptr));
    EXPECT_EQ(layout.GetImageFileNameBW(), nullptr);
    EXPECT_EQ(bw->GetValueText(), CUniString());
    EXPECT_TRUE(bw->IsSet());
    EXPECT_TRUE(layout.SetImageFileNameCol("colour.png"));
    EXPECT_STREQ(layout.GetImageFileNameCol(), "colour.png");
    // The two image names are stored apart: setting the colour name does not bring back the
    // cleared black-and-white one.
    EXPECT_EQ(layout.GetImageFileNameBW(), nullptr);
}

TEST_F(DocumentLayoutTest, TimesAreShownInLocalTime)
{
    CParameter* created = layout.GetMetadataParameters()->Get("Created");
    CParameter* changed = layout.GetMetadataParameters()->Get("LastChange");
    {
        // The zone applies to the enclosing block, so times are both set and read inside it.
        TimeZone utc("UTC");
        layout.SetCreated(0);
        EXPECT_EQ(layout.GetCreated(), 0);
        EXPECT_EQ(created->GetValueText(), CUniString("1970-01-01 00:00:00 \r\nUTC"));
        EXPECT_TRUE(created->IsSet());
        // Here -1 is a real time, one second before the start of 1970, and is shown as such,
        // although an untouched layout also returns -1.
        layout.SetLastChange(-1);
        EXPECT_EQ(changed->GetValueText(), CUniString("1969-12-31 23:59:59 \r\nUTC"));
        // Past 2038: the time is a 64-bit number.
        layout.SetLastChange(4102444800LL);
        EXPECT_EQ(layout.GetLastModified(), 4102444800LL);
        EXPECT_EQ(changed->GetValueText(), CUniString("2100-01-01 00:00:00 \r\nUTC"));
    }
    {
        // In POSIX notation the sign is reversed: "CET-1" is one hour ahead of UTC, so time 0
        // reads 01:00:00.
        TimeZone east("CET-1");
        layout.SetCreated(0);
        EXPECT_EQ(created->GetValueText(), CUniString("1970-01-01 01:00:00 \r\nCET"));
    }
}

TEST_F(DocumentLayoutTest, ComponentSettersReplaceAndFree)
{
    layout.SetBorder(Rectangle(0, 0, 10, 10));
    layout.SetBorder(Rectangle(1, 1, 9, 9));
    // The left edge is 1 from the second outline, not 0 from the first, so the later call has
    // replaced the border.
    EXPECT_EQ(layout.GetBorder()->GetBBX1(), 1);
    layout.SetPrintSpace(Rectangle(2, 2, 8, 8));
    layout.SetPrintSpace(nullptr);
    EXPECT_EQ(layout.GetPrintSpace(), nullptr);

    auto* order = new CReadingOrder(layout.GetIdRegister());
    layout.SetReadingOrder(order);
    EXPECT_EQ(layout.GetReadingOrder(), order);
    layout.SetRelations(new CRelations());

    auto* kept = new CLayer(layout.GetIdRegister());
    layout.AddLayer(kept);
    layout.AddLayer(new CLayer(layout.GetIdRegister()));
    // Adding a layer that is already there changes nothing, so the count stays at 2.
    layout.AddLayer(kept);
    EXPECT_EQ(layout.GetLayerCount(), 2);
    // Removing takes the layer out and releases its id but does not delete it. The caller owns it
    // from then on, hence the unique_ptr.
    layout.RemoveLayer(kept);
    std::unique_ptr<CLayer> owned(kept);
    EXPECT_FALSE(layout.GetIdRegister()->HasId(kept->GetId()));
    EXPECT_EQ(layout.GetLayerCount(), 1);

    auto* layers = new CLayerCollection(layout.GetIdRegister());
    layers->AddLayer(new CLayer(layout.GetIdRegister()));
    layout.SetLayers(layers);
    // The count is 1 before and after this replacement, so only the pointer shows that the new
    // collection is in use.
    EXPECT_EQ(layout.GetLayers(), layers);
    EXPECT_EQ(layout.GetLayerCount(), 1);
    // The unit is a static object passed by address, so the layout must not delete it.
    layout.SetMeasurementUnit(&CMeasurementUnit::MM_BY_10);
    EXPECT_TRUE(layout.GetMeasurementUnit()->Equals(&CMeasurementUnit::MM_BY_10));
}

TEST_F(DocumentLayoutTest, ListenersHearOfTheLayoutsEndFirst)
{
    RecordingListener listener;
    {
        // The inner block ends the layout while the listener is still alive to hear of it.
        CDocumentLayout doomed;
        doomed.AddRegion(false);
        doomed.AddRegion(false);
        doomed.AddListener(&listener);
        // Registering the same listener twice must not double the notices: one deletion is
        // expected below.
        doomed.AddListener(&listener);
    }
    EXPECT_EQ(listener.deleted, 1);
    EXPECT_EQ(listener.regionsWhenDeleted, 2);
}

// A relation must never name an object that is gone: deleting an object deletes the relations
// that name it or anything below it.
TEST_F(DocumentLayoutTest, DeletingAnObjectDeletesItsRelations)
{
    std::unique_ptr<CDocumentLayout> page = MakeFullLayout();
    CTextRegionInfo* info = TextInfo(page->GetRegion(0));
    CTextLine* first = info->GetTextLine(0);
    CRelations* relations = page->GetRelations();
    CGlyph* glyph = first->GetWord(0)->GetGlyph(1);
    // Links the glyph "h" of the first line to region 3. The glyph lies two levels below the line
    // deleted later, so the search for relations has to go down the whole line. With the next link
    // there are four relations.
    relations->AddRelation(CRegionIdentifier(glyph), CRegionIdentifier(page->GetRegion(3)),
                           CRelation::TYPE_LINK);
    relations->AddRelation(CRegionIdentifier(page->GetRegion(3)),
                           CRegionIdentifier(page->GetRegion(4)), CRelation::TYPE_LINK);
    ASSERT_EQ(relations->GetSize(), 4);

    RecordingListener listener;
    page->AddListener(&listener);
    // Removes the glyph "C", which no relation names; "h" moves to index 0 but stays the same
    // object.
    first->GetWord(0)->DeleteGlyph(0);
    EXPECT_EQ(relations->GetSize(), 4) << "no relation names that glyph";
    info->DeleteTextLine(first, false);
    // One notice for the glyph and one for the line. The word and glyph still inside the line are
    // not announced on their own.
    EXPECT_EQ(listener.removed.size(), 2u);
    // The join of the two lines and the link of the glyph inside the deleted line are gone.
    ASSERT_EQ(relations->GetSize(), 2);
    // The caption link names region 0, which lost a line but still exists, so the link stays. The
    // survivors close up, and the link from region 3 to region 4 moves from index 3 to 1.
    EXPECT_EQ(relations->GetRelation(0)->GetCustom(), CUniString("caption"));
    EXPECT_EQ(relations->GetRelation(1)->GetRegion1().m_Id, page->GetRegion(3)->GetId());
    page->RemoveListener(&listener);
}

TEST_F(DocumentLayoutTest, CloneOfAFullLayoutIsIndependent)
{
    // Both orders of destruction are tried, because a pointer shared by the two layouts may show
    // up only when one particular side goes first.
    for (bool destroyOriginalFirst : {true, false}) {
        std::unique_ptr<CDocumentLayout> original = MakeFullLayout();
        RecordingListener listener;
        original->AddListener(&listener);
        const std::string before = Describe(*original);

        // Clone returns a raw pointer that the caller has to delete.
        std::unique_ptr<CDocumentLayout> copy(original->Clone());
        EXPECT_EQ(Describe(*copy), before);
        EXPECT_TRUE(listener.added.empty()) << "listeners are not copied";

        // Objects keep their ids, registered to the copies in the copy's register.
        CIdRegister<void*>* ids = copy->GetIdRegister();
        CLayoutRegion* text = copy->GetRegion(0);
        EXPECT_NE(text, original->GetRegion(0));
        EXPECT_EQ(text->GetDocumentLayout(), copy.get());
        EXPECT_EQ(ids->GetRegion(text->GetId()), static_cast<CRegion*>(text));
        CTextLine* line = TextInfo(text)->GetTextLine(1);
        EXPECT_EQ(ids->GetRegion(line->GetWord(0)->GetGlyph(2)->GetId()),
                  static_cast<CRegion*>(line->GetWord(0)->GetGlyph(2)));
        CReadingOrderGroup* root = copy->GetReadingOrder()->GetRoot();
        EXPECT_EQ(root->GetId(), CUniString(CReadingOrder::ROOT_GROUP_ID));
        // Element 1 of the root is the "figures" group from MakeFullLayout, which makes this cast
        // valid.
        auto* group = static_cast<CReadingOrderGroup*>(root->GetElement(1));
        EXPECT_EQ(ids->GetRegion(group->GetId()), static_cast<CRegion*>(group));
        // Layers take new ids from the copy's register, never one of a group or region there.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ids->GetRegion(copy->GetLayer(i)->GetId()),
                      static_cast<CRegion*>(copy->GetLayer(i)));
        }
        EXPECT_EQ(copy->GetGTSID(), CUniString("pc-0042"));
        EXPECT_EQ(copy->GetMeasurementUnit(), original->GetMeasurementUnit());

        // Changing the copy leaves the original as it was.
        TextInfo(text)->DeleteTextLine(0, false);
        text->SetType(CLayoutRegion::TYPE_IMAGE, true);
        copy->GetReadingOrder()->RemoveRegionRef(copy->GetRegion(1)->GetId());
        copy->GetLayer(0)->SetCaption("changed");
        copy->SetCreator("someone else");
        EXPECT_EQ(Describe(*original), before);

        if (destroyOriginalFirst) {
            const std::string copyState = Describe(*copy);
            original.reset();
            EXPECT_EQ(Describe(*copy), copyState);
            // Adding a region shows that the survivor's id register still works by itself. In this
            // branch the listener need not be removed, since the original has gone before it.
            copy->AddRegion(false);
        } else {
            copy.reset();
            EXPECT_EQ(Describe(*original), before);
            original->AddRegion(false);
            // Locals are destroyed in reverse order, so the listener would go before the original
            // and must be removed first.
            original->RemoveListener(&listener);
        }
    }
}

// An order copied in while the layout's own order still holds the fixed root id has another root
// id: the layout writes that one, so its copies keep it.
TEST_F(DocumentLayoutTest, AnOrderTakenOverKeepsTheRootIdItCameWith)
{
    CIdRegister<void*> ids;
    CReadingOrder result(&ids);
    // The reference holds just an id; no region "A" exists in either register.
    result.GetRoot()->AddElement(new CReadingOrderRegionRef(result.GetRoot(), "A"));
    // The layout's existing order still occupies the fixed root id in this register, so the cloned
    // root has to take another.
    layout.SetReadingOrder(result.Clone(layout.GetIdRegister()));
    const CUniString rootId = layout.GetReadingOrder()->GetRoot()->GetId();
    ASSERT_NE(rootId, CUniString(CReadingOrder::ROOT_GROUP_ID));
    std::unique_ptr<CDocumentLayout> copy(layout.Clone());
    EXPECT_EQ(copy->GetReadingOrder()->GetRoot()->GetId(), rootId);
}

TEST_F(DocumentLayoutTest, CopyFromAddsToWhatTheLayoutHolds)
{
    std::unique_ptr<CDocumentLayout> source = MakeFullLayout();
    source->SetDocumentFileLocation("/pages/source.xml");
    source->SetDpiX(300);
    layout.AddRegion(false);
    const CUniString ownId = layout.GetRegion(0)->GetId();
    layout.SetDpiX(72);
    layout.SetDocumentFileLocation("/pages/target.xml");
    RecordingListener listener;
    // Registered after the layout's own region was added, so the count below covers only what
    // CopyFrom brings in.
    layout.AddListener(&listener);

    layout.CopyFrom(source.get());
    EXPECT_EQ(layout.GetRegionCount(), 1 + source->GetRegionCount());
    EXPECT_EQ(layout.GetRegion(0)->GetId(), ownId);
    // A region of the source whose id the target uses already keeps it without registering.
    EXPECT_EQ(layout.GetRegion(1)->GetId(), source->GetRegion(0)->GetId());
    // Thirteen regions, and the two lines, two words and five glyphs of the text region.
    EXPECT_EQ(listener.added.size(), 22u);
    // Resolution and file location stay those of the target, while creator, times and image names
    // come from the source.
    EXPECT_EQ(layout.GetDpiX(), 72);
    EXPECT_EQ(layout.GetDocumentFileLocation(), CUniString("/pages/target.xml"));
    EXPECT_EQ(layout.GetCreator(), CUniString("scanner"));
    EXPECT_EQ(layout.GetCreated(), 1000000);
    EXPECT_STREQ(layout.GetImageFileNameCol(), "σελίδα.png");
    EXPECT_EQ(layout.GetLayerCount(), 2);
    EXPECT_EQ(layout.GetRelations()->GetSize(), 2);
    // The source's two root elements, a region reference and the group, land in the target's root,
    // which was empty.
    EXPECT_EQ(layout.GetReadingOrder()->GetRoot()->GetSize(), 2);
    EXPECT_EQ(layout.GetAlternativeImages()->size(), 1u);
    layout.RemoveListener(&listener);
}

} // namespace
