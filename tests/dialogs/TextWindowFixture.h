/*
 * SetUp writes the page XML to a temporary folder, has a document load it and moves that document
 * into a view, which owns it from then on. Document(), Layout() and Object() all reach the page
 * through that view, so they work only between SetUp and TearDown. The text window is built at the
 * first call of Window() and shares the fixture's host with the document. A test can therefore
 * prepare host values or a selection before the window exists.
 */
#pragma once
// Test support for the text window: a page loaded from a small PAGE file into a real view,
// without the main frame, a recording object-dialog host and the keyboard layout store of the
// program folder.

#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/TextContentWindow.h"
#include "document/QuilloraDoc.h"
#include "layout/DocumentLayout.h"
#include "support/PageFiles.h"
#include "support/RecordingDialogHost.h"
#include "support/StandInHost.h"
#include "support/StandInImageSelection.h"
#include "support/TempFolder.h"
#include "view/DocumentView.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class TextHost : public TestSupport::StandInHost
{
public:
    std::unique_ptr<Ostrel::CImageSelection> CreateImageSelection() const override
    {
        return std::make_unique<TestSupport::NoImageSelection>();
    }
    // Lists the id of each store in call order, repeats included, then lets the base class handle
    // the value as usual.
    void SetIntGuiParam(int id, int value) override
    {
        storedInts.push_back(id);
        StandInHost::SetIntGuiParam(id, value);
    }
    std::vector<int> storedInts;
};

class TextWindowFixture : public ::testing::Test
{
protected:
    // r1: a text region with line l1 ("ab\r\ncd") holding words w1 ("ab", glyphs g1 "a", g2 "b")
    // and w2 (no text); i1: an image region; r2: a text region without text.
    static QString PageXml()
    {
        const auto box = TestSupport::PageFiles::Box;
        const auto text = TestSupport::PageFiles::TextEquiv;
        // The line's carriage return is written as &#13; because an XML parser turns a literal CR
        // LF into a lone LF. The line's text is also its own, not the sum of its words: l1 has two
        // rows while w1 holds just "ab" and w2 nothing.
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\" "
                   "pcGtsId=\"p\"><Metadata><Creator>test</Creator>"
                   "<Created>2020-01-01T00:00:00</Created>"
                   "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>"
                   "<Page imageFilename=\"\" imageWidth=\"400\" imageHeight=\"300\">")
               + QStringLiteral("<TextRegion id=\"r1\">") + box(10, 10, 190, 100)
               + QStringLiteral("<TextLine id=\"l1\">") + box(20, 20, 180, 50)
               + QStringLiteral("<Word id=\"w1\">") + box(20, 20, 80, 50)
               + QStringLiteral("<Glyph id=\"g1\">") + box(20, 20, 40, 50) + text("a")
               + QStringLiteral("</Glyph><Glyph id=\"g2\">") + box(50, 20, 70, 50) + text("b")
               + QStringLiteral("</Glyph>") + text("ab") + QStringLiteral("</Word>")
               + QStringLiteral("<Word id=\"w2\">") + box(100, 20, 160, 50)
               + QStringLiteral("</Word>") + text("ab&#13;\ncd")
               + QStringLiteral("</TextLine></TextRegion>")
               + QStringLiteral("<ImageRegion id=\"i1\">") + box(200, 10, 390, 100)
               + QStringLiteral("</ImageRegion><TextRegion id=\"r2\">") + box(10, 150, 190, 250)
               + QStringLiteral("</TextRegion></Page></PcGts>\n");
    }

    void SetUp() override
    {
        Ostrel::CKeyboardLayoutStore::SetFolders(Ostrel::CUniString(OSTREL_PROGRAM_DIR "/"),
                                                 Ostrel::CUniString(m_Folder.QPath("")));
        // The file is closed before loading so that its buffered bytes are on disk, and the path
        // must be set before LoadXml().
        const QString path = m_Folder.QPath("page.xml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PageXml().toUtf8());
        file.close();
        auto document = std::make_unique<Ostrel::CQuilloraDoc>(&m_Host);
        document->SetPathToLoad(Ostrel::CUniString(path));
        document->SetTitle(Ostrel::CUniString("page.xml"));
        ASSERT_TRUE(document->LoadXml());
        ASSERT_TRUE(document->IsLoaded());
        m_View = std::make_unique<Ostrel::CDocumentView>(std::move(document));
        m_View->resize(500, 400);
        m_View->OnViewReady();
        ASSERT_TRUE(m_View->IsReady());
    }

    // Runs even when an assertion in SetUp failed, in which case m_View may still be null;
    // resetting it is then harmless.
    void TearDown() override
    {
        // The window goes before the view and its document. The static layout defaults and the
        // keyboard store outlive a fixture, so they are cleared for the next test. Prompts are
        // checked last, which also covers those raised during destruction.
        m_Window.reset();
        m_View.reset();
        Ostrel::CDocumentLayout::SetDefaultValues(nullptr);
        Ostrel::CKeyboardLayoutStore::DeleteInstance();
        EXPECT_TRUE(m_Host.Prompts().AllAnswered());
    }

    Ostrel::CTextContentWindow& Window()
    {
        // Later calls return the same window until m_Window is reset.
        if (!m_Window)
            m_Window = std::make_unique<Ostrel::CTextContentWindow>(m_Host, m_DialogHost, nullptr);
        return *m_Window;
    }
    Ostrel::CQuilloraDoc* Document() const { return m_View->GetDocument(); }
    Ostrel::CDocumentLayout* Layout() const { return Document()->GetDocumentLayout(); }
    Ostrel::CRegion* Object(int level, const char* id) const
    {
        return Layout()->FindRegion(level, Ostrel::CUniString(id));
    }
    // Selects exactly the objects of the level (the window follows by its listener once bound).
    void Select(const Ostrel::CDisplayMode& mode, std::initializer_list<const char*> ids)
    {
        // Modes are compared by address, so pass the shared objects such as CDisplayMode::REGIONS,
        // not a copy.
        if (&m_View->GetDisplayMode() != &mode)
            m_View->SetDisplayMode(mode);
        // Clearing first makes the selection exact: an empty list leaves nothing selected. Ids are
        // looked up on the mode's own level, so "w1" needs the word mode.
        m_View->SelectAll(false);
        for (const char* id : ids)
            m_View->SetObjectSelected(Object(mode.GetObjectType(), id), true);
    }

    // Members are destroyed in reverse order, so the hosts must stay declared above the view and
    // window that refer to them.
    TestSupport::TempFolder m_Folder;
    TextHost m_Host;
    TestSupport::RecordingDialogHost m_DialogHost;
    std::unique_ptr<Ostrel::CDocumentView> m_View;
    std::unique_ptr<Ostrel::CTextContentWindow> m_Window;
};
