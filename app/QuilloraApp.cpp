#include "app/QuilloraApp.h"

#include "app/CommandTable.h"

#include "app/ChildFrame.h"
#include "app/CommandTable.h"
#include "app/Commands.h"
#include "app/MainFrame.h"
#include "document/DisplayMode.h"
#include "document/QuilloraDoc.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>

#include <algorithm>
#include <memory>

namespace Ostrel {

namespace {

const char* const IMAGE_EXTENSIONS[] = {".tif", ".tiff", ".png", ".jpg", ".jpeg"};

struct LevelCommand
{
    int id;
    const CDisplayMode* mode;
};
const LevelCommand LEVEL_COMMANDS[] = {
    {33000, &CDisplayMode::IMAGE},      {32796, &CDisplayMode::BORDER},
    {32801, &CDisplayMode::PRINTSPACE}, {32797, &CDisplayMode::REGIONS},
    {32798, &CDisplayMode::TEXTLINES},  {32799, &CDisplayMode::WORDS},
    {32800, &CDisplayMode::GLYPHS},
};

// The path when such a file exists; empty otherwise.
CUniString ExistingFile(const CUniString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : CUniString();
}

QString NamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

CQuilloraApp::CQuilloraApp(CMainFrame& frame)
    : QObject(&frame), m_Frame(frame), m_ViewDialogs(&frame)
{
    ConnectCommands();
    m_Frame.SetApplication(this);
    m_Frame.SetViewCommandRule([this](int id) { return IsViewCommandEnabled(id); });
    m_Frame.SetViewCheckRule([this](int id) { return IsViewCommandChecked(id); });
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
    child->resize(std::max(320, area->width() * 3 / 4), std::max(240, area->height() * 3 / 4));
    child->show();
    m_Frame.GetMdiArea()->setActiveSubWindow(child);
    connect(
        child, &QObject::destroyed, &m_Frame, [frame = &m_Frame] { frame->UpdateCommands(); },
        Qt::QueuedConnection);
    m_Frame.UpdateCommands();
    return borrowed;
}

CChildFrame* CQuilloraApp::FindDocumentWindow(const CUniString& path) const
{
    const QString wanted = Absolute(path);
    for (QMdiSubWindow* window : m_Frame.GetMdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        if (child && child->GetDocument() && child->property("openedPath").toString() == wanted)
            return child;
    }
    return nullptr;
}

std::optional<CBackupSource> CQuilloraApp::BackupSourceOf(const CUniString& path) const
{
    const QString folder = m_Frame.GetBackupFolder();
    if (folder.isEmpty() || QFileInfo(path).absolutePath() != QDir(folder).absolutePath())
        return std::nullopt;
    return CBackupSource::Read(path);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_Frame.GetPrompts().ShowMessage(
            {QStringLiteral("Quillora"),
             QStringLiteral("Cannot open the file %1:\n%2").arg(path, file.errorString()),
             PromptButtons::Ok, PromptIcon::Error});
        return false;
    }
    file.close();
    CQuilloraDoc* document = CreateDocumentWindow(CUniString(NamePart(path)));
    if (CChildFrame* child = m_Frame.GetActiveChildFrame())
        child->setProperty("openedPath", Absolute(path));
    if (document->GetColourImage() || document->GetBiLevelImage() || document->IsCloseRequested()
        || document->IsLoadStarted())
        return false;
    document->SetPathToLoad(path);
    document->SetColourImagePath(colourPath);
    document->SetBiLevelImagePath(bilevelPath);
    if (const std::optional<CBackupSource> source = BackupSourceOf(path)) {
        document->SetRecoveredFrom(path, source->layoutPath);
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
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".xml"))) {
        OpenLayoutDocument(path);
        return;
    }
    for (const char* extension : IMAGE_EXTENSIONS)
        if (lower.endsWith(QLatin1String(extension))) {
            OpenImageDocument(path);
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
        QStringLiteral("Open"), QStringLiteral("Document Layout Files (*.xml)"), true);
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

CDocumentView* CQuilloraApp::GetActiveDocumentView() const
{
    CChildFrame* child = m_Frame.GetActiveChildFrame();
    return child ? dynamic_cast<CDocumentView*>(child->GetView()) : nullptr;
}

bool CQuilloraApp::IsViewCommandEnabled(int id) const
{
    if (id == 57600 || id == 57601)
        return true;
    CDocumentView* view = GetActiveDocumentView();
    if (!view)
        return false;
    if (CDocumentView::IsAlgorithmCommand(id))
        return view->IsAlgorithmCommandEnabled(id);
    if (CDocumentView::IsViewCommand(id))
        return view->IsViewCommandEnabled(id);
    switch (id) {
    case 1053:
        return true;
    case 32779:
        return view->CanZoomIn();
    case 32815:
        return view->CanZoomOut();
    default:
        return view->IsReady();
    }
}

bool CQuilloraApp::IsViewCommandChecked(int id) const
{
    CDocumentView* view = GetActiveDocumentView();
    if (!view)
        return false;
    for (const LevelCommand& level : LEVEL_COMMANDS)
        if (level.id == id)
            return &view->GetDisplayMode() == level.mode;
    return view->IsViewCommandChecked(id);
}

void CQuilloraApp::OnDisplayModeCommand(const CDisplayMode& mode)
{
    if (CDocumentView* view = GetActiveDocumentView(); view && view->IsReady())
        view->OnDisplayModeCommand(mode);
}

void CQuilloraApp::ConnectCommands()
{
    CCommands* commands = m_Frame.GetCommands();
    const auto onView = [this, commands](int id, void (CDocumentView::*action)()) {
        connect(commands->Get(id), &QAction::triggered, this, [this, action] {
            if (CDocumentView* view = GetActiveDocumentView(); view && view->IsReady())
                (view->*action)();
        });
    };
    connect(commands->Get(57600), &QAction::triggered, this, &CQuilloraApp::OnFileNew);
    connect(commands->Get(57601), &QAction::triggered, this, &CQuilloraApp::OnFileOpen);
    connect(commands->Get(1053), &QAction::triggered, this, &CQuilloraApp::OnQuickOpen);
    connect(commands->Get(32779), &QAction::triggered, this, [this] {
        if (CDocumentView* view = GetActiveDocumentView(); view && view->CanZoomIn()) {
            view->SetZoomAnchorToCentre();
            view->ZoomIn();
        }
    });
    connect(commands->Get(32815), &QAction::triggered, this, [this] {
        if (CDocumentView* view = GetActiveDocumentView(); view && view->CanZoomOut()) {
            view->SetZoomAnchorToCentre();
            view->ZoomOut();
        }
    });
    onView(32816, &CDocumentView::OnZoom100);
    onView(33230, &CDocumentView::ZoomToFullPage);
    onView(33231, &CDocumentView::ZoomToPageWidth);
    for (const LevelCommand& level : LEVEL_COMMANDS)
        connect(commands->Get(level.id), &QAction::triggered, this,
                [this, mode = level.mode] { OnDisplayModeCommand(*mode); });
    for (const CCommandInfo& info : GetCommandTable())
        if (CDocumentView::IsAlgorithmCommand(info.id))
            connect(commands->Get(info.id), &QAction::triggered, this, [this, id = info.id] {
                if (CDocumentView* view = GetActiveDocumentView())
                    view->OnAlgorithmCommand(id);
            });
    for (const CCommandInfo& info : GetCommandTable())
        if (CDocumentView::IsViewCommand(info.id))
            connect(commands->Get(info.id), &QAction::triggered, this, [this, id = info.id] {
                if (CDocumentView* view = GetActiveDocumentView();
                    view && view->IsViewCommandEnabled(id)) {
                    view->RunViewCommand(id);
                    m_Frame.UpdateCommands();
                }
            });
}

} // namespace Ostrel
