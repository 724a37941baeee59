#pragma once
// CAutoSaveFilesDialog: tells, after an abnormal end, that automatic backups of documents exist,
// and opens their folder on request.

#include <QDialog>
#include <QString>

namespace Ostrel {

class CAutoSaveFilesDialog : public QDialog
{
    Q_OBJECT
public:
    CAutoSaveFilesDialog(const QString& backupFolder, QWidget* parent = nullptr);

private:
    QString m_BackupFolder;
};

} // namespace Ostrel
