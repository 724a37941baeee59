#pragma once
// What the document's algorithm runs ask of the view beyond its feedback: repainting, the tool
// modes to return to, and the picked connected components that image tools read and replace.
// GUI thread only.

#include <vector>

namespace Ostrel {

class CConnectedComponent;

class CViewRuns
{
public:
    virtual ~CViewRuns() = default;
    // Repaints the view without erasing.
    virtual void Invalidate() = 0;
    virtual int GetToolMode() const = 0;
    // The tool the view returns to after a tool's work: the select tool or the hand tool.
    virtual int GetDefaultToolMode() const = 0;
    // The components picked with the component selection tool; they belong to the document's
    // component collection.
    virtual std::vector<CConnectedComponent*>& GetSelectedComponents() = 0;
    // The parameter bar was hidden by the user: a tool that needs it ends.
    virtual void OnParameterBarHidden() = 0;
};

} // namespace Ostrel
