#pragma once
// CBackupEngineDocumentListener: tells the backup engine when a registered document's layout is
// destroyed, so that its backup file goes with it.

#include "layout/DocumentChangeListener.h"

namespace Ostrel {

class CBackupEngine;

class CBackupEngineDocumentListener : public CDocumentChangeListener
{
public:
    // engine: borrowed, owns this listener.
    explicit CBackupEngineDocumentListener(CBackupEngine* engine) : m_Engine(engine) {}

    void DocumentRegionRemoved(CRegion*) override {}
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;

private:
    CBackupEngine* m_Engine;
};

} // namespace Ostrel
