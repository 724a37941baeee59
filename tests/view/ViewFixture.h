#pragma once
// Test support for the document view: opens a page of a given size (a black-and-white image and
// a PAGE file with the given regions) in a view window of its own on a stand-in host, gives the
// view a client area of an exact size, and runs the commands the view triggers (its keys) as the
// program does.

#include "document/QuilloraDoc.h"
#include "support/PageFiles.h"
#include "support/StandInHost.h"
#include "support/ViewReady.h"
#include "view/DocumentView.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using TestSupport::WaitReady;

class ViewFixture : public ::testing::Test, protected TestSupport::PageFiles
{
protected:
    // The host of the fixture's view: a command the view triggers runs on it.
    class ViewHost : public TestSupport::StandInHost
    {
    public:
        void TriggerCommand(int id) override
        {
            StandInHost::TriggerCommand(id);
            if (m_View)
                RunCommand(*m_View, id);
        }
        Ostrel::CDocumentView* m_View = nullptr;
    };

    void SetUp() override { m_Host.UseShippedSettings(); }

    void TearDown() override
    {
        m_Host.m_View = nullptr;
        // The view takes its document, and waits for its loading thread and its runs.
        m_View.reset();
        EXPECT_TRUE(m_Prompts.AllAnswered());
    }

    // The ready view of a page, its first component analysis ended; null on failure.
    Ostrel::CDocumentView* OpenPage(const QString& name, int width, int height,
                                    const QString& body = QString(),
                                    const std::vector<QRect>& ink = {})
    {
        WriteBiLevelImage(name + QStringLiteral(".tif"), width, height, ink);
        const QString page = WritePage(name + QStringLiteral(".xml"), name + QStringLiteral(".tif"),
                                       width, height, body);
        Ostrel::CDocumentView* view = OpenLayout(page);
        // Until the analysis is taken over the view paints the layout as it was at its start.
        return WaitReady(view) && WaitForRun(view) ? view : nullptr;
    }

    // Shows a view and starts loading the PAGE file (with the given images, or its own) into its
    // document; it replaces the fixture's view.
    Ostrel::CDocumentView* OpenLayout(const QString& page, const QString& colour = QString(),
                                      const QString& bilevel = QString())
    {
        m_Host.m_View = nullptr;
        m_View.reset();
        auto document = std::make_unique<Ostrel::CQuilloraDoc>(&m_Host);
        Ostrel::CQuilloraDoc* loading = document.get();
        loading->SetTitle(Ostrel::CUniString(page.mid(page.lastIndexOf(QLatin1Char('/')) + 1)));
        m_View = std::make_unique<Ostrel::CDocumentView>(std::move(document), m_ViewDialogs);
        m_Host.m_View = m_View.get();
        m_View->resize(640, 480);
        m_View->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_View.get()));
        loading->SetPathToLoad(Ostrel::CUniString(page));
        loading->SetColourImagePath(Ostrel::CUniString(colour));
        loading->SetBiLevelImagePath(Ostrel::CUniString(bilevel));
        loading->StartXmlLoadThread();
        return m_View.get();
    }

    static bool WaitForRun(Ostrel::CDocumentView* view)
    {
        Ostrel::CQuilloraDoc* document = view->GetDocument();
        return QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000);
    }

    // What the program does with a command a view triggers: a zoom step about the centre, or an
    // algorithm or view command while it is enabled.
    static void RunCommand(Ostrel::CDocumentView& view, int id)
    {
        if (id == ZOOM_IN || id == ZOOM_OUT) {
            if (id == ZOOM_IN ? !view.CanZoomIn() : !view.CanZoomOut())
                return;
            view.SetZoomAnchorToCentre();
            if (id == ZOOM_IN)
                view.ZoomIn();
            else
                view.ZoomOut();
        } else if (IsEnabled(view, id)) {
            if (Ostrel::CDocumentView::IsAlgorithmCommand(id))
                view.OnAlgorithmCommand(id);
            else
                view.RunViewCommand(id);
        }
    }
    // Whether the program enables the view's algorithm or view command.
    static bool IsEnabled(const Ostrel::CDocumentView& view, int id)
    {
        if (Ostrel::CDocumentView::IsAlgorithmCommand(id))
            return view.IsAlgorithmCommandEnabled(id);
        return Ostrel::CDocumentView::IsViewCommand(id) && view.IsViewCommandEnabled(id);
    }
    // The command as the user gives it from the ribbon.
    void Trigger(int id) { m_Host.TriggerCommand(id); }

    // Scroll bars always shown, so that the client size stays what is asked; the margins follow
    // the window, as the document window tells its view.
    static void SetClientSize(Ostrel::CDocumentView* view, int width, int height)
    {
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        for (int i = 0; i < 3 && view->viewport()->size() != QSize(width, height); ++i) {
            const QSize now = view->viewport()->size();
            view->resize(view->width() + width - now.width(),
                         view->height() + height - now.height());
            QCoreApplication::processEvents();
        }
        view->SetMargins(view->width(), view->height());
        ASSERT_EQ(view->viewport()->size(), QSize(width, height));
    }

    // The client point of a page point, rounded up so that it maps back to the same point.
    static QPoint At(Ostrel::CDocumentView* view, int x, int y)
    {
        const QPoint scroll = view->GetScrollPosition();
        const auto client = [&](int v, int margin, int s) {
            return (v * view->GetZoom() + 99) / 100 + margin - s;
        };
        return {client(x, view->GetMarginX(), scroll.x()),
                client(y, view->GetMarginY(), scroll.y())};
    }

    QImage Grab(Ostrel::CDocumentView* view) const { return view->viewport()->grab().toImage(); }

    static constexpr int ZOOM_IN = 32779;
    static constexpr int ZOOM_OUT = 32815;

    ViewHost m_Host;
    TestSupport::ScriptedPromptService& m_Prompts = m_Host.Prompts();
    // The dialogs the views open; none unless a test gives them.
    Ostrel::CViewDialogs* m_ViewDialogs = nullptr;
    std::unique_ptr<Ostrel::CDocumentView> m_View;
};
