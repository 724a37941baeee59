// CMainFrame: the frame's own commands, files dropped or handed over, the recovery prompt of
// the first activation and the placing of tool windows.

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/MainFrameWindow.h"
#include "app/OldFileCleanup.h"
#include "app/OpenedFileTypes.h"
#include "app/QuilloraApp.h"
#include "app/RecentDocumentEntry.h"
#include "app/WindowManagerDialog.h"
#include "dialogs/document/WelcomeWindow.h"
#include "dialogs/objects/PropertiesDialog.h"
#include "dialogs/objects/ReadingOrderDialog.h"
#include "dialogs/objects/SettingsDialog.h"
#include "dialogs/objects/TextDialog.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/OperationHistory.h"
#include "foundation/ParameterMap.h"
#include "layout/DocumentLayout.h"
#include "platform/gui/PromptService.h"

#include <QDir>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Ostrel {

namespace {

// Files handed over close together (several instances started at once) are told in one box.
constexpr int HANDED_OVER_COLLECTION_MS = 500;

bool IsOpenedType(const QString& path)
{
    return IsLayoutFileName(path) || IsImageFileName(path);
}

} // namespace

CQuilloraDoc* CMainFrame::GetReadyDocument() const
{
    CQuilloraView* view = GetActiveView();
    return view && view->IsReady() ? GetActiveDocument() : nullptr;
}

bool CMainFrame::IsFrameCommandEnabled(int id) const
{
    CQuilloraDoc* document = GetReadyDocument();
    const auto canMake = [this](ToolWindowKind kind) {
        return m_ToolWindowFactory && m_ToolWindowFactory->CanCreate(kind);
    };
    // The properties and text windows show objects: they need a ready page with regions.
    const bool hasRegions = document && document->GetDocumentLayout()
                            && document->GetDocumentLayout()->GetRegionCount() > 0;
    switch (id) {
    case 32785:
        return !m_UserGuideFile.isEmpty();
    case 33310:
        return CWelcomeWindow::GetOpenCount() == 0;
    case 33335:
        return !m_IntroductionFile.isEmpty();
    case 33190:
        return m_UserSettings != nullptr;
    case 33180:
        return m_UserSettings && canMake(ToolWindowKind::Settings);
    case 32775:
        return GetActiveDocument() && canMake(ToolWindowKind::MetaData);
    case 33100:
        return hasRegions && canMake(ToolWindowKind::Properties);
    case 32806:
    case 32808:
        return document && canMake(ToolWindowKind::ReadingOrder);
    case 32807:
    case 33320:
        return document && canMake(ToolWindowKind::Regions);
    case 33101:
        return hasRegions && canMake(ToolWindowKind::Text);
    case 57603:
    case 57604:
        // While an algorithm runs the layout is the worker's, half-way through its change.
        return document && document->GetDocumentLayout() && !document->IsAlgorithmRunning();
    case 57643:
        return document && document->IsUndoAllowed();
    case 57644:
        return document && document->IsRedoAllowed();
    default:
        return false;
    }
}

void CMainFrame::OpenFileByType(const CUniString& path)
{
    if (IsLayoutFileName(path)) {
        if (m_App)
            m_App->OpenLayoutDocument(path);
        return;
    }
    if (IsImageFileName(path)) {
        if (m_App)
            m_App->OpenImageDocument(path);
        return;
    }
    m_Prompts.ShowMessage({QStringLiteral("File Type not Supported"),
                           QStringLiteral("Quillora does not support this type of file.\nPlease "
                                          "use an image (TIF, PNG, JPG) or PAGE XML file."),
                           PromptButtons::Ok, PromptIcon::Information});
}

void CMainFrame::OpenRecentDocument(const CRecentDocumentEntry& entry)
{
    if (m_App)
        m_App->OpenLayoutDocumentWithImages(entry.GetFilePath(), entry.GetColorImage(),
                                            entry.GetBilevelImage());
}

void CMainFrame::OnDropFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        OpenFileByType(CUniString(path));
}

void CMainFrame::OnFileHandedOver(const CUniString& path)
{
    if (m_App && !path.isEmpty() && IsOpenedType(path)) {
        OpenFileByType(path);
    } else if (m_App && !path.isEmpty()) {
        m_HandedOverUnsupported << path;
        if (m_HandedOverUnsupported.size() == 1)
            QTimer::singleShot(HANDED_OVER_COLLECTION_MS, this,
                               [this] { ShowHandedOverUnsupported(); });
    }
    if (m_Window) {
        m_Window->showNormal();
        m_Window->raise();
        m_Window->activateWindow();
    }
}

void CMainFrame::ShowHandedOverUnsupported()
{
    // Taken first: files handed over while the box shows wait for a box of their own.
    const QStringList paths = std::exchange(m_HandedOverUnsupported, QStringList());
    if (paths.isEmpty())
        return;
    m_Prompts.ShowMessage(
        {QStringLiteral("File Type not Supported"),
         QStringLiteral("Quillora does not support the type of %1:\n\n%2\n\nPlease use an image "
                        "(TIF, PNG, JPG) or PAGE XML file.")
             .arg(paths.size() == 1 ? QStringLiteral("this file") : QStringLiteral("these files"),
                  paths.join(QLatin1Char('\n'))),
         PromptButtons::Ok, PromptIcon::Information});
}

void CMainFrame::OnFirstActivation()
{
    const QDir folder(m_BackupFolder);
    QStringList backups =
        folder.entryList({QStringLiteral("*.xml")}, QDir::Files)
            .filter(QRegularExpression(QStringLiteral("^(?!quillora_settings\\.xml$)")));
    // The settings or program folder standing in for the backup folder holds files of its own
    // (the default settings among them): there only the names of backups count, or the prompt
    // would come at every start.
    if (!m_BackupFolderOwn)
        backups = backups.filter(QRegularExpression(QStringLiteral("\\.[0-9]+\\.xml$")));
    // What a backup cut short may leave; only looked for in a folder that is the editor's alone.
    QStringList leftovers;
    if (m_BackupFolderOwn)
        leftovers = folder.entryList(
            {QStringLiteral("*.tmp"), QStringLiteral("*.source"), QStringLiteral(".~*")},
            QDir::Files | QDir::Hidden);
    if (backups.isEmpty() && leftovers.isEmpty())
        return;
    const int instances = m_HandOver ? m_HandOver->CountInstances() : 1;
    // Another instance writes its own backups here, and a record may be its current one.
    if (!leftovers.isEmpty() && instances <= 1)
        DeleteBackupLeftoversOlderThanADay(m_BackupFolder);
    if (backups.isEmpty())
        return;
    if (instances <= 1) {
        m_Prompts.ShowAutoSaveFiles(m_BackupFolder);
        return;
    }
    m_Prompts.ShowMessage(
        {QStringLiteral("Multiple Instances"),
         QStringLiteral("There are one or more other instances of Quillora running.\nIf you need "
                        "to recover a document after a failure, close\nall instances of Quillora "
                        "and restart it once."),
         PromptButtons::Ok, PromptIcon::Information});
}

void CMainFrame::OnResetWindowPositions()
{
    if (m_UserSettings) {
        for (int id : {10001, 10002, 10003, 10004, 10005, 10101, 10102, 10201, 10202, 10301, 10302,
                       10401, 10402, 10421, 10422, 10501, 10502, 10503, 10504, 11001, 11002})
            m_UserSettings->RemoveParamWithId(id, true);
    }
    // The tool windows go where they would open the first time, beside the page: centred on
    // the screen they would stack over it. Those that show are placed now, one after another;
    // the others when they show next.
    std::set<QWidget*> unplaced;
    for (const auto& [kind, tool] : m_ToolWindows)
        if (tool->GetWindow()->isVisible())
            unplaced.insert(tool->GetWindow());
        else
            m_ToolWindowsToPlace.insert(kind);
    for (const auto& [kind, tool] : m_ToolWindows)
        if (QWidget* window = tool->GetWindow(); unplaced.erase(window) > 0)
            PlaceToolWindowFirst(window, unplaced);
    if (GetActiveChildFrame() && m_MdiArea)
        for (QMdiSubWindow* window : m_MdiArea->subWindowList())
            if (auto* child = qobject_cast<CChildFrame*>(window); child && child->GetView())
                child->GetView()->ResetParameterBarPosition();
    m_Prompts.ShowMessage({QStringLiteral("Successful"),
                           QStringLiteral("The window positions have been successfully reset."),
                           PromptButtons::Ok, PromptIcon::Information});
}

void CMainFrame::OnWindowManager()
{
    if (!m_MdiArea)
        return;
    auto* dialog = new CWindowManagerDialog(m_MdiArea, m_Window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QRect CMainFrame::ClampToScreen(QPoint topLeft, QSize size, QRect screen)
{
    // A size stored on a larger screen is cut to this one, or the window would reach past its
    // left or top edge once moved back inside. The sums are wide: a place near the largest
    // number would wrap round and stay far out of sight.
    const QSize fitted = size.boundedTo(screen.size());
    const auto clamp = [](int value, int first, int room) {
        return static_cast<int>(
            std::clamp<qint64>(value, first, qint64(first) + std::max(0, room)));
    };
    return QRect(QPoint(clamp(topLeft.x(), screen.left(), screen.width() - fitted.width()),
                        clamp(topLeft.y(), screen.top(), screen.height() - fitted.height())),
                 fitted);
}

void CMainFrame::RestoreDialogPosition(QWidget* window, int leftId, int topId, int widthId,
                                       int heightId)
{
    const int width =
        widthId > 0 ? GetIntGuiParam(widthId).value_or(window->width()) : window->width();
    const int height =
        heightId > 0 ? GetIntGuiParam(heightId).value_or(window->height()) : window->height();
    const std::optional<int> left = GetIntGuiParam(leftId);
    const std::optional<int> top = GetIntGuiParam(topId);
    if (!left || !top) {
        if (widthId > 0 && GetIntGuiParam(widthId) && GetIntGuiParam(heightId))
            window->resize(width, height);
        PlaceToolWindowFirst(window);
        return;
    }
    // Placed by its frame: the window system takes a place given before the first showing for
    // the frame's, and a remembered place would drift up by the title bar at each start.
    if (const QRect frame = GetToolWindowFrame(window, QRect(*left, *top, width, height));
        !frame.isNull()) {
        MoveToolWindowTo(window, frame);
    } else {
        const QScreen* screen = window->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
        // Its title bar on the screen too, where the window can be dragged.
        window->setGeometry(ClampToScreen(QPoint(*left, *top), QSize(width, height),
                                          available.marginsRemoved(GetFrameMargins())));
    }
    window->update();
}

} // namespace Ostrel
