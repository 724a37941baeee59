#pragma once
// CAttributeDocumentation: the documentation texts of the PAGE attributes by
// "<schema type>::<attribute>", shared by the whole process. The PAGE schema validator fills it
// from the schema it compiles; the layout model reads it for attribute descriptions.

#include "foundation/UniString.h"
#include "platform/CriticalSection.h"

#include <map>

namespace Ostrel {

class CAttributeDocumentation
{
public:
    // Read or change the map only while holding GetLock, or replace its content with Set.
    static std::map<CUniString, CUniString>* GetMap();
    static CCriticalSection& GetLock();
    // Replaces the whole map in one step under the lock, so that a reader never sees it half
    // filled.
    static void Set(std::map<CUniString, CUniString> entries);
    static void Clear();
};

} // namespace Ostrel
