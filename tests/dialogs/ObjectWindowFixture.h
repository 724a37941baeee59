#pragma once
// Test support for the tool windows that follow a document: a loaded document (an empty page of
// 1000 x 1000 pixels without images) shown by a real, ready document view, and a host that hands
// the reading-order and regions windows' refreshes to the windows under test, as the main frame
// does.

#include "dialogs/objects/ReadingOrderDialog.h"
#include "dialogs/objects/RegionsDialog.h"
#include "document/ImageSelection.h"
#include "document/QuilloraDoc.h"
#include "layout/DocumentLayout.h"
#include "support/StandInHost.h"
#include "support/StandInImageSelection.h"
#include "support/TreeCaptions.h"
#include "view/DocumentView.h"

#include "layout/PageBuilderSupport.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures of caption lists.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class WindowHost : public TestSupport::StandInHost
{
public:
    std::unique_ptr<Ostrel::CImageSelection> CreateImageSelection() const override
    {
        return std::make_unique<TestSupport::NoImageSelection>();
    }
    void UpdateReadingOrderDialog(bool rebuild) override
    {
        if (!readingOrder)
            return;
        if (rebuild)
            readingOrder->MarkForRebuild();
        if (readingOrder->GetWindow()->isVisible())
            readingOrder->Init(document, readingOrder->IsReadingOrderTabShown());
    }
    void RefillRegionsDialog(Ostrel::CQuilloraDoc* refilled) override
    {
        if (!regions)
            return;
        regions->MarkForRebuild();
        if (regions->GetWindow()->isVisible())
            regions->Init(refilled);
    }

    Ostrel::CReadingOrderDialog* readingOrder = nullptr;
    Ostrel::CRegionsDialog* regions = nullptr;
    Ostrel::CQuilloraDoc* document = nullptr;
};

class ObjectWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto document = std::make_unique<Ostrel::CQuilloraDoc>(&m_Host);
        document->OnNewDocument();
        document->GetDocumentLayout()->SetWidth(1000);
        document->GetDocumentLayout()->SetHeight(1000);
        document->SetTitle(Ostrel::CUniString("page.xml"));
        document->SetPathToLoad(Ostrel::CUniString("page.tif"));
        document->StartImageLoadThread();
        Ostrel::CQuilloraDoc* loading = document.get();
        ASSERT_TRUE(QTest::qWaitFor([loading] { return loading->IsLoaded(); }, 5000));
        m_Document = loading;
        m_Host.document = loading;
        m_View = std::make_unique<Ostrel::CDocumentView>(std::move(document), nullptr, &m_Frame);
        m_View->resize(400, 400);
        m_View->OnViewReady();
        m_View->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    }
    void TearDown() override
    {
        EXPECT_TRUE(m_Host.Prompts().AllAnswered());
        m_Host.readingOrder = nullptr;
        m_Host.regions = nullptr;
    }

    Ostrel::CDocumentLayout* Layout() const { return m_Document->GetDocumentLayout(); }
    int Steps() const { return m_Document->GetOperationHistory()->GetSize(); }
    void Select(std::initializer_list<Ostrel::CRegion*> objects)
    {
        m_View->SelectAll(false);
        for (Ostrel::CRegion* object : objects)
            m_View->SetObjectSelected(object, true);
    }

    WindowHost m_Host;
    // The frame whose actions the windows hand keys to.
    QWidget m_Frame;
    Ostrel::CQuilloraDoc* m_Document = nullptr;
    std::unique_ptr<Ostrel::CDocumentView> m_View;
};
