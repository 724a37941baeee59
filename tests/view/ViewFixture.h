#pragma once
// Test support for the document view: opens a page of a given size (a black-and-white image and
// a PAGE file with the given regions) and gives the view a client area of an exact size.

#include "app/DocumentFixture.h"

#include <QScrollBar>

class ViewFixture : public DocumentFixture
{
protected:
    // The ready view of a page, its first component analysis ended; null on failure.
    Ostrel::CDocumentView* OpenPage(const QString& name, int width, int height,
                                    const QString& body = QString(),
                                    const std::vector<QRect>& ink = {})
    {
        WriteBiLevelImage(name + QStringLiteral(".tif"), width, height, ink);
        const QString page = WritePage(name + QStringLiteral(".xml"), name + QStringLiteral(".tif"),
                                       width, height, body);
        m_Prompts.ExpectChoice(0); // continue without a colour image
        if (!m_App->OpenLayoutDocument(Ostrel::CUniString(page)))
            return nullptr;
        Ostrel::CDocumentView* view = ActiveView();
        // Until the analysis is taken over the view paints the layout as it was at its start.
        return WaitReady(view) && WaitForRun(view) ? view : nullptr;
    }

    static bool WaitForRun(Ostrel::CDocumentView* view)
    {
        Ostrel::CQuilloraDoc* document = view->GetDocument();
        return QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000);
    }

    // Scroll bars always shown, so that the client size stays what is asked.
    void SetClientSize(Ostrel::CDocumentView* view, int width, int height)
    {
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QWidget* child = ActiveChild();
        for (int i = 0; i < 3 && view->viewport()->size() != QSize(width, height); ++i) {
            const QSize now = view->viewport()->size();
            child->resize(child->width() + width - now.width(),
                          child->height() + height - now.height());
            QCoreApplication::processEvents();
        }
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
};
