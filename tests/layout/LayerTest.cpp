/*
 * Checks layers and their collection: which layer holds a region id, how references are added,
 * removed and copied, and how layers are found. The fixture builds its layers against one id
 * register, adds them to one collection unless told not to, and stays their owner, so a test may
 * take a layer out of the collection without deleting it. Reference lists are compared in order,
 * alongside questions to the look-up, so that a difference between the two shows. The last test
 * uses a whole document layout instead, where an object inside a region is traced up to that
 * region's layer.
 */
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace Ostrel;

namespace {

class LayerTest : public testing::Test
{
protected:
    // The body runs before the members are destroyed, so the id register that the layers were made
    // with still exists while they are deleted.
    ~LayerTest() override
    {
        for (CLayer* layer : owned)
            delete layer;
    }

    // Every layer made here goes into owned, including one made with add false or later removed
    // from the collection, so a test must not delete it.
    CLayer* MakeLayer(int zIndex, bool add = true)
    {
        auto* layer = new CLayer(&ids);
        layer->SetZIndex(zIndex);
        owned.push_back(layer);
        if (add)
            layers.AddLayer(layer);
        return layer;
    }

    // Reads by index from 0, so a comparison of two results checks the order of the references as
    // well as their content.
    std::vector<CUniString> Refs(const CLayer* layer) const
    {
        std::vector<CUniString> refs;
        for (int i = 0; i < layer->GetRegionRefCount(); ++i)
            refs.push_back(layer->GetRegionRef(i));
        return refs;
    }

    // Declared before the collection, which takes its address, and therefore destroyed after it.
    CIdRegister<void*> ids;
    CLayerCollection layers{&ids};
    std::vector<CLayer*> owned;
};

TEST_F(LayerTest, ARegionBelongsToOneLayerOfTheCollection)
{
    CLayer* first = MakeLayer(1);
    CLayer* second = MakeLayer(2);
    CLayer* outside = MakeLayer(3, false);

    EXPECT_TRUE(layers.AddRegionRefToLayer("r1", first));
    // Refused because first already holds the id. The next call is refused as a repeat in the same
    // layer, and "r2" is refused although no layer has it, because outside is not in the
    // collection.
    EXPECT_FALSE(layers.AddRegionRefToLayer("r1", second));
    EXPECT_FALSE(layers.AddRegionRefToLayer("r1", first));
    EXPECT_FALSE(layers.AddRegionRefToLayer("r2", outside));
    EXPECT_EQ(Refs(first), std::vector<CUniString>{"r1"});
    EXPECT_TRUE(Refs(second).empty());
    EXPECT_TRUE(Refs(outside).empty());

    // The layer itself only keeps its own list free of repeats.
    EXPECT_TRUE(second->AddRegionRef("r1"));
    EXPECT_FALSE(second->AddRegionRef("r1"));
    // Both layers now hold "r1", and the search answers with the one added to the collection
    // earlier.
    EXPECT_EQ(layers.GetLayerOfRegionRef("r1"), first);
    EXPECT_TRUE(layers.ContainsRegionRef("r1"));
    EXPECT_FALSE(layers.ContainsRegionRef("R1"));

    // A deleted region leaves the first layer that holds it.
    CIdRegister<void*> regionIds;
    // The region has a register of its own and was never part of a layout, so the only link to the
    // layers is its id text.
    CRegion region(&regionIds);
    region.SetId("r1", true);
    layers.OnDeleteRegion(&region);
    EXPECT_TRUE(Refs(first).empty());
    EXPECT_EQ(Refs(second), std::vector<CUniString>{"r1"});
}

// Every way of taking references out, and a copy, keep the layer's look-up in step with its
// list: a removed id can come back (at the end), a kept one cannot come twice.
TEST_F(LayerTest, RemovalsAndCopiesKeepTheLookUpInStepWithTheList)
{
    CLayer* layer = MakeLayer(1);
    for (const char* id : {"a", "b", "c", "d", "e"})
        ASSERT_TRUE(layer->AddRegionRef(id));

    // Removing "b" leaves a, c, d, e, and index 0 then takes "a". The unknown id and the index 9
    // past the end change nothing.
    layer->RemoveRegionRef(CUniString("b"));
    layer->RemoveRegionRef(0);
    layer->RemoveRegionRef(CUniString("x"));
    layer->RemoveRegionRef(9);
    EXPECT_EQ(Refs(layer), (std::vector<CUniString>{"c", "d", "e"}));
    EXPECT_FALSE(layer->ContainsRegionRef("a"));
    EXPECT_FALSE(layer->ContainsRegionRef("b"));
    EXPECT_TRUE(layer->AddRegionRef("b"));
    EXPECT_TRUE(layer->AddRegionRef("a"));

    // The list is c, d, e, b, a at this point. Taking out "c" and "e" leaves d, b, a in their old
    // order, and the ids that are not there are ignored.
    layer->RemoveRegionRefs({"c", "e", "x"});
    layer->RemoveRegionRefs({"y"});
    EXPECT_EQ(Refs(layer), (std::vector<CUniString>{"d", "b", "a"}));
    EXPECT_FALSE(layer->ContainsRegionRef("c"));
    EXPECT_FALSE(layer->AddRegionRef("d"));

    // The copy is not in owned, so the unique_ptr must free it. It refuses "b" from its own
    // look-up, and the "e" it accepts does not appear in the original.
    std::unique_ptr<CLayer> copy(layer->Clone(&ids));
    EXPECT_EQ(Refs(copy.get()), Refs(layer));
    EXPECT_FALSE(copy->AddRegionRef("b"));
    EXPECT_TRUE(copy->AddRegionRef("e"));
    EXPECT_FALSE(layer->ContainsRegionRef("e"));
}

// A big layer's look-up moves its entries around as references leave from anywhere: each one
// kept is still found where it stands, and each one gone is not found.
TEST_F(LayerTest, ThousandsOfReferencesStayFoundThroughRemovalsFromAnywhere)
{
    CLayer* layer = MakeLayer(1);
    // Far fewer than the 3000 added next: the reserved number is no upper limit.
    layer->ReserveRegionRefs(10);
    std::vector<CUniString> kept;
    for (int i = 0; i < 3000; ++i) {
        kept.push_back(CUniString(QStringLiteral("r%1").arg(i)));
        ASSERT_TRUE(layer->AddRegionRef(kept.back()));
    }
    std::vector<CUniString> gone;
    // The fixed seed gives the same removals on every run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round) {
        const auto at = static_cast<int>(random() % kept.size());
        // Removal alternates between position and id, and kept mirrors each step. The 2000 rounds
        // leave 1000 of the 3000 references.
        if (round % 2 == 0)
            layer->RemoveRegionRef(at);
        else
            layer->RemoveRegionRef(kept[static_cast<std::size_t>(at)]);
        // Copied before the erase, which moves the next id into this position.
        gone.push_back(kept[static_cast<std::size_t>(at)]);
        kept.erase(kept.begin() + at);
    }
    ASSERT_EQ(Refs(layer), kept);
    // A refused addition proves that the look-up finds the id, and it leaves the list as it was.
    for (const CUniString& id : kept)
        EXPECT_FALSE(layer->AddRegionRef(id)) << id.toStdString();
    for (const CUniString& id : gone)
        EXPECT_FALSE(layer->ContainsRegionRef(id)) << id.toStdString();
    // Taken out in one step, the rest stay found in their order.
    layer->RemoveRegionRefs(std::set<QString>(kept.begin(), kept.begin() + 500));
    // The set hands the ids over in sorted order, but the 500 left must still stand in list order.
    kept.erase(kept.begin(), kept.begin() + 500);
    EXPECT_EQ(Refs(layer), kept);
    EXPECT_TRUE(std::all_of(kept.begin(), kept.end(),
                            [&](const CUniString& id) { return layer->ContainsRegionRef(id); }));
    EXPECT_TRUE(layer->AddRegionRef(gone.front()));
    EXPECT_EQ(layer->GetRegionRef(layer->GetRegionRefCount() - 1), gone.front());
}

TEST_F(LayerTest, LooksUpLayersByIndexAndZIndex)
{
    CLayer* a = MakeLayer(5);
    CLayer* b = MakeLayer(5);
    CLayer* c = MakeLayer(-2);
    // Adding a layer that is already in the collection has no effect, so the size stays 3.
    layers.AddLayer(a);
    EXPECT_EQ(layers.GetSize(), 3);
    EXPECT_EQ(layers.GetLayer(-1), nullptr);
    EXPECT_EQ(layers.GetLayer(3), nullptr);
    EXPECT_EQ(layers.GetLayer(1), b);
    // Layers a and b share z-index 5; the one added first is returned.
    EXPECT_EQ(layers.GetLayerOfZIndex(5), a);
    EXPECT_EQ(layers.GetLayerOfZIndex(-2), c);
    EXPECT_EQ(layers.GetLayerOfZIndex(0), nullptr);
}

TEST_F(LayerTest, RemovedLayerKeepsOrReleasesItsId)
{
    CLayer* kept = MakeLayer(1);
    CLayer* released = MakeLayer(2);
    // With false the id stays registered to the layer, so it can be added again. It then goes to
    // the end, at index 1 behind released.
    layers.RemoveLayer(kept, false);
    EXPECT_EQ(layers.GetSize(), 1);
    EXPECT_EQ(ids.GetRegion(kept->GetId()), static_cast<CRegion*>(kept));
    layers.AddLayer(kept);
    EXPECT_EQ(layers.GetLayer(1), kept);

    // With true the id leaves the register, but the object itself lives on until the fixture
    // deletes it, which is why its id can still be read below.
    layers.RemoveLayer(0, true);
    EXPECT_EQ(layers.GetLayer(0), kept);
    EXPECT_FALSE(ids.HasId(released->GetId()));
    // The layer is already out of the collection, so this second removal changes nothing.
    layers.RemoveLayer(released, true);
    EXPECT_EQ(layers.GetSize(), 1);
}

TEST_F(LayerTest, CloneHasANewIdAndTheSameContent)
{
    CLayer* layer = MakeLayer(7);
    layer->SetCaption("Marginalia");
    layer->AddRegionRef("r3");
    layer->AddRegionRef("r1");
    std::unique_ptr<CLayer> copy(layer->Clone(&ids));
    EXPECT_NE(copy->GetId(), layer->GetId());
    EXPECT_EQ(ids.GetRegion(copy->GetId()), static_cast<CRegion*>(copy.get()));
    EXPECT_EQ(copy->GetTypeId(), CRegion::TYPE_LAYER);
    EXPECT_EQ(copy->GetZIndex(), 7);
    EXPECT_EQ(copy->GetCaption(), CUniString("Marginalia"));
    EXPECT_EQ(Refs(copy.get()), Refs(layer));
    // Index 0 takes "r3" and leaves only "r1". Index 1, valid a moment ago, is now past the end
    // and is ignored, as is the unknown id.
    copy->RemoveRegionRef(0);
    copy->RemoveRegionRef("absent");
    copy->RemoveRegionRef(1);
    EXPECT_EQ(copy->GetRegionRef(-1), CUniString());
    EXPECT_EQ(Refs(copy.get()), std::vector<CUniString>{"r1"});
    // The original keeps both references, so the copy does not share its list.
    EXPECT_EQ(layer->GetRegionRefCount(), 2);
}

TEST(LayerOfRegionTest, FindsTheLayerOfTheRegionThatHoldsAnObject)
{
    CDocumentLayout layout;
    ASSERT_TRUE(layout.AddRegion(false));
    CLayoutRegion* region = layout.GetRegion(0);
    auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
    ASSERT_NE(info, nullptr);
    CTextLine* line = info->AddTextLine();
    CWord* word = line->AddWord();
    CGlyph* glyph = word->AddGlyph();

    auto* layer = new CLayer(layout.GetIdRegister());
    layout.AddLayer(layer);
    CLayerCollection* layers = layout.GetLayers();
    EXPECT_EQ(layers->GetLayerOfRegion(glyph), nullptr);
    // Only the region's id is put in the layer. The line, word and glyph are found by going up
    // through their parents to the region.
    ASSERT_TRUE(layers->AddRegionRefToLayer(region->GetId(), layer));
    for (CRegion* object : std::vector<CRegion*>{region, line, word, glyph})
        EXPECT_EQ(layers->GetLayerOfRegion(object), layer) << object->GetTypeId();

    EXPECT_EQ(layers->GetLayerOfRegion(nullptr), nullptr);
    // A layer is a CRegion too, but it lies in no region, so there is no answer for it.
    EXPECT_EQ(layers->GetLayerOfRegion(layer), nullptr);
    // A word whose line is not where a line should be.
    CIdRegister<void*> other;
    CRegion stranger(&other);
    // The climb from the glyph now meets a plain CRegion where the word's line should be, and it
    // must end with null instead of treating that object as a line.
    word->SetParent(&stranger);
    EXPECT_EQ(layers->GetLayerOfRegion(glyph), nullptr);
    // The stranger is destroyed before the layout, so the word must not be left pointing to it.
    word->SetParent(line);
}

} // namespace
