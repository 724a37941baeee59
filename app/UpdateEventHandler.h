#pragma once
// CUpdateEventHandler: told the progress of an update check. Called on the GUI thread.

#include "foundation/UniString.h"

namespace Ostrel {

class CUpdateEventHandler
{
public:
    virtual ~CUpdateEventHandler() = default;
    // One line of progress text, with its line break.
    virtual void OnMessage(const CUniString& text) = 0;
    // The check has ended.
    virtual void OnFinished() = 0;
};

} // namespace Ostrel
