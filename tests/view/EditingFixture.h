#pragma once
// Test support for the view's edit commands and tools: a stand-in host with the shipped settings
// and a program folder of its own, a new document with its layout, and a recording view whose
// selection, level and tool the test sets.

#include "document/QuilloraDoc.h"
#include "document/StandInView.h"
#include "layout/DocumentLayout.h"
#include "layout/PageBuilderSupport.h"

#include "support/ProgramFolder.h"
#include "support/StandInHost.h"
#include "support/WaitingAlgorithm.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using TestSupport::WaitingAlgorithm;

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

class EditingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Document.OnNewDocument();
        m_Layout = m_Document.GetDocumentLayout();
        m_Document.SetView(&m_View);
    }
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
    ProgramFolder m_Folder;
    // The host comes first, with its settings: the document reads them when it is made.
    TestSupport::StandInHost m_Host;
    bool m_Started =
        (m_Host.UseShippedSettings(), m_Host.SetProgramFolder(m_Folder.Program()), true);
    TestSupport::ScriptedPromptService& m_Prompts = m_Host.Prompts();
    Ostrel::CQuilloraDoc m_Document{&m_Host};
    Ostrel::CDocumentLayout* m_Layout = nullptr;
};
