#pragma once
// CQuilloraView: the document view as the shell sees it, one interface per area of the view.
// The widget that implements it is the child frame's one view.

#include "view/ViewCommands.h"
#include "view/ViewFeedback.h"
#include "view/ViewImageTools.h"
#include "view/ViewModes.h"
#include "view/ViewReadiness.h"
#include "view/ViewRuns.h"
#include "view/ViewSelection.h"
#include "view/ViewZoom.h"

namespace Ostrel {

class CQuilloraView : public CViewReadiness,
                      public CViewZoom,
                      public CViewModes,
                      public CViewCommands,
                      public CViewSelection,
                      public CViewFeedback,
                      public CViewImageTools,
                      public CViewRuns
{
};

} // namespace Ostrel
