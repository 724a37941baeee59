/*
 * Runs an update check when the dialog is first shown and reports on it in a read-only text field.
 * The dialog hands itself to the engine as receiver; OnMessage() appends text to a running log,
 * and OnFinished() ends the progress display and adds the closing verdict. The verdict rests on
 * the configured host, the engine's failure state and the newest build number read from the
 * settings, and the download link appears only for a newer build.
 */
#include "app/ManualUpdateDialog.h"

#include "document/EditorHost.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Ostrel {

CManualUpdateDialog::CManualUpdateDialog(CEditorHost* settings, const CUpdateAddresses& addresses,
                                         bool developerMode, QWidget* parent)
    : QDialog(parent),
      m_Settings(settings),
      m_Addresses(addresses),
      m_Engine(settings, addresses, developerMode)
{
    setObjectName(QStringLiteral("dialog_565"));
    setWindowTitle(QStringLiteral("Quillora Update"));
    resize(420, 300);
    auto* layout = new QVBoxLayout(this);
    m_Text = new QPlainTextEdit(this);
    m_Text->setObjectName(QStringLiteral("edit_1028"));
    m_Text->setReadOnly(true);
    layout->addWidget(m_Text);
    m_Progress = new QProgressBar(this);
    m_Progress->setObjectName(QStringLiteral("progress_1034"));
    // An empty range makes Qt show a busy indicator, as no amount of progress is known.
    m_Progress->setRange(0, 0);
    layout->addWidget(m_Progress);
    m_Link = new QLabel(QStringLiteral("<a href=\"#\">Go to download page</a>"), this);
    m_Link->setObjectName(QStringLiteral("link_1049"));
    m_Link->hide();
    // The "#" in the label only makes it clickable; the address comes from m_Addresses, and a
    // click does nothing when that is empty.
    connect(m_Link, &QLabel::linkActivated, this, [this] {
        if (!m_Addresses.downloadPage.isEmpty())
            QDesktopServices::openUrl(QUrl(m_Addresses.downloadPage));
    });
    layout->addWidget(m_Link);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("button_1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void CManualUpdateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_Started) {
        // Set before the start, so hiding and showing the dialog again, or a show event during
        // Start(), begins no second check.
        m_Started = true;
        m_Engine.Start(true, this);
    }
}

void CManualUpdateDialog::OnMessage(const CUniString& text)
{
    // The log keeps its CR LF pairs and the field is refilled from all of it each time, so a pair
    // split between two messages is still converted.
    m_Log += text;
    // The text field shows bare line feeds.
    m_Text->setPlainText(QString(m_Log).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CManualUpdateDialog::OnFinished()
{
    // A range with a length ends the busy state before the bar is hidden.
    m_Progress->setRange(0, 1);
    m_Progress->hide();
    const std::optional<int> newest =
        m_Settings ? m_Settings->GetIntGuiParam(CUpdateEngine::PARAM_NEWEST_BUILD) : std::nullopt;
    // The order matters: without a host or after a failed check, the stored build number is not
    // consulted, so an older value cannot announce a version.
    if (m_Addresses.host.isEmpty()) {
        OnMessage(CUniString("\r\nNo update server is configured: the update check needs a host "
                             "in the [update] section of quillora.ini.\r\n"));
    } else if (m_Engine.HasLastCheckFailed()) {
        QString text = QStringLiteral("\r\nPlease try again later\r\n\r\n");
        if (!m_Addresses.makerSite.isEmpty())
            text += QStringLiteral("General information: %1\r\n").arg(m_Addresses.makerSite);
        OnMessage(CUniString(text));
    } else if (newest && *newest > CUpdateEngine::OWN_BUILD) {
        // Reached only for a number strictly above OWN_BUILD: if that were 100, then 101 would
        // show the link, while 100 would go to the last branch.
        m_Link->show();
        OnMessage(CUniString("\r\nNew version available for download\r\n"));
    } else {
        OnMessage(CUniString("\r\nYou have the latest version.\r\n"));
    }
}

} // namespace Ostrel
