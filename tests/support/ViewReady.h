#pragma once
// Test support: waiting for a document view to be ready.

#include "document/QuilloraDoc.h"
#include "view/DocumentView.h"

#include <QPointer>
#include <QTest>

namespace TestSupport {

// Waits until the view ran its ready step and the component analysis it started has been taken
// over (until then the level commands are off); false when it did not or the view went.
inline bool WaitReady(Ostrel::CDocumentView* view)
{
    QPointer<Ostrel::CDocumentView> watched(view);
    return view
           && QTest::qWaitFor(
               [watched] {
                   return !watched
                          || (watched->IsReady() && !watched->GetDocument()->IsAlgorithmRunning());
               },
               10000)
           && watched;
}

} // namespace TestSupport
