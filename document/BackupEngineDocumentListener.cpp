/*
 * Passes a layout's destruction on to the engine, which then deletes that document's backup.
 */
#include "document/BackupEngineDocumentListener.h"

#include "document/BackupEngine.h"

namespace Ostrel {

void CBackupEngineDocumentListener::DocumentLayoutDeleted(CDocumentLayout* layout)
{
    if (m_Engine)
        m_Engine->OnLayoutDeleted(layout);
}

} // namespace Ostrel
