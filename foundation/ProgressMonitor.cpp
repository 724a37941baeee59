/*
 * Advances a progress value without passing its maximum, and restores the defaults.
 */
#include "foundation/ProgressMonitor.h"

#include <algorithm>

namespace Ostrel {

void CProgressMonitor::Step()
{
    // Added as long long because the int sum could overflow; 95 plus 10 with maximum 100 stores
    // 100.
    const long long next = static_cast<long long>(m_Progress.load()) + m_Step.load();
    m_Progress.store(static_cast<int>(std::min<long long>(next, m_Max.load())));
}

void CProgressMonitor::InitDefault()
{
    m_Progress.store(0);
    m_Min.store(0);
    m_Max.store(100);
    m_Step.store(1);
}

} // namespace Ostrel
