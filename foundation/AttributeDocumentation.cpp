/*
 * Keeps one process-wide map and its lock as function-local statics, created on first use, so they
 * exist however early another static initialiser calls in.
 */
#include "foundation/AttributeDocumentation.h"

namespace Ostrel {

std::map<CUniString, CUniString>* CAttributeDocumentation::GetMap()
{
    static std::map<CUniString, CUniString> map;
    return &map;
}

CCriticalSection& CAttributeDocumentation::GetLock()
{
    static CCriticalSection lock;
    return lock;
}

void CAttributeDocumentation::Set(std::map<CUniString, CUniString> entries)
{
    CSingleLock lock(GetLock());
    // Swapping avoids copying the entries.
    GetMap()->swap(entries);
}

void CAttributeDocumentation::Clear()
{
    CSingleLock lock(GetLock());
    GetMap()->clear();
}

} // namespace Ostrel
