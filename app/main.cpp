// The editor: starts the main frame and runs the event loop until it closes.

#include "app/FontCache.h"
#include "app/MainFrame.h"
#include "app/MainFrameWindow.h"
#include "platform/gui/QtPromptService.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillora"));
    QApplication::setOrganizationName(QStringLiteral("Ostrel"));

    Ostrel::CQtPromptService prompts;
    Ostrel::CMainFrame frame(prompts);
    if (Ostrel::CFontCache::IsPrivateFace(Ostrel::CUniString(Ostrel::CFontCache::UI_FACE))) {
        QFont font(QString::fromLatin1(Ostrel::CFontCache::UI_FACE));
        font.setPointSizeF(QApplication::font().pointSizeF());
        QApplication::setFont(font);
    }
    if (!frame.Create())
        return 1;
    prompts.SetOwner(frame.GetWindow());
    frame.GetWindow()->show();
    return QApplication::exec();
}
