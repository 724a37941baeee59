#pragma once
// Shared pieces of the text level tests: a layout whose temporary pointers can be read, a
// listener that records what the layout announces, and a page with one text region.

#include "geometry/RegionPointList.h"
#include "layout/DocumentChangeListener.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextRegionInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ostrel::TextLevelTest {

class InspectableLayout : public CDocumentLayout
{
public:
    CTextLine* TempTextLine() const { return m_TempTextLine; }
    CWord* TempWord() const { return m_TempWord; }
};

class RecordingListener : public CDocumentChangeListener
{
public:
    void DocumentRegionAdded(CRegion* object) override { events.emplace_back("added", object); }
    void DocumentRegionRemoved(CRegion* object) override { events.emplace_back("removed", object); }
    void DocumentLayoutDeleted(CDocumentLayout*) override {}

    std::vector<std::pair<std::string, CRegion*>> events;
};

inline void SetRectangle(CRegion* object, int left, int top, int right, int bottom)
{
    CRegionPointList* outline = object->GetCoords();
    outline->DeletePoints();
    outline->AddPoint(left, top);
    outline->AddPoint(right, top);
    outline->AddPoint(right, bottom);
    outline->AddPoint(left, bottom);
}

// The names of a map's parameters in map order, separated by spaces.
inline std::string Names(const CParameterMap* map)
{
    std::string names;
    for (int i = 0; i < map->GetSize(); ++i) {
        if (i > 0)
            names += ' ';
        names += map->Get(i)->GetName().toStdString();
    }
    return names;
}

// A layout with one text region, whose listener hears everything after the region was added.
class TextPage : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(layout->AddRegion(false));
        region = layout->GetRegion(0);
        info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
        ASSERT_NE(info, nullptr);
        SetRectangle(region, 0, 0, 100, 50);
        layout->AddListener(&listener);
    }

    void TearDown() override { DestroyPage(); }

    // Deletes the layout with everything in it.
    void DestroyPage()
    {
        if (owned)
            owned->RemoveListener(&listener);
        owned.reset();
        layout = nullptr;
        region = nullptr;
        info = nullptr;
    }

    RecordingListener listener;
    std::unique_ptr<InspectableLayout> owned = std::make_unique<InspectableLayout>();
    InspectableLayout* layout = owned.get();
    CLayoutRegion* region = nullptr;
    CTextRegionInfo* info = nullptr;
};

} // namespace Ostrel::TextLevelTest
