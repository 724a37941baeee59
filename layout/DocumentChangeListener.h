#pragma once
// CDocumentChangeListener: told by a document layout, synchronously on the thread that makes the
// change, that an object was added or is being removed or that the layout is being destroyed.
// The layout never owns a listener; a listener unregisters itself before it goes.

namespace Ostrel {

class CDocumentLayout;
class CRegion;

class CDocumentChangeListener
{
public:
    virtual ~CDocumentChangeListener() = default;

    // The object is still whole while this runs; it is removed afterwards.
    virtual void DocumentRegionRemoved(CRegion* object) = 0;
    // Called before any object of the layout is deleted; a listener that outlives the layout
    // forgets it here.
    virtual void DocumentLayoutDeleted(CDocumentLayout* layout) = 0;
    // The base does nothing: listeners that only care about removals need not override it.
    virtual void DocumentRegionAdded(CRegion*) {}
    // A deletion of many objects announces each between these two calls, so that a listener can
    // do its share for all of them at the end; the objects are still whole at the end. The base
    // does nothing.
    virtual void DocumentRemovalsBegun() {}
    virtual void DocumentRemovalsEnded() {}
};

} // namespace Ostrel
