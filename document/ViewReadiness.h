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
    // The document has just loaded: a view still waiting for it gets ready now rather than at
    // its next poll; a view that is ready or closing ignores it.
    virtual void OnDocumentLoaded() = 0;
    virtual bool IsReady() const = 0;
};

} // namespace Ostrel
