/*
 * Passes a detector's progress on to its monitor, or drops it without one.
 */
#include "analysis/BorderDetector.h"

#include "foundation/ProgressMonitor.h"

namespace Ostrel {

bool CBorderDetector::IS_DEBUG = true;

void CBorderDetector::SetProgress(int progress)
{
    if (m_ProgressMonitor != nullptr)
        m_ProgressMonitor->SetProgress(progress);
}

} // namespace Ostrel
