#pragma once
// CQuilloraView: the document view as the shell sees it, one interface per area of the view.
// The widget that implements it is the child frame's one view.

#include "document/ViewCommands.h"
#include "document/ViewFeedback.h"
#include "document/ViewImageTools.h"
#include "document/ViewModes.h"
#include "document/ViewReadiness.h"
#include "document/ViewRuns.h"
#include "document/ViewSelection.h"
#include "document/ViewZoom.h"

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
