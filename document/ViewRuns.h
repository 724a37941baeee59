#pragma once
// What the document's algorithm runs and the merge dialogs ask of the view beyond its feedback:
// the tool modes to return to, the picked connected components that image tools read
// and replace, the edit tool's held points, the region-id labels, the current layer and the
// glyph question after a merge.
// GUI thread only.

#include "document/GlyphProperties.h"

#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CLayer;

class CViewRuns
{
public:
    virtual ~CViewRuns() = default;
    virtual int GetToolMode() const = 0;
    // The tool the view returns to after a tool's work: the select tool or the hand tool.
    virtual int GetDefaultToolMode() const = 0;
    // The components picked with the component selection tool; they belong to the document's
    // component collection.
    virtual std::vector<CConnectedComponent*>& GetSelectedComponents() = 0;
    // Outlines were rewritten (an undo or redo, a conversion, a run's result): the edit tool's
    // held points name points by their place in an outline and would now name others.
    virtual void ForgetEditPoints() = 0;
    // Whether a drawing tool holds points of an outline that is not finished.
    virtual bool HasOutlineBeingDrawn() const = 0;
    // The parameter bar was hidden by the user: a tool that needs it ends.
    virtual void OnParameterBarHidden() = 0;
    // Every region's identifier drawn at its centre (while the merge dialog is open).
    virtual void SetShowRegionIds(bool show) = 0;
    // The layer that receives new layout regions; null for none.
    virtual CLayer* GetCurrentLayer() const = 0;
    // Asks the user, in the modal glyph dialog, for a merged glyph's flags and text. True with
    // the confirmed answers in properties; false, properties untouched, when the dialog was
    // closed.
    virtual bool AskGlyphProperties(CGlyphProperties& properties) = 0;
};

} // namespace Ostrel
