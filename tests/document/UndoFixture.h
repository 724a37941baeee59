/*
 * Gives an undo test a document wired to a view that remembers messages and selection. SetUp
 * creates the document, attaches the view and gives it the layout, which the view needs to turn
 * selected identifiers back into objects. Tests then build objects with the helpers, run steps
 * through History(), and compare outlines as text or read what the view recorded.
 */
#pragma once
// Test support for undo steps: a document with an empty layout, shown by a recording view that
// keeps its selection by identifier, and small builders of objects.

#include "document/QuilloraDoc.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include "StandInView.h"

#include <gtest/gtest.h>

#include <set>

class RecordingView : public StandInView
{
public:
    struct Message
    {
        QString text;
        int seconds;
        Ostrel::MessageAlarm alarm;
    };
    std::vector<Message> messages;
    // Identifiers, not pointers, so an entry stays usable when an undo replaces the object by a
    // new one with the same identifier.
    std::set<Ostrel::CUniString> selected;
    Ostrel::CDocumentLayout* layout = nullptr;
    int currentLayerResets = 0;

    void ShowMessage(const Ostrel::CUniString& text, Ostrel::CMessageSeconds duration,
                     Ostrel::MessageAlarm alarm) override
    {
        messages.push_back({text, duration.seconds, alarm});
    }
    void SetObjectSelected(Ostrel::CRegion* object, bool select) override
    {
        if (select)
            selected.insert(object->GetId());
        else
            selected.erase(object->GetId());
    }
    std::unique_ptr<std::vector<Ostrel::CRegion*>> GetSelectedRegions() override
    {
        auto regions = std::make_unique<std::vector<Ostrel::CRegion*>>();
        // Looks only at the current display level. Identifiers not found there are left out of the
        // result but stay selected, and the order is that of the set, not of selection.
        for (const Ostrel::CUniString& id : selected)
            if (Ostrel::CRegion* object = layout->FindRegion(GetDisplayMode().GetObjectType(), id))
                regions->push_back(object);
        return regions;
    }
    void SetCurrentLayer(Ostrel::CLayer* layer) override
    {
        if (!layer)
            ++currentLayerResets;
        // A call with a layer clears the selection too; only null counts as a reset.
        selected.clear();
    }
};

class UndoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Document.OnNewDocument();
        m_Document.SetTitle(Ostrel::CUniString("page.xml"));
        m_Document.SetView(&m_View);
        m_View.layout = Layout();
        // Goes through the recording setter, so displayModesSet already has one entry when a test
        // starts.
        m_View.SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    }
    // Detached first, so the document has no view set when it is destroyed.
    void TearDown() override { m_Document.SetView(nullptr); }

    Ostrel::CDocumentLayout* Layout() { return m_Document.GetDocumentLayout(); }
    Ostrel::COperationHistory* History() { return m_Document.GetOperationHistory(); }

    static void SetBox(Ostrel::CRegion* object, int x1, int y1, int x2, int y2)
    {
        auto* outline = new Ostrel::CRegionPointList();
        outline->AddPoint(x1, y1);
        outline->AddPoint(x2, y1);
        outline->AddPoint(x2, y2);
        outline->AddPoint(x1, y2);
        object->SetCoords(outline);
    }
    // A text region with lineCount lines, each with a box.
    Ostrel::CLayoutRegion* AddTextRegion(int x, int lineCount)
    {
        Layout()->AddRegion(true);
        Ostrel::CLayoutRegion* region = Layout()->GetRegion(Layout()->GetRegionCount() - 1);
        SetBox(region, x, 0, x + 50, 100);
        auto* info = Ostrel::TextRegionInfoOf(region);
        for (int i = 0; i < lineCount; ++i)
            SetBox(info->AddTextLine(), x, i * 10, x + 50, i * 10 + 8);
        return region;
    }
    // Gives "x,y" pairs such as "0,0 50,0"; a null list and an empty one both give an empty
    // string.
    static QString Points(Ostrel::CPointList* list)
    {
        QStringList points;
        for (Ostrel::CRegionPoint* p = list ? list->GetHeadPoint() : nullptr; p;
             p = p->GetNextPoint())
            points << QStringLiteral("%1,%2").arg(p->GetX()).arg(p->GetY());
        return points.join(QLatin1Char(' '));
    }

    // Declared before the document and so destroyed after it.
    RecordingView m_View;
    Ostrel::CQuilloraDoc m_Document;
};
