#pragma once
// The view's one-time ready step after its document has loaded. GUI thread only.

namespace Ostrel {

class CViewReadiness
{
public:
    virtual ~CViewReadiness() = default;
    // Initial zoom, listener registration, the first component analysis; refreshes the tool
    // windows when the document was marked for it.
    virtual void OnViewReady() = 0;
    virtual bool IsReady() const = 0;
};

} // namespace Ostrel
