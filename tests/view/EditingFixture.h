#pragma once
// Test support for the view's edit commands and tools: a main frame for the questions, a new
// document with its layout, and a recording view whose selection, level and tool the test sets.

#include "app/MainWindowFixture.h"

#include "document/QuilloraDoc.h"
#include "layout/DocumentLayout.h"
#include "layout/PageBuilderSupport.h"

#include "foundation/Algorithm.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// An algorithm that runs until the test releases it.
class WaitingAlgorithm : public Ostrel::CAlgorithm
{
public:
    explicit WaitingAlgorithm(std::shared_ptr<std::atomic<bool>> released)
        : m_Released(std::move(released))
    {
    }

protected:
    void DoRun() override
    {
        while (!*m_Released)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SetSuccess(true);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_Released;
};

class EditingView : public StandInView
{
public:
    using StandInView::StandInView;

    std::unique_ptr<std::vector<Ostrel::CRegion*>> GetSelectedRegions() override
    {
        return std::make_unique<std::vector<Ostrel::CRegion*>>(selected);
    }
    void SelectAll(bool select) override
    {
        if (!select)
            selected.clear();
    }
    void SetObjectSelected(Ostrel::CRegion* object, bool select) override
    {
        if (select)
            selected.push_back(object);
    }
    void ShowMessage(const Ostrel::CUniString& text, Ostrel::CMessageSeconds duration,
                     Ostrel::MessageAlarm) override
    {
        messages.emplace_back(text, duration.seconds);
    }
    void SetToolMode(int mode, bool) override { toolMode = mode; }
    int GetToolMode() const override { return toolMode; }

    std::vector<Ostrel::CRegion*> selected;
    std::vector<std::pair<QString, int>> messages;
    int toolMode = 0;
};

class EditingFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        m_Document.OnNewDocument();
        m_Layout = m_Document.GetDocumentLayout();
        m_Document.SetView(&m_View);
    }
    // The frame goes with the fixture, after the document it hosts.
    void TearDown() override
    {
        m_Document.SetView(nullptr);
        EXPECT_TRUE(m_Prompts.AllAnswered());
    }

    void SetLevel(const Ostrel::CDisplayMode& mode) { m_View.m_Mode = &mode; }
    bool WaitIdle()
    {
        return QTest::qWaitFor([this] { return !m_Document.IsAlgorithmRunning(); }, 10000);
    }

    EditingView m_View;
    // The frame comes first: it is the document's host.
    bool m_Started = (Start(), true);
    Ostrel::CQuilloraDoc m_Document{m_Frame.get()};
    Ostrel::CDocumentLayout* m_Layout = nullptr;
};
