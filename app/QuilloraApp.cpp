#include "app/QuilloraApp.h"

#include "app/ChildFrame.h"
#include "app/CommandTable.h"
#include "app/Commands.h"
#include "app/MainFrame.h"
#include "app/OpenedFileTypes.h"
#include "document/DisplayMode.h"
#include "document/QuilloraDoc.h"
#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentView.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMdiArea>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// The path when such a file exists; empty otherwise.
CUniString ExistingFile(const CUniString& path)
{
    struct stat status
    {
    };
    return !path.isEmpty() && ::stat(FileNameToBytes(path).constData(), &status) == 0
                   && S_ISREG(status.st_mode)
               ? path
               : CUniString();
}

// Why the file cannot be opened to be read, in the system's words; empty when it can.
QString OpeningRefusal(const QString& path)
{
    const QByteArray name = FileNameToBytes(path);
    struct stat status
    {
    };
    if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return QStringLiteral("It is not a file.");
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(descriptor);
    return QString();
}

QString NamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// What tells two paths of one file apart from two files: a file reached through a symbolic link
// is the file the link leads to.
QString FileKey(const QString& path)
{
    const QString canonical = CanonicalFileName(path);
    if (!canonical.isEmpty())
        return canonical;
    // A file not there (yet, or any more) may still lie in a folder reached through a link.
    const QString full = AbsoluteFileName(path);
    const QString folder = CanonicalFileName(FolderOfFileName(full));
    return folder.isEmpty() ? full : QDir::cleanPath(folder + full.mid(full.lastIndexOf(u'/')));
}

} // namespace

CQuilloraApp::CQuilloraApp(CMainFrame& frame)
    : QObject(&frame), m_Frame(frame), m_ViewDialogs(&frame)
{
    ConnectCommands();
    m_Frame.SetApplication(this);
    m_Frame.SetViewCommandRules([this] {
        auto state = std::make_shared<const CViewCommandState>(GetCommandState());
        return CMainFrame::CViewCommandRules{
            [state](int id) { return IsViewCommandEnabled(*state, id); },
            [state](int id) { return Ostrel::IsViewCommandChecked(*state, id); }};
    });
    m_Frame.UpdateCommands();
}

CQuilloraApp::~CQuilloraApp()
{
    m_Frame.SetApplication(nullptr);
}

CQuilloraDoc* CQuilloraApp::CreateDocumentWindow(const CUniString& title)
{
    auto document = std::make_unique<CQuilloraDoc>(&m_Frame);
    CQuilloraDoc* borrowed = document.get();
    document->SetTitle(title);
    auto* view = new CDocumentView(std::move(document), &m_ViewDialogs);
    auto* child = new CChildFrame(m_Frame, borrowed, view, view);
    child->setWindowTitle(title);
    QMdiArea* area = m_Frame.GetMdiArea();
    area->addSubWindow(child);
    const QSize room = area->viewport()->size();
    const QSize size(std::max(320, room.width() * 3 / 4), std::max(240, room.height() * 3 / 4));
    child->resize(size);
    // New windows cascade a title bar apart and start again at the top left before one would
    // leave the document area.
    const int step = std::max(16, child->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const int fitting = std::max(
        1,
        std::min((room.width() - size.width()) / step, (room.height() - size.height()) / step) + 1);
    const int place = static_cast<int>(area->subWindowList().size() - 1) % fitting;
    child->move(place * step, place * step);
    child->show();
    m_Frame.GetMdiArea()->setActiveSubWindow(child);
    connect(
        child, &QObject::destroyed, &m_Frame, [frame = &m_Frame] { frame->UpdateCommands(); },
        Qt::QueuedConnection);
    m_Frame.UpdateCommands();
    return borrowed;
}

CChildFrame* CQuilloraApp::FindDocumentWindow(const CUniString& path,
                                              const CQuilloraDoc* except) const
{
    const QString wanted = FileKey(path);
    for (QMdiSubWindow* window : m_Frame.GetMdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        const CQuilloraDoc* document = child ? child->GetDocument() : nullptr;
        if (!document || document == except)
            continue;
        // A loaded document is the file it saves to, which Save As changes; one still loading,
        // or without a file of its own yet, is the file it was opened from.
        const QString file = document->IsLoaded() ? QString(document->GetPathToLoad()) : QString();
        if (FileKey(file.isEmpty() ? child->property("openedPath").toString() : file) == wanted)
            return child;
    }
    return nullptr;
}

std::optional<CBackupSource> CQuilloraApp::BackupSourceOf(const CUniString& path) const
{
    const QString folder = m_Frame.GetBackupFolder();
    if (folder.isEmpty() || FolderOfFileName(AbsoluteFileName(path)) != AbsoluteFileName(folder))
        return std::nullopt;
    // Without its record a backup still stands for no file of the user's: its save must not
    // go into the backup folder.
    return CBackupSource::Read(path).value_or(CBackupSource());
}

bool CQuilloraApp::MayOpenBackupOf(const CUniString& backupPath, const CBackupSource& source) const
{
    // A page saved after its last backup (a save shortly before a crash, or another program
    // since): the recovered document offers to save over it, which would undo that newer work.
    const QDateTime backup = LastModified(backupPath);
    const QDateTime page = LastModified(source.layoutPath);
    if (KindOfFile(source.layoutPath) != FileKind::File || page <= backup)
        return true;
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return m_Frame.GetPrompts().ShowMessage(
               {QStringLiteral("Restore Document"),
                QStringLiteral("The page file\n%1\nwas changed after this backup of it was made "
                               "(backup %2, page file %3).\n\nSaving the recovered document over "
                               "the page file would lose those changes.\nOpen the backup anyway?")
                    .arg(ReadableFileName(source.layoutPath), backup.toString(format),
                         page.toString(format)),
                PromptButtons::YesNo, PromptIcon::Warning, PromptAnswer::No})
           == PromptAnswer::Yes;
}

bool CQuilloraApp::OpenLayoutDocument(const CUniString& path)
{
    return OpenLayoutDocumentWithImages(path, CUniString(), CUniString());
}

bool CQuilloraApp::OpenLayoutDocumentWithImages(const CUniString& path,
                                                const CUniString& colourPath,
                                                const CUniString& bilevelPath)
{
    if (CChildFrame* open = FindDocumentWindow(path)) {
        m_Frame.GetMdiArea()->setActiveSubWindow(open);
        return false;
    }
    // A named pipe or a device would hold the window until somebody writes to it, or read
    // without end. The file is looked for by its name's bytes, which need not be UTF-8.
    if (const QString refusal = OpeningRefusal(path); !refusal.isEmpty()) {
        m_Frame.GetPrompts().ShowMessage(
            {QStringLiteral("Quillora"),
             QStringLiteral("Cannot open the file %1:\n%2").arg(ReadableFileName(path), refusal),
             PromptButtons::Ok, PromptIcon::Error});
        return false;
    }
    const std::optional<CBackupSource> source = BackupSourceOf(path);
    if (source && !MayOpenBackupOf(path, *source))
        return false;
    CQuilloraDoc* document = CreateDocumentWindow(CUniString(NamePart(path)));
    if (CChildFrame* child = m_Frame.GetActiveChildFrame())
        child->setProperty("openedPath", AbsoluteFileName(path));
    if (document->GetColourImage() || document->GetBiLevelImage() || document->IsCloseRequested()
        || document->IsLoadStarted())
        return false;
    document->SetPathToLoad(path);
    document->SetColourImagePath(colourPath);
    document->SetBiLevelImagePath(bilevelPath);
    if (source) {
        document->SetRecoveredFrom(path, source->layoutPath, source->layoutOfNewerVersion);
        if (colourPath.isEmpty() && bilevelPath.isEmpty()) {
            document->SetColourImagePath(ExistingFile(source->colourImagePath));
            document->SetBiLevelImagePath(ExistingFile(source->biLevelImagePath));
        }
    }
    document->StartXmlLoadThread();
    return true;
}

CQuilloraDoc* CQuilloraApp::OpenImageDocument(const CUniString& path)
{
    CQuilloraDoc* document = CreateDocumentWindow(CUniString(NamePart(path)));
    document->OnNewDocument();
    document->SetPathToLoad(path);
    document->StartImageLoadThread();
    return document;
}

void CQuilloraApp::OpenCommandLineFile(const CUniString& path)
{
    // A document keeps the path it was opened with, and its recent-documents entry and backup
    // record keep it too: relative to the folder the program was started in, they would name
    // another file, or none, once the program starts elsewhere.
    const CUniString fullPath(AbsoluteFileName(path));
    if (IsLayoutFileName(path)) {
        OpenLayoutDocument(fullPath);
        return;
    }
    if (IsImageFileName(path)) {
        OpenImageDocument(fullPath);
        return;
    }
    if (path.isEmpty())
        return;
    m_Frame.Log(std::nullopt, CUniString(QStringLiteral("File type not supported: ") + path));
    m_Frame.GetPrompts().ShowMessage(
        {QStringLiteral("File Type not Supported"),
         QStringLiteral("Quillora does not support this type of file.\nPlease use an image "
                        "file (TIFF, PNG or JPG) or PAGE XML file."),
         PromptButtons::Ok, PromptIcon::Information});
}

void CQuilloraApp::OnFileNew()
{
    const QStringList files = m_Frame.GetPrompts().AskOpenFiles(
        QStringLiteral("New"),
        QStringLiteral("Document Image Files (*.tif *.tiff *.png *.jpg *.jpeg)"), true);
    for (const QString& file : files)
        OpenImageDocument(CUniString(file));
}

void CQuilloraApp::OnFileOpen()
{
    const QStringList files = m_Frame.GetPrompts().AskOpenFiles(
        QStringLiteral("Open"), LayoutFileFilters(), true);
    for (const QString& file : files)
        OpenLayoutDocument(CUniString(file));
}

void CQuilloraApp::OnQuickOpen()
{
    CDocumentView* view = GetActiveDocumentView();
    if (!view)
        return;
    CQuickOpenDialog dialog(view->GetDocument(), &m_Frame, this, m_Frame.GetMdiArea()->window());
    dialog.exec();
}

void CQuilloraApp::SetImageFolder(const CUniString& folder)
{
    m_Frame.SetImageFolder(folder);
}

void CQuilloraApp::CloseDocument(CQuilloraDoc* document)
{
    for (QMdiSubWindow* window : m_Frame.GetMdiArea()->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(window);
            child && child->GetDocument() == document) {
            child->close();
            return;
        }
}

bool CQuilloraApp::IsDocumentOpen(const CUniString& path, const CQuilloraDoc* except) const
{
    return FindDocumentWindow(path, except) != nullptr;
}

CDocumentView* CQuilloraApp::GetActiveDocumentView() const
{
    CChildFrame* child = m_Frame.GetActiveChildFrame();
    return child ? dynamic_cast<CDocumentView*>(child->GetView()) : nullptr;
}

CViewCommandState CQuilloraApp::GetCommandState() const
{
    CDocumentView* view = GetActiveDocumentView();
    if (!view)
        return {};
    CViewCommandState state = view->GetCommandState();
    state.propertiesWindow = m_Frame.IsToolWindowVisible(ToolWindowKind::Properties);
    state.textWindow = m_Frame.IsToolWindowVisible(ToolWindowKind::Text);
    state.readingOrderWindow = m_Frame.IsToolWindowVisible(ToolWindowKind::ReadingOrder);
    state.regionsWindow = m_Frame.IsToolWindowVisible(ToolWindowKind::Regions);
    return state;
}

bool CQuilloraApp::IsViewCommandEnabled(const CViewCommandState& state, int id)
{
    if (id == 57600 || id == 57601)
        return true;
    if (IsViewCommandId(id))
        return Ostrel::IsViewCommandEnabled(state, id);
    return false;
}

void CQuilloraApp::ConnectCommands()
{
    CCommands* commands = m_Frame.GetCommands();
    connect(commands->Get(57600), &QAction::triggered, this, &CQuilloraApp::OnFileNew);
    connect(commands->Get(57601), &QAction::triggered, this, &CQuilloraApp::OnFileOpen);
    connect(commands->Get(1053), &QAction::triggered, this, &CQuilloraApp::OnQuickOpen);
    // Every view command, however it is triggered (button, menu, key), runs only when its rule
    // holds right now: the last update pass may be older than the state.
    const auto onView = [this, commands](int id, std::function<void(CDocumentView&)> action) {
        connect(commands->Get(id), &QAction::triggered, this, [this, id, action] {
            CDocumentView* view = GetActiveDocumentView();
            if (!view || !Ostrel::IsViewCommandEnabled(GetCommandState(), id))
                return;
            action(*view);
            m_Frame.UpdateCommands();
        });
    };
    onView(32779, [](CDocumentView& view) {
        view.SetZoomAnchorToCentre();
        view.ZoomIn();
    });
    onView(32815, [](CDocumentView& view) {
        view.SetZoomAnchorToCentre();
        view.ZoomOut();
    });
    // Before the ready step the page has no size to zoom.
    onView(32816, [](CDocumentView& view) {
        if (view.IsReady())
            view.OnZoom100();
    });
    onView(33230, [](CDocumentView& view) { view.ZoomToFullPage(); });
    onView(33231, [](CDocumentView& view) { view.ZoomToPageWidth(); });
    for (const CCommandInfo& info : GetCommandTable()) {
        const int id = info.id;
        if (const CDisplayMode* mode = GetCommandLevel(id))
            onView(id, [mode](CDocumentView& view) {
                if (view.IsReady())
                    view.OnDisplayModeCommand(*mode);
            });
        else if (CDocumentView::IsAlgorithmCommand(id))
            onView(id, [id](CDocumentView& view) { view.OnAlgorithmCommand(id); });
        else if (CDocumentView::IsViewCommand(id))
            onView(id, [id](CDocumentView& view) { view.RunViewCommand(id); });
    }
}

} // namespace Ostrel
