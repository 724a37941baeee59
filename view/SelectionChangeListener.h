#pragma once
// CSelectionChangeListener: told after a view's selection changed. GUI thread.

namespace Ostrel {

class CSelectionHandler;

class CSelectionChangeListener
{
public:
    virtual ~CSelectionChangeListener() = default;
    virtual void SelectionChanged(CSelectionHandler* handler) = 0;
};

} // namespace Ostrel
