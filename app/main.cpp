// The editor: starts the main frame and runs the event loop until it closes.

#include "app/AllocationReserve.h"
#include "app/EditorApplication.h"
#include "app/InstanceHandOver.h"
#include "app/MainFrame.h"
#include "app/MainFrameWindow.h"
#include "app/OutOfMemoryEnd.h"
#include "app/QuilloraApp.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/ObjectToolWindowFactory.h"
#include "imaging/ImageThreads.h"
#include "imaging/ImageWorkerPool.h"
#include "platform/AddressSpace.h"
#include "platform/FileNameBytes.h"
#include "platform/StartUpRoom.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/QtPromptService.h"
#include "platform/gui/ToolkitThreads.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QFont>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

namespace {

// Room for the toolkit's work after an allocation failed: taking down a window, drawing the
// message that memory ran out (app/AllocationReserve.h).
constexpr std::size_t ALLOCATION_RESERVE = std::size_t(4) << 20;

// Before the libraries' initialisers (platform/StartUpRoom.h), for them, the allocation reserve
// and the toolkit's platform plugin, which the application object loads and without which the
// toolkit ends the process. Measured on an X display, they take about 20 MB beyond the address
// space mapped then; with less, an initialiser of the image library throws std::bad_alloc where
// nothing can catch it, or the plugin cannot be mapped.
constexpr std::uint64_t START_UP_ROOM = std::uint64_t(22) << 20;

// What a thread's start takes beyond its stack.
constexpr std::uint64_t THREAD_START_MARGIN = std::uint64_t(1) << 20;

OSTREL_REFUSE_START_UP_WITHOUT_ROOM(START_UP_ROOM,
                                    "quillora: there is not enough memory to start\n", 1);

// Ends the editor that could not start for want of memory (what); the toolkit would wait at
// the exit for threads that never started, or clean up what was never made.
[[noreturn]] void NotEnoughMemoryToStart(const char* what)
{
    std::fprintf(stderr, "quillora: there is not enough memory to start%s\n", what);
    std::fflush(stderr);
    std::_Exit(1);
}

// The toolkit's accessibility bridge starts a D-Bus thread with the first widget and waits for
// it for ever when it cannot be started. It starts here, where a thread's stack is known to fit,
// before the image threads take their share of the room.
bool StartAccessibilityBridge()
{
    const std::optional<std::uint64_t> room = Ostrel::AddressSpaceRoom();
    if (room && *room < Ostrel::ThreadStackSize() + THREAD_START_MARGIN)
        return false;
    QAccessible::isActive();
    return true;
}

int Run(int argc, char** argv)
{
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
    Ostrel::EndOnUnhandledOutOfMemory("quillora: there is not enough memory to go on\n");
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
    // What the event loop throws ends the process there, as a crash that the crash backup
    // answers, never as a failure to start after the documents were taken down; memory that ran
    // out says so (app/OutOfMemoryEnd.h).
    return []() noexcept { return QApplication::exec(); }();
}

} // namespace

int main(int argc, char** argv)
{
    Ostrel::ShareHeapUnderAddressSpaceLimit();
    Ostrel::EndOnUnhandledOutOfMemory("quillora: there is not enough memory to start\n");
    if (!Ostrel::KeepAllocationReserve(ALLOCATION_RESERVE))
        NotEnoughMemoryToStart("");
    try {
        Ostrel::CEditorApplication application(argc, argv);
        if (!StartAccessibilityBridge())
            NotEnoughMemoryToStart(": no thread could be started for accessibility");
        Ostrel::UseImageWorkerPool();
        Ostrel::FitImageThreadsToAddressSpace();
        // No window could draw its images without it.
        if (Ostrel::KeepToolkitThreads() == 0)
            NotEnoughMemoryToStart(": no thread could be started for drawing");
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        NotEnoughMemoryToStart("");
    }
}
