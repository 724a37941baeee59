#pragma once
// Told that the list of recent documents changed. Called on the GUI thread.

namespace Ostrel {

class CRecentDocumentsChangeListener
{
public:
    virtual ~CRecentDocumentsChangeListener() = default;
    virtual void RecentDocumentsChanged() = 0;
};

} // namespace Ostrel
