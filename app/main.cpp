// The editor: starts the main frame and runs the event loop until it closes.

#include "app/InstanceHandOver.h"
#include "app/MainFrame.h"
#include "app/MainFrameWindow.h"
#include "app/QuilloraApp.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/ObjectToolWindowFactory.h"
#include "imaging/ImageThreads.h"
#include "imaging/ImageWorkerPool.h"
#include "platform/AddressSpace.h"
#include "platform/FileNameBytes.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/QtPromptService.h"
#include "platform/gui/ToolkitThreads.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    Ostrel::ShareHeapUnderAddressSpaceLimit();
    QApplication application(argc, argv);
    Ostrel::UseImageWorkerPool();
    Ostrel::FitImageThreadsToAddressSpace();
    if (Ostrel::KeepToolkitThreads() == 0) {
        // No window could draw its images; the toolkit would wait at the exit for the thread
        // that never started.
        std::fputs("quillora: there is not enough memory to start: no thread could be started "
                   "for drawing\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    QApplication::setApplicationName(QStringLiteral("Quillora"));
    QApplication::setOrganizationName(QStringLiteral("Ostrel"));

    Ostrel::CQtPromptService prompts;
    Ostrel::CMainFrame frame(prompts);
    Ostrel::CObjectToolWindowFactory toolWindows(frame);
    frame.SetToolWindowFactory(&toolWindows);
    if (Ostrel::CFontCache::IsPrivateFace(Ostrel::CUniString(Ostrel::CFontCache::UI_FACE))) {
        QFont font(QString::fromLatin1(Ostrel::CFontCache::UI_FACE));
        font.setPointSizeF(QApplication::font().pointSizeF());
        QApplication::setFont(font);
    }
    if (!frame.Create())
        return 1;
    Ostrel::CKeyboardLayoutStore::SetFolders(frame.GetProgramFolder(), frame.GetUserDataFolder());
    prompts.SetOwner(frame.GetWindow());
    // Files that other instances hand over open as dropped files once the application object
    // exists.
    Ostrel::CInstanceHandOver handOver(&frame);
    handOver.Listen();
    frame.SetInstanceHandOver(&handOver);
    // The file named by its bytes, which need not be UTF-8; the application object has taken
    // its own options out of argv.
    const QString file = argc > 1 ? Ostrel::FileNameFromBytes(argv[1]) : QString();
    if (!file.isEmpty() && handOver.CountInstances() > 1) {
        handOver.SendFileToOtherInstances(Ostrel::CUniString(file));
        return 0;
    }
    Ostrel::CQuilloraApp app(frame);
    if (frame.IsWelcomeDueAtStart())
        frame.OpenWelcomeWindow();
    frame.GetWindow()->show();
    if (!file.isEmpty()) {
        app.OpenCommandLineFile(Ostrel::CUniString(file));
    } else {
        const QString samples = frame.GetProgramFolder() + QStringLiteral("samples/");
        if (QFileInfo::exists(samples + QStringLiteral("page.xml")))
            app.OpenLayoutDocumentWithImages(
                Ostrel::CUniString(samples + QStringLiteral("page.xml")),
                Ostrel::CUniString(samples + QStringLiteral("page.png")),
                Ostrel::CUniString(samples + QStringLiteral("pageb.png")));
    }
    return QApplication::exec();
}
