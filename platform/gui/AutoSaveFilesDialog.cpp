/*
 * Builds the whole dialog in its constructor: a warning icon beside two texts, and below them a
 * button that opens the backup folder and one that closes. Both buttons end in accept(), so the
 * dialog's result does not tell which was clicked. The folder path is kept as a member because the
 * click comes after the constructor has returned.
 */
#include "platform/gui/AutoSaveFilesDialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace Ostrel {

CAutoSaveFilesDialog::CAutoSaveFilesDialog(const QString& backupFolder, QWidget* parent)
    : QDialog(parent), m_BackupFolder(backupFolder)
{
    setObjectName(QStringLiteral("AutoSaveFilesDialog"));
    setWindowTitle(tr("Restore Documents"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    auto* notice =
        new QLabel(QStringLiteral("Quillora seems to have ended in an unusual manner.\n\nEach "
                                  "document is saved automatically every few "
                                  "minutes to a temporary file.\n\nClick 'Open Folder' to see a "
                                  "list of all auto-save files."),
                   this);
    auto* actions =
        new QLabel(QStringLiteral("Possible actions:\n - Recover a document by dragging the "
                                  "corresponding file into Quillora.\n - Discard "
                                  "a temporary file by deleting it."),
                   this);
    auto* open = new QPushButton(tr("Open Folder"), this);
    open->setObjectName(QStringLiteral("button_1014"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("button_1"));
    // Enter closes the dialog unless the focus is on the other button.
    close->setDefault(true);
    connect(open, &QPushButton::clicked, this, [this] {
        // fromLocalFile escapes characters such as '#' and '%', which a path parsed as a URL would
        // lose or misread.
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_BackupFolder));
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The inner layouts are made without a parent; addLayout hands each to the layout around it,
    // and the outermost belongs to the dialog.
    auto* texts = new QVBoxLayout;
    texts->addWidget(notice);
    texts->addWidget(actions);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

} // namespace Ostrel
