#pragma once
// Test support: a main frame with its window on a program folder of its own, and document
// windows holding stand-in views.

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/MainFrameWindow.h"

#include "document/StandInView.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedPromptService.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test
{
protected:
    // Makes and shows the frame; prepare the program folder before.
    void Start()
    {
        m_Frame = std::make_unique<Ostrel::CMainFrame>(m_Prompts, m_Folder.Program());
        ASSERT_TRUE(m_Frame->Create());
        Window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        QApplication::setActiveWindow(Window());
    }

    void TearDown() override
    {
        m_Frame.reset();
        EXPECT_TRUE(m_Prompts.AllAnswered());
    }

    Ostrel::CMainFrameWindow* Window() const { return m_Frame->GetWindow(); }

    StandInView* AddDocumentWindow(const Ostrel::CDisplayMode& mode, const QString& title)
    {
        auto* view = new StandInView(mode);
        auto* child = new Ostrel::CChildFrame(*m_Frame, nullptr, view, view);
        child->setWindowTitle(title);
        m_Frame->GetMdiArea()->addSubWindow(child);
        child->resize(420, 260);
        child->show();
        m_Frame->GetMdiArea()->setActiveSubWindow(child);
        return view;
    }

    ProgramFolder m_Folder;
    TestSupport::ScriptedPromptService m_Prompts;
    std::unique_ptr<Ostrel::CMainFrame> m_Frame;
};
