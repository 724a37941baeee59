#pragma once
// CManualUpdateDialog: "Quillora Update", the user's own update check: its own engine asks once
// and the dialog shows each step, then whether a newer build can be downloaded. GUI thread only.

#include "app/UpdateEngine.h"
#include "app/UpdateEventHandler.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace Ostrel {

class CManualUpdateDialog : public QDialog, public CUpdateEventHandler
{
    Q_OBJECT
public:
    // settings borrowed, outlives the dialog. The check starts when the dialog shows.
    CManualUpdateDialog(CEditorHost* settings, const CUpdateAddresses& addresses,
                        bool developerMode, QWidget* parent);

    CUpdateEngine& GetEngine() { return m_Engine; }
    QString GetLog() const { return m_Log; }

    void OnMessage(const CUniString& text) override;
    void OnFinished() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CEditorHost* m_Settings;
    CUpdateAddresses m_Addresses;
    QPlainTextEdit* m_Text;
    QLabel* m_Link;
    CUpdateEngine m_Engine;
    QProgressBar* m_Progress;
    QString m_Log;
    bool m_Started = false;
};

} // namespace Ostrel
