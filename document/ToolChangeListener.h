#pragma once
// CToolChangeListener: told by a view after its tool mode changed (the document creates the
// new tool's algorithm). GUI thread.

namespace Ostrel {

class CToolChangeListener
{
public:
    virtual ~CToolChangeListener() = default;
    virtual void ToolChanged(int oldMode, int newMode) = 0;
};

} // namespace Ostrel
