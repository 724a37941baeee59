/*
 * Builds the dialog wholly in its constructor; the labels and buttons are its children and are
 * deleted with it. OK ends the dialog through accept, while Credits leaves it open and shows a
 * message through the prompt service.
 */
#include "app/AboutDlg.h"

#include "platform/gui/PromptService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ostrel {

namespace {

const char* const SITE = "https://www.ostrel.org/quillora";

} // namespace

CAboutDlg::CAboutDlg(CPromptService& prompts, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(tr("About Quillora"));
    auto* name =
        new QLabel(QStringLiteral("<b>Quillora</b> — ground truth editor for scanned pages"), this);
    // QUILLORA_VERSION has to expand to a string literal, since QStringLiteral takes nothing else.
    auto* version =
        new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(QUILLORA_VERSION)), this);
    version->setObjectName(QStringLiteral("static_1013"));
    auto* link =
        new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(SITE)), this);
    link->setObjectName(QStringLiteral("link_1049"));
    // Without this a click would only emit linkActivated, which nothing here is connected to.
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    auto* credits = new QPushButton(tr("Credits"), this);
    credits->setObjectName(QStringLiteral("button_1004"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("button_1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The lambda keeps a reference to the prompt service, which must therefore outlive the dialog.
    connect(credits, &QPushButton::clicked, this, [&prompts] {
        prompts.ShowMessage(
            {QStringLiteral("Credits"),
             QStringLiteral("Quillora is made by the Ostrel team.\n\nIts interface font is "
                            "derived from DejaVu Sans."),
             PromptButtons::Ok, PromptIcon::Information});
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(credits);
    // The stretch takes the spare width, which keeps Credits at one end and OK at the other.
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(link);
    layout->addLayout(buttons);
}

} // namespace Ostrel
