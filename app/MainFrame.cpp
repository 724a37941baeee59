/*
 * Builds the editor's main window, loads and saves its settings and passes commands on to the
 * active document. The constructor only finds program files and reports a missing schema; Create
 * then makes the widgets and calls LoadSettings, whose folders and parameter maps are needed by
 * the window placement, backups, recent documents and update engine set up after it. Command
 * handlers find their target through GetActiveChildFrame, and UpdateCommands recomputes what is
 * enabled and checked when the active window or a state changes. The user settings map stays null
 * when its file cannot be read, and the functions that use it allow for that. OnClose can be
 * cancelled until the last window has closed; only then are the settings saved and the backups
 * stopped.
 */
#include "app/MainFrame.h"

#include "app/AboutDlg.h"
#include "app/ActivityLog.h"
#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/FrameKeyFilter.h"
#include "app/FrameWelcomeHost.h"
#include "app/MainFrameWindow.h"
#include "app/ManualUpdateDialog.h"
#include "app/OldFileCleanup.h"
#include "app/RecentDocuments.h"
#include "app/RibbonWithoutMinimize.h"
#include "app/StatusPaneWidth.h"
#include "app/UserFolders.h"
#include "app/WindowListMenu.h"
#include "dialogs/document/WelcomeWindow.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/PropertiesDialog.h"
#include "dialogs/objects/ReadingOrderDialog.h"
#include "dialogs/objects/TextDialog.h"
#include "document/BackupEngine.h"
#include "document/DisplayMode.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "foundation/ExtraFileHelper.h"
#include "foundation/IniReader.h"
#include "foundation/Logging.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/MsXmlParameterWriter.h"
#include "foundation/PageNamespace.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/TextFilter.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/LetterIcon.h"
#include "platform/gui/PromptService.h"
#include "platform/gui/SubWindowArrangement.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace Ostrel {

namespace {

// The frame that GetMainFrame returns. The constructor sets it, and the destructor clears it only
// while it still points to the frame being destroyed, so a frame made later stays registered.
CMainFrame* g_MainFrame = nullptr;

// Ids under which the frame keeps its own values in the user settings map. They are written to the
// settings file with the values, so a changed number makes a value saved earlier unreachable.
constexpr int PARAM_AUTOSAVE_MINUTES = 101;
constexpr int PARAM_FRAME_LEFT = 10001;
constexpr int PARAM_FRAME_TOP = 10002;
constexpr int PARAM_FRAME_WIDTH = 10003;
constexpr int PARAM_FRAME_HEIGHT = 10004;
constexpr int PARAM_FRAME_MAXIMISED = 10005;
constexpr int PARAM_LAST_PAGE_HOST = 10006;
// Lower limits for a restored window: a stored width of 800 is raised to 1000. PlaceWindow applies
// them before fitting the window to the screen, so the screen has the last word.
constexpr int MIN_RESTORED_WIDTH = 1000;
constexpr int MIN_RESTORED_HEIGHT = 500;
// Rank of a choice that has no entry in the sort order file; it sorts behind any smaller rank.
constexpr int UNRANKED = 999999999;

const char* const SCHEMA_ERROR =
    "Error loading XML schema. Reinstalling Quillora might solve this problem.";
const char* const SETTINGS_NOT_READ =
    "Quillora could not read its settings file\n%1\n\nIt starts without your settings, makes no "
    "automatic backups and leaves the file as it is.\nRepair or remove the file and start "
    "Quillora again to use settings.";
const char* const DEFAULTS_NOT_READ =
    "Quillora could not read the default settings file\n%1\n\nIt starts without default "
    "settings. Reinstalling Quillora might solve this problem.";
const char* const WRONG_SETTING =
    "The user settings folder specified in quillora.ini does not exist.\nUsing the ROOT folder.";
const char* const WRONG_NAMESPACE_HOST =
    "The PAGE namespace host \"%1\" in quillora.ini ([page] namespaceHost) is not a host name "
    "such as \"https://schema.example.org\".\nNew documents are written as if it were empty.";

bool Exists(const CUniString& path)
{
    return CExtraFileHelper::FileExists(QString(path));
}

// Ends in a slash because file names are appended to the program folder without a separator.
CUniString DefaultProgramFolder()
{
    return CUniString(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

// The int value of the parameter when it is an int parameter.
std::optional<int> IntParam(const CParameterMap* map, int id)
{
    if (!map)
        return std::nullopt;
    // An unknown id and a parameter of another type both fail the cast, so the caller sees either
    // as "not stored" and uses its own fallback.
    if (const auto* parameter = dynamic_cast<const CIntParameter*>(map->GetParamForId(id)))
        return parameter->GetValue();
    return std::nullopt;
}

// Unlike IntParam, this cannot tell a missing value from a stored false: a null map, an unknown id
// and a parameter of another type all give false.
bool BoolParam(const CParameterMap* map, int id)
{
    if (!map)
        return false;
    const auto* parameter = dynamic_cast<const CBoolParameter*>(map->GetParamForId(id));
    return parameter && parameter->GetValue();
}

// The hidden user setting of that id, made by make on first use; null without settings or when
// the id holds a setting of another kind.
template <typename Param, typename Make>
Param* HiddenGuiParam(CParameterMap* map, int id, Make make)
{
    if (!map)
        return nullptr;
    // A parameter of another type under this id is neither replaced nor joined by a second one.
    // The cast yields null and the caller then stores nothing.
    if (CParameter* parameter = map->GetParamForId(id))
        return dynamic_cast<Param*>(parameter);
    Param* created = make();
    // Id and visibility are set before Add, so the map never holds the parameter half set up.
    created->SetId(id);
    created->SetVisible(false);
    map->Add(created);
    return created;
}

// The caller owns the returned map and frees it with DeleteMap. LoadSettings takes null to mean
// that the file exists but could not be read, so it checks for existence first.
CParameterMap* ReadParameterFile(const CUniString& path)
{
    CMsXmlParameterReader reader;
    return reader.ReadParameters(path.toUtf8().constData());
}

// Empties the map before deleting it and clears the caller's pointer. A second call on the same
// pointer therefore does nothing, which lets LoadSettings free both maps without knowing whether
// they were ever filled.
void DeleteMap(CParameterMap*& map)
{
    if (!map)
        return;
    map->DeleteAll();
    delete map;
    map = nullptr;
}

} // namespace

// Needs a running QApplication, since it asks for the program path, registers a font and reads the
// screen. An empty programFolder stands for the folder of the executable.
CMainFrame::CMainFrame(CPromptService& prompts, const CUniString& programFolder)
    : m_Prompts(prompts),
      m_ProgramFolder(programFolder.isEmpty() ? DefaultProgramFolder() : programFolder)
{
    g_MainFrame = this;
    // Paths are built by plain appending: without the slash, "/opt/q" and "data/x" would become
    // "/opt/qdata/x".
    if (!m_ProgramFolder.endsWith(QLatin1Char('/')))
        m_ProgramFolder.append(QLatin1Char('/'));

    m_UiFontFile = m_ProgramFolder + QStringLiteral("data/QuilloraSans.ttf");
    CFontCache::AddPrivateFontFile(m_UiFontFile);

    // The help folder lies beside the program folder, and cleanPath resolves the "..":
    // "/opt/quillora/bin/" leads to "/opt/quillora/help/Quillora User Guide.pdf". An empty path
    // afterwards means that there is no guide; the introduction below works the same way.
    m_UserGuideFile =
        QDir::cleanPath(m_ProgramFolder + QStringLiteral("../help/Quillora User Guide.pdf"));
    if (!Exists(m_UserGuideFile))
        m_UserGuideFile.Clear();
    m_IntroductionFile =
        QDir::cleanPath(m_ProgramFolder + QStringLiteral("../help/Quillora Introduction.pdf"));
    if (!Exists(m_IntroductionFile))
        m_IntroductionFile.Clear();

    // The file only has to exist; its content is not read. The mode switches the activity log on
    // in LoadSettings and is passed to the update engine and the manual update dialog.
    m_DeveloperMode = Exists(m_ProgramFolder + QStringLiteral("developer_key.txt"));

    m_ValidatorProvider = std::make_unique<CPageXmlValidatorProvider>(m_ProgramFolder);
    // A missing validator is reported, but construction goes on.
    if (!m_ValidatorProvider->GetLatestValidator())
        m_Prompts.ShowMessage({QStringLiteral("Error"), QString::fromUtf8(SCHEMA_ERROR),
                               PromptButtons::Ok, PromptIcon::Error});

    // The resolution is rounded to whole dots per inch. Without a primary screen both members keep
    // their initial values.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_DpiX = qRound(screen->logicalDotsPerInchX());
        m_DpiY = qRound(screen->logicalDotsPerInchY());
    }
}

CMainFrame::~CMainFrame()
{
    // The order of the steps matters from here on. The key filter holds a reference to this frame
    // and is installed on the application, so it goes before anything it could reach; destroying
    // it also removes it from the application.
    m_KeyFilter.reset();
    m_UpdateEngine.reset();
    // Takes along the child widgets made in Create: commands, ribbon, status panes and the
    // document area with its windows. The welcome host has to outlive this step, because a welcome
    // window in the area was built on a reference to it.
    delete m_Window;
    m_WelcomeHost.reset();
    CRegion::DeleteMaps();
    // Built on the user settings map, so it goes before that map is deleted.
    m_RecentDocuments.reset();
    // Layouts read after this frame must not take defaults from its freed settings.
    if (CDocumentLayout::GetDefaultValues() == m_UserSettings)
        CDocumentLayout::SetDefaultValues(nullptr);
    DeleteMap(m_UserSettings);
    DeleteMap(m_DefaultSettings);
    m_ValidatorProvider.reset();
    m_ActivityLog.reset();
    m_TextFilter.reset();
    CKeyboardLayoutStore::DeleteInstance();
    CFontCache::FreeAll();
    if (g_MainFrame == this)
        g_MainFrame = nullptr;
}

CMainFrame* CMainFrame::GetMainFrame()
{
    return g_MainFrame;
}

// Call it once, after the constructor. Each widget is made after the ones it depends on: the
// ribbon needs the commands, and the commands need the window as parent. The result is true on
// every path.
bool CMainFrame::Create()
{
    QApplication::setWindowIcon(MakeLetterIcon(QStringLiteral("Quillora")));
    m_Window = new CMainFrameWindow(*this);
    m_Commands = new CCommands(m_Window);
    // The ribbon gets a function rather than a view, because the active view changes whenever
    // another document comes to the front.
    m_Ribbon = new CRibbonWithoutMinimize(
        *m_Commands, [this] { return GetActiveView(); }, m_Window);
    m_Ribbon->Build();
    m_Window->setMenuWidget(m_Ribbon);

    m_StatusPaneText = new QLabel(m_Window);
    m_StatusPaneText->setObjectName(QStringLiteral("pane_120"));
    SetStatusPaneWidthText(m_StatusPaneText);
    m_StatusPaneExtra = new QLabel(m_Window);
    m_StatusPaneExtra->setObjectName(QStringLiteral("pane_121"));
    m_Window->statusBar()->addWidget(m_StatusPaneText);
    // The stretch factor gives this pane the width left over, while the first pane keeps the size
    // it needs.
    m_Window->statusBar()->addWidget(m_StatusPaneExtra, 1);

    m_MdiArea = new QMdiArea(m_Window);
    m_MdiArea->setObjectName(QStringLiteral("documentArea"));
    m_Window->setCentralWidget(m_MdiArea);
    // Comes for any window in the area, the welcome window included, and with null when none is
    // active, so the commands also follow changes that involve no document.
    connect(m_MdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateCommands(); });
    // The list is filled each time the menu is about to open, so opening, closing or renaming a
    // window needs no update of the menu.
    if (QMenu* windowList = m_Ribbon->GetWindowListMenu())
        connect(windowList, &QMenu::aboutToShow, this, [this, windowList] {
            FillWindowListMenu(*windowList, *m_MdiArea, m_Commands->Get(131));
        });

    ActivateRibbonCategoryForDisplayMode(CDisplayMode::DEFAULT, m_Ribbon);
    // Has to come before the steps below: PlaceWindow reads the stored geometry, the backup engine
    // takes m_BackupFolder, the recent documents take the user settings and the update engine
    // takes the addresses read here.
    LoadSettings();
    PlaceWindow();
    m_BackupEngine = std::make_unique<CBackupEngine>(m_BackupFolder);
    // A missing interval counts as 0 and leaves the engine idle. That is why unreadable settings
    // also mean no automatic backups.
    if (GetIntGuiParam(PARAM_AUTOSAVE_MINUTES).value_or(0) > 0)
        m_BackupEngine->Start();
    m_RecentDocuments = std::make_unique<CRecentDocuments>(m_UserSettings);
    m_WelcomeHost = std::make_unique<CFrameWelcomeHost>(*this);
    m_UpdateEngine = std::make_unique<CUpdateEngine>(this, m_UpdateAddresses, m_DeveloperMode);
    m_UpdateEngine->Start(false, nullptr);

    ConnectCommands();
    m_KeyFilter = std::make_unique<CFrameKeyFilter>(*this);
    // Installed on the application rather than the window, so it sees key events before the widget
    // they are meant for, whichever widget has the focus.
    qApp->installEventFilter(m_KeyFilter.get());
    // Remembers the last widget focused inside the main window, for RestoreFocus. Focus on the
    // window itself or in another top-level window, such as a dialog, is passed over so that it
    // does not replace the place to return to.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_Window && now != m_Window && now->window() == m_Window)
            m_LastFocus = now;
    });
    UpdateCommands();
    return true;
}

QLabel* CMainFrame::GetStatusPane(int id) const
{
    if (id == STATUS_PANE_TEXT)
        return m_StatusPaneText;
    if (id == STATUS_PANE_EXTRA)
        return m_StatusPaneExtra;
    return nullptr;
}

CChildFrame* CMainFrame::GetActiveChildFrame() const
{
    // During OnChildActivated the child being activated counts as active, even if the area still
    // names another window as its current one.
    if (m_ActivatingChild)
        return m_ActivatingChild;
    // The current sub-window, unlike the active one, stays set while the whole application is in
    // the background. The cast gives null for windows that are not documents, such as the welcome
    // window.
    return m_MdiArea ? qobject_cast<CChildFrame*>(m_MdiArea->currentSubWindow()) : nullptr;
}

CQuilloraView* CMainFrame::GetActiveView() const
{
    CChildFrame* child = GetActiveChildFrame();
    return child ? child->GetView() : nullptr;
}

CQuilloraDoc* CMainFrame::GetActiveDocument() const
{
    CChildFrame* child = GetActiveChildFrame();
    return child ? child->GetDocument() : nullptr;
}

// Works from the program folder outwards: the start-up file names the settings folder, the working
// folders are made below it, and the two parameter maps are read last. When no settings folder can
// be had it returns early, before the log, the temporary folder and the maps are touched.
void CMainFrame::LoadSettings()
{
    const CUniString& programFolder = m_ProgramFolder;
    const CUniString sortOrder = programFolder + QStringLiteral("data/AttributeSortOrder.ini");
    // An empty path tells ApplyAttributeSortOrder to keep the order of the ids.
    m_SortOrderFile = Exists(sortOrder) ? sortOrder : CUniString();

    CIniReader ini(programFolder + QStringLiteral("quillora.ini"));
    m_UpdateAddresses = CUpdateAddresses::Read(programFolder + QStringLiteral("quillora.ini"));
    CUniString hostSetting;
    if (!CPageNamespace::ConfigureFromStartUpFile(programFolder + QStringLiteral("quillora.ini"),
                                                  &hostSetting))
        m_Prompts.ShowMessage({QStringLiteral("Wrong Setting"),
                               QString::fromUtf8(WRONG_NAMESPACE_HOST).arg(hostSetting),
                               PromptButtons::Ok, PromptIcon::Warning});
    // The ini reader takes the key first and the section second, so this reads settingsFilePath
    // from [main].
    const CSettingsFolderChoice choice = CUserFolders::ResolveSettingsFolder(
        programFolder, ini.getKeyValue(CUniString("settingsFilePath"), CUniString("main")));
    if (choice.missingFolder)
        m_Prompts.ShowMessage({QStringLiteral("Wrong Setting"), QString::fromUtf8(WRONG_SETTING),
                               PromptButtons::Ok, PromptIcon::Error});
    m_SettingsFolder = choice.folder;
    if (m_SettingsFolder.isEmpty())
        return;

    // When the private subfolder cannot be made, backups go straight into the settings folder.
    // m_BackupFolderOwn records which case holds, because only the subfolder is set aside for
    // backups.
    const bool backupOwn =
        CUserFolders::MakePrivateFolder(m_SettingsFolder + QStringLiteral("backup"));
    m_BackupFolder = backupOwn ? m_SettingsFolder + QStringLiteral("backup/") : m_SettingsFolder;
    m_BackupFolderOwn = backupOwn;

    const bool logOwn = CUserFolders::MakePrivateFolder(m_SettingsFolder + QStringLiteral("log"));
    // Falls back to the settings folder in the same way; logOwn tells the activity log which of
    // the two it was given.
    m_LogFolder = logOwn ? m_SettingsFolder + QStringLiteral("log") : m_SettingsFolder;

    const CUniString bufferSize =
        ini.getKeyValue(CUniString("LoggingBufferSize"), CUniString("main"));
    m_ActivityLog = std::make_unique<CActivityLog>(bufferSize.isEmpty() ? 0 : bufferSize.ToInt(),
                                                   m_LogFolder, logOwn);
    // The user takes the log for a record of the session: a log that ends early must say so.
    m_ActivityLog->SetStoppedHandler([this] {
        // Queued, so the message appears from the event loop and not in the middle of the log call
        // that noticed the stop. With this frame as context, a call still waiting is dropped when
        // the frame goes.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_Prompts.ShowMessage(
                    {QStringLiteral("Quillora"),
                     QStringLiteral("The activity log stopped: the logger program %1 takes no more "
                                    "lines. What is done from now on is not logged.")
                         .arg(QLatin1String(CLogging::LOGGER_PROGRAM)),
                     PromptButtons::Ok, PromptIcon::Warning});
            },
            Qt::QueuedConnection);
    });
    if (m_DeveloperMode)
        m_ActivityLog->SetEnabled(true);

    // The run's temporary files go to a folder of its own below the user's private temporary
    // folder, removed with the frame.
    m_TempRun.reset();
    // QTemporaryDir replaces the XXXXXX with random characters, so editors running at the same
    // time get separate folders.
    if (const QString privateTemp = CUserFolders::GetPrivateTempFolder(); !privateTemp.isEmpty())
        m_TempRun = std::make_unique<QTemporaryDir>(privateTemp + QStringLiteral("/run-XXXXXX"));
    if (m_TempRun && m_TempRun->isValid()) {
        m_TempFolder = m_TempRun->path() + QLatin1Char('/');
    } else {
        // Second choice when no private temporary folder can be had: a folder below the settings,
        // which is not removed at exit and so needs the clean-up by age below.
        m_TempRun.reset();
        const bool tempOwn =
            CUserFolders::MakePrivateFolder(m_SettingsFolder + QStringLiteral("temp"));
        m_TempFolder = tempOwn ? m_SettingsFolder + QStringLiteral("temp/") : m_SettingsFolder;
        // Only the OCR run's own files, and only in a folder that is the editor's alone. A
        // bridge or editor ended in the middle of writing one of them leaves the half-written
        // file beside it under a hidden name, and the bridge its probe of the folder.
        if (tempOwn)
            for (const char* pattern : {"ocrivane_*", ".~ocrivane_*", ".ocrivane-probe-*"})
                DeleteFilesOlderThanADay(m_TempFolder, QLatin1String(pattern));
    }

    const CUniString ocrData = programFolder + QStringLiteral("data/tesseract/");
    m_OcrDataFolder = QFileInfo(ocrData).isDir() ? ocrData : CUniString();

    m_SettingsFile = choice.configFolder + QStringLiteral("quillora_settings.xml");
    // Settings kept with the user's data, where earlier versions kept them, are read from there
    // until the first save writes them to their new place; the old file is left as it is.
    const CUniString earlierFile = m_SettingsFolder + QStringLiteral("quillora_settings.xml");
    // The earlier file counts only while the new one does not exist. After the first save both are
    // there and the new one wins.
    const CUniString settingsSource =
        !Exists(m_SettingsFile) && earlierFile != m_SettingsFile && Exists(earlierFile)
            ? earlierFile
            : m_SettingsFile;

    // Frees the maps of an earlier call before the pointers are set again. Both are null on the
    // first call.
    DeleteMap(m_DefaultSettings);
    DeleteMap(m_UserSettings);
    const CUniString defaults = programFolder + QStringLiteral("default_settings.xml");
    if (Exists(defaults)) {
        m_DefaultSettings = ReadParameterFile(defaults);
        // Only a file that exists and cannot be read is reported here. A missing one passes
        // without a message until ResetSettings needs it.
        if (!m_DefaultSettings)
            m_Prompts.ShowMessage({QStringLiteral("Settings Not Read"),
                                   QString::fromUtf8(DEFAULTS_NOT_READ).arg(defaults),
                                   PromptButtons::Ok, PromptIcon::Warning});
    }
    if (!Exists(settingsSource)) {
        // No settings file yet, as on a first start: the user map begins empty and takes its
        // content from the defaults. It is not null, so SaveSettings will create the file.
        m_UserSettings = new CParameterMap;
        m_UserSettings->MergeWith(m_DefaultSettings, false);
    } else {
        m_UserSettings = ReadParameterFile(settingsSource);
        // Without a user map the file is never written, and the interval of the automatic
        // backups is missing too: the user must know both.
        if (!m_UserSettings)
            m_Prompts.ShowMessage({QStringLiteral("Settings Not Read"),
                                   QString::fromUtf8(SETTINGS_NOT_READ).arg(settingsSource),
                                   PromptButtons::Ok, PromptIcon::Warning});
        if (m_UserSettings && m_DefaultSettings)
            m_UserSettings->MergeWith(m_DefaultSettings, false);
        if (m_UserSettings)
            if (CParameter* hidden = m_UserSettings->GetParamForId(0))
                hidden->SetVisible(false);
    }
    for (CParameterMap* map : {m_DefaultSettings, m_UserSettings})
        if (map)
            map->SetPropIdTypeMap(CRegion::GetRegionPropertyParentTypeMap());
    if (m_UserSettings)
        CLayoutRegion::GetParams()->CopyValues(m_UserSettings);
    // The host stored by RememberLastPageHost at an earlier save. With no such entry the last read
    // host starts out empty.
    const auto* lastHost = m_UserSettings ? dynamic_cast<const CStringParameter*>(
                               m_UserSettings->GetParamForId(PARAM_LAST_PAGE_HOST))
                                          : nullptr;
    // Only a host: the settings file may have been edited by hand.
    CPageNamespace::SetLastReadHost(
        lastHost ? CPageNamespace::HostOfSetting(lastHost->GetValue(), nullptr) : CUniString());
}

bool CMainFrame::SaveSettings(CUniString* errorMessage)
{
    // Nothing to save counts as success: OnClose then gives no warning, and a settings file that
    // could not be read keeps its content.
    if (!m_UserSettings)
        return true;
    // The recent documents and the last host go first, because the writer puts out the map as it
    // stands at that moment.
    if (m_RecentDocuments)
        m_RecentDocuments->Save();
    RememberLastPageHost();
    CMsXmlParameterWriter writer;
    const bool saved = writer.WriteParameters(m_UserSettings, m_SettingsFile.toUtf8().constData());
    // errorMessage may be null and is left untouched on success.
    if (!saved && errorMessage)
        *errorMessage = writer.GetErrorMsg();
    return saved;
}

void CMainFrame::RememberLastPageHost()
{
    const CUniString host = CPageNamespace::GetLastReadHost();
    // An empty host does not wipe out the one stored before.
    if (host.isEmpty())
        return;
    // The factory runs only when the id is not in the map yet; an existing parameter just gets the
    // new value.
    if (auto* text = HiddenGuiParam<CStringParameter>(m_UserSettings, PARAM_LAST_PAGE_HOST, [&] {
            return new CStringParameter("GUI param", "", host);
        }))
        text->SetValue(host);
}

// Changes the map in memory only; the file follows with the next SaveSettings. Without user
// settings, or when the id holds a parameter of another type, the value is dropped without notice.
void CMainFrame::SetIntGuiParam(int id, int value)
{
    if (auto* number = HiddenGuiParam<CIntParameter>(
            m_UserSettings, id, [&] { return new CIntParameter("GUI param", "", value, 0, 0, 0); }))
        number->SetValue(value, number->HasBoundaries());
}

// An empty result keeps "not stored" apart from a stored 0, so each caller picks its own fallback,
// as the value_or(0) for the backup interval does.
std::optional<int> CMainFrame::GetIntGuiParam(int id) const
{
    return IntParam(m_UserSettings, id);
}

bool CMainFrame::GetBoolGuiParam(int id) const
{
    return BoolParam(m_UserSettings, id);
}

void CMainFrame::SetBoolGuiParam(int id, bool value)
{
    if (auto* flag = HiddenGuiParam<CBoolParameter>(
            m_UserSettings, id, [&] { return new CBoolParameter("GUI param", "", value); }))
        flag->SetValue(value, true);
}

CTextFilter* CMainFrame::GetImplicitReplacementFilter()
{
    // The filter is read on first request and kept until the frame goes. While the rules file is
    // missing nothing is kept, so each call looks for it again and returns null.
    if (!m_TextFilter) {
        const CUniString rules =
            m_ProgramFolder + QStringLiteral("data/implicit_character_replacements.xml");
        if (Exists(rules))
            m_TextFilter = std::make_unique<CTextFilter>(ReadParameterFile(rules));
    }
    return m_TextFilter.get();
}

// Changes only the settings in memory; they reach the file with the next SaveSettings.
void CMainFrame::ResetSettings()
{
    if (!m_DefaultSettings) {
        m_Prompts.ShowMessage({QStringLiteral("No Default Settings"),
                               QStringLiteral("Quillora could not find the default settings. "
                                              "Qulilora may not be installed correctly."),
                               PromptButtons::Ok, PromptIcon::Error});
        return;
    }
    // No is the preset answer, and Cancel has the same effect: only an explicit Yes goes on.
    if (m_Prompts.ShowMessage({QStringLiteral("Reset Settings"),
                               QStringLiteral("Reset the user defined settings to the default "
                                              "values?"),
                               PromptButtons::YesNoCancel, PromptIcon::Question, PromptAnswer::No})
        != PromptAnswer::Yes)
        return;
    // The map is null when the settings file could not be read. From here on there is one again,
    // so SaveSettings writes the file once more.
    if (!m_UserSettings)
        m_UserSettings = new CParameterMap;
    // Passing true puts the defaults over the user's values, whereas LoadSettings passes false to
    // fill in beside them.
    m_UserSettings->MergeWith(m_DefaultSettings, true);
}

// Orders the choices by the rank their text has in the ini section named after schemaType. With 1
// "b", 2 "a", 3 "c" and the ranks a=1, b=2, the ranks are 2, 1 and 999999999, so the result is 2
// "a", 1 "b", 3 "c". Ids stay with their texts; only the order changes.
std::vector<std::pair<int, CUniString>>
CMainFrame::ApplyAttributeSortOrder(const CUniString& schemaType,
                                    const std::map<int, CUniString>& choices)
{
    std::vector<std::pair<int, CUniString>> ordered(choices.begin(), choices.end());
    // Without a sort order file, and below without a section for the type, the choices come back
    // by ascending id, the order of the std::map.
    if (m_SortOrderFile.isEmpty() || ordered.empty())
        return ordered;
    CIniReader ini(m_SortOrderFile);
    if (!ini.sectionExists(schemaType))
        return ordered;
    std::vector<std::pair<int, std::pair<int, CUniString>>> ranked;
    for (const auto& choice : ordered) {
        const CUniString rank = ini.getKeyValue(choice.second, schemaType);
        ranked.push_back({rank.isEmpty() ? UNRANKED : rank.ToInt(), choice});
    }
    // The sort has to be stable: choices of equal rank, among them all that are not listed, keep
    // their order by id.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < ranked.size(); ++i)
        ordered[i] = ranked[i].second;
    return ordered;
}

// Does nothing while there is no activity log, so callers need not check first.
void CMainFrame::Log(const std::optional<CUniString>& documentTitle, const CUniString& text)
{
    if (m_ActivityLog)
        m_ActivityLog->LogText(documentTitle, text);
}

bool CMainFrame::IsLogging() const
{
    return m_ActivityLog && m_ActivityLog->IsEnabled();
}

void CMainFrame::LogOperation(const CUniString& operationLogMessage)
{
    if (m_ActivityLog)
        m_ActivityLog->LogOperation(operationLogMessage);
}

void CMainFrame::LogUndoRedo(const CUniString& operationLogMessage, bool isUndo)
{
    if (m_ActivityLog)
        m_ActivityLog->LogUndoRedo(operationLogMessage, isUndo);
}

void CMainFrame::UpdateCommands()
{
    // There are no commands before Create has made them, so an early call is harmless.
    if (!m_Commands)
        return;
    // Without a rule maker the rules stay empty, and what depends on them counts as unchecked and
    // disabled.
    const CViewCommandRules rules =
        m_MakeViewCommandRules ? m_MakeViewCommandRules() : CViewCommandRules();
    // The callbacks borrow rules from this call's stack, so they may be used only until
    // UpdateCommands returns and must not be stored.
    m_Commands->UpdateCommands(
        GetActiveChildFrame() != nullptr,
        [this, &rules](int id) {
            // The frame answers for the text dialog, the properties window and logging, whose
            // state it knows itself; other check marks come from the view's rules.
            if (id == 33101)
                return IsTextDialogVisible();
            if (id == 33100)
                return GetVisibleToolWindow(ToolWindowKind::Properties) != nullptr;
            return id == 33285 ? IsLogging() : rules.checked && rules.checked(id);
        },
        [&rules](int id) { return rules.enabled && rules.enabled(id); },
        [this](int id) { return IsFrameCommandEnabled(id); });
}

// Returning true swallows the key; false lets it go on to the widget it was meant for.
bool CMainFrame::PreTranslateKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == Qt::Key_F1 && (modifiers & Qt::ControlModifier)) {
        // Through the view's command and its enabling rule, so a run refuses it like any key.
        if (event->type() == QEvent::KeyPress && GetActiveChildFrame())
            TriggerCommand(32780);
        // Outside the test for a key press, so the release of Ctrl+F1 is swallowed too, and so is
        // the key when no document is open. The command still runs only on the press.
        return true;
    }
    // Keypad "." (a comma on some layouts) is a key of the view: "Zoom to page width".
    if (event->type() == QEvent::KeyPress && (modifiers & Qt::KeypadModifier)
        && !(modifiers & Qt::ControlModifier)
        && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)
        && GetActiveChildFrame())
        TriggerCommand(33231);
    // Also reached after the keypad command was triggered, so the focused widget gets that key as
    // well.
    return false;
}

void CMainFrame::RestoreFocus()
{
    QWidget* focus = QApplication::focusWidget();
    // A focus already on a widget inside the main window is left alone. No focus, focus on the
    // bare window or focus elsewhere is put back below.
    if (!m_Window || (focus && focus != m_Window && m_Window->isAncestorOf(focus)))
        return;
    CChildFrame* child = GetActiveChildFrame();
    // A focus last held in another document's window would bring that window back over the one
    // opened or made meanwhile (behind a file dialog or a question), where the user goes on.
    const bool inOtherDocument = m_LastFocus && m_MdiArea && m_MdiArea->isAncestorOf(m_LastFocus)
                                 && !(child && child->isAncestorOf(m_LastFocus));
    // When the remembered widget is gone, hidden or in another document, the focus goes to the
    // active document's widget. With no document either, it stays as it is.
    if (m_LastFocus && m_LastFocus->isVisible() && m_LastFocus->window() == m_Window
        && !inOtherDocument)
        m_LastFocus->setFocus(Qt::ActiveWindowFocusReason);
    else if (child && child->widget())
        child->widget()->setFocus(Qt::ActiveWindowFocusReason);
}

void CMainFrame::OnChildActivated(CChildFrame* child)
{
    // Makes GetActiveChildFrame return this child for the rest of the function, so the updates
    // below work on the new document. The previous value comes back on any way out.
    const QScopedValueRollback<QPointer<CChildFrame>> activating(m_ActivatingChild, child);
    // Goes through all document windows instead of just the new one, so the view active before is
    // told that it no longer is.
    for (QMdiSubWindow* window : m_MdiArea->subWindowList())
        if (auto* other = qobject_cast<CChildFrame*>(window); other && other->GetView())
            other->GetView()->SetFrameActive(other == child);
    UpdateCommands();
    UpdateToolWindows(false);
    // With no child the ribbon stays as it is; OnDocumentWindowClosed resets it once no document
    // is left.
    if (CQuilloraView* view = child ? child->GetView() : nullptr)
        ActivateRibbonCategoryForDisplayMode(view->GetDisplayMode(), m_Ribbon);
}

bool CMainFrame::OnClose()
{
    // The tool windows' close steps hide them before the documents ask: a Cancel to any
    // question shows them again, in their places, as the program was.
    const std::vector<std::pair<CToolWindow*, QRect>> shown = GetShownToolWindows();
    const auto cancelled = [this, &shown] {
        ShowToolWindowsAgain(shown);
        return false;
    };
    if (!CloseToolWindows())
        return cancelled();
    // Taken while the active view still exists, ahead of the closing below and of SaveSettings.
    if (CQuilloraView* view = GetActiveView())
        view->SaveViewSettings();
    // Every document runs its whole close step (questions, saving, stopping a run) first; one
    // that stays open keeps the frame open with its backups running and the font in place. The
    // windows that ask nothing (the welcome window) close only once every document has: a
    // cancelled quit leaves them as they were.
    if (m_MdiArea) {
        // Guarded pointers, because closing the documents can ask questions and run other events,
        // and one of these windows may be gone by its turn. A null one is skipped.
        std::vector<QPointer<QMdiSubWindow>> others;
        for (QMdiSubWindow* window : m_MdiArea->subWindowList()) {
            if (!qobject_cast<CChildFrame*>(window))
                others.emplace_back(window);
            else if (!window->close())
                return cancelled();
        }
        for (const QPointer<QMdiSubWindow>& window : others)
            if (window && !window->close())
                return cancelled();
    }
    // A failed save is reported but does not hold up the closing.
    if (CUniString reason; !SaveSettings(&reason))
        m_Prompts.ShowMessage({QStringLiteral("Quillora"),
                               QStringLiteral("The settings could not be saved to %1.\n\n%2")
                                   .arg(m_SettingsFile, reason),
                               PromptButtons::Ok, PromptIcon::Warning});
    // Nothing can cancel the quit any more, so only now do the backups stop and the interface font
    // go.
    if (m_BackupEngine)
        m_BackupEngine->Stop();
    CFontCache::RemovePrivateFontFile(m_UiFontFile);
    return true;
}

void CMainFrame::OnDocumentWindowClosed()
{
    UpdateCommands();
    // While another document is still active the ribbon keeps its category; only an area without
    // an active document goes back to the default one.
    if (!GetActiveChildFrame())
        ActivateRibbonCategoryForDisplayMode(CDisplayMode::DEFAULT, m_Ribbon);
}

void CMainFrame::OnWindowGeometryChanged()
{
    // The place given before the first showing comes as events at the showing, before the
    // stored maximised state is applied: recorded, it would clear that state.
    if (!m_Window || !m_Window->isVisible() || m_Window->isMinimized())
        return;
    if (m_Window->isMaximized()) {
        // Only the flag changes while maximised. The last normal place and size stay stored and
        // are used when the flag is cleared again.
        SetBoolGuiParam(PARAM_FRAME_MAXIMISED, true);
        return;
    }
    SetBoolGuiParam(PARAM_FRAME_MAXIMISED, false);
    // The place of the frame with its border, the size of what it holds.
    SetIntGuiParam(PARAM_FRAME_LEFT, m_Window->x());
    SetIntGuiParam(PARAM_FRAME_TOP, m_Window->y());
    SetIntGuiParam(PARAM_FRAME_WIDTH, m_Window->width());
    SetIntGuiParam(PARAM_FRAME_HEIGHT, m_Window->height());
}

void CMainFrame::OnReadingOrderCommand(bool readingOrderTab)
{
    // trigger runs the connected slots before it returns, and does nothing on a disabled action.
    // The display mode is therefore checked afterwards, and the dialog opens only if the view
    // really is in the regions mode.
    m_Commands->Get(32797)->trigger();
    const CQuilloraView* view = GetActiveView();
    if (view && &view->GetDisplayMode() == &CDisplayMode::REGIONS)
        ShowReadingOrderDialog(readingOrderTab);
}

// Call it once, since a second call would make each command run twice. The lambdas read paths such
// as m_LogFolder when triggered, so they use the values of that moment.
void CMainFrame::ConnectCommands()
{
    connect(m_Commands->Get(57664), &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(m_Commands->Get(57665), &QAction::triggered, m_Window, &QWidget::close);
    connect(m_Commands->Get(33285), &QAction::triggered, this, &CMainFrame::OnToggleLogging);
    connect(m_Commands->Get(33286), &QAction::triggered, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_LogFolder)); });
    connect(m_Commands->Get(57650), &QAction::triggered, this,
            [this] { CascadeSubWindows(*m_MdiArea); });
    connect(m_Commands->Get(131), &QAction::triggered, this, &CMainFrame::OnWindowManager);
    connect(m_Commands->Get(33180), &QAction::triggered, this, &CMainFrame::ShowSettingsDialog);
    connect(m_Commands->Get(32775), &QAction::triggered, this, &CMainFrame::ShowMetaDataDialog);
    connect(m_Commands->Get(32806), &QAction::triggered, this,
            [this] { OnReadingOrderCommand(true); });
    connect(m_Commands->Get(32808), &QAction::triggered, this,
            [this] { OnReadingOrderCommand(false); });
    connect(m_Commands->Get(32807), &QAction::triggered, this, [this] { ShowRegionsDialog(0); });
    connect(m_Commands->Get(33320), &QAction::triggered, this, [this] { ShowRegionsDialog(-1); });
    connect(m_Commands->Get(33101), &QAction::triggered, this, [this] {
        // The enabled state of the action dates from the last UpdateCommands, so the rule is asked
        // again at the moment of use. The welcome and document commands do the same.
        if (IsFrameCommandEnabled(33101))
            ShowTextDialog();
    });
    connect(m_Commands->Get(33100), &QAction::triggered, this, &CMainFrame::ShowPropertiesDialog);
    connect(m_Commands->Get(32785), &QAction::triggered, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_UserGuideFile)); });
    connect(m_Commands->Get(33335), &QAction::triggered, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_IntroductionFile)); });
    connect(m_Commands->Get(33190), &QAction::triggered, this, &CMainFrame::OnResetWindowPositions);
    connect(m_Commands->Get(57602), &QAction::triggered, this, [this] {
        if (CChildFrame* child = GetActiveChildFrame())
            child->close();
    });
    // Connects a command to a method of the document that is active when the command is triggered.
    // id and action are captured by value, because the parameters are gone by then.
    const auto onDocument = [this](int id, void (CQuilloraDoc::*action)()) {
        connect(m_Commands->Get(id), &QAction::triggered, this, [this, id, action] {
            CQuilloraDoc* document = GetReadyDocument();
            if (document && IsFrameCommandEnabled(id))
                (document->*action)();
            // Runs even when the action was refused, so an outdated enabled state is put right;
            // after an action it brings undo, redo and save up to date.
            UpdateCommands();
        });
    };
    onDocument(57603, &CQuilloraDoc::OnFileSave);
    onDocument(57604, &CQuilloraDoc::OnFileSaveAs);
    onDocument(57643, &CQuilloraDoc::OnEditUndo);
    onDocument(57644, &CQuilloraDoc::OnEditRedo);
    connect(m_Commands->Get(57651), &QAction::triggered, this,
            [this] { TileSubWindows(*m_MdiArea); });
    connect(m_Commands->Get(33310), &QAction::triggered, this, [this] {
        if (IsFrameCommandEnabled(33310))
            OpenWelcomeWindow();
    });
    connect(m_Commands->Get(33355), &QAction::triggered, this, &CMainFrame::OnCheckForUpdates);
}

bool CMainFrame::IsWelcomeDueAtStart() const
{
    const auto* choice = m_UserSettings
                             ? dynamic_cast<CBoolParameter*>(m_UserSettings->GetParamForId(5000))
                             : nullptr;
    // Due unless the user has turned it off: a missing setting counts as yes. Even a stored false
    // gives way when the update engine wants the window shown.
    return !choice || choice->GetValue() || (m_UpdateEngine && m_UpdateEngine->IsWelcomeDue());
}

// Makes a new window on each call without looking for an open one; the menu command asks
// IsFrameCommandEnabled before it comes here.
void CMainFrame::OpenWelcomeWindow()
{
    if (!m_MdiArea || !m_WelcomeHost)
        return;
    auto* welcome = new CWelcomeWindow(*m_WelcomeHost);
    QMdiSubWindow* window = m_MdiArea->addSubWindow(
        welcome, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                     | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setObjectName(QStringLiteral("welcomeWindow"));
    // Closing deletes the window and the welcome widget in it, which sends the destroyed signal
    // connected below.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Welcome"));
    // Moved only where there is room to spare; in an area of 1100 by 750 or less it stays where
    // the area put it.
    if (m_MdiArea->width() > 1100 && m_MdiArea->height() > 750)
        window->move(40, 40);
    // Queued: the welcome window also goes with the main window, whose commands are gone by then;
    // a call still waiting goes with this frame.
    connect(
        welcome, &QObject::destroyed, this, [this] { UpdateCommands(); }, Qt::QueuedConnection);
    window->show();
    UpdateCommands();
}

void CMainFrame::OnCheckForUpdates()
{
    CManualUpdateDialog dialog(this, m_UpdateAddresses, m_DeveloperMode, m_Window);
    dialog.exec();
}

void CMainFrame::PlaceWindow()
{
    // The frame the window system draws around the window is known only once it was shown;
    // before, a title bar's height stands for it.
    QSize frame = m_Window->frameGeometry().size() - m_Window->size();
    if (frame.width() <= 0 && frame.height() <= 0)
        frame = QSize(0, m_Window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // The screen's free area less the frame: what the window and its frame fit into.
    const auto room = [&frame](const QScreen* screen) {
        const QRect area = screen->availableGeometry();
        // A free area of 1920 by 1040 with a title bar of 30 leaves 1920 by 1010 for the window's
        // own size.
        return QRect(area.topLeft(), area.size() - frame);
    };
    QSize first(MIN_RESTORED_WIDTH, MIN_RESTORED_HEIGHT + 200);
    if (const QScreen* screen = m_Window->screen())
        first = first.boundedTo(room(screen).size());
    // Set even when the window will be maximised, since this is the size it has before that. It
    // also serves below as the fallback for a width or height not stored.
    m_Window->resize(first);
    // The maximised state itself is not applied here; the stored place and size are simply not
    // used.
    if (BoolParam(m_UserSettings, PARAM_FRAME_MAXIMISED))
        return;
    // A negative position becomes 0, so a stored left of -8 puts the window at the edge. With
    // nothing stored, the present position is kept.
    int left = std::max(0, IntParam(m_UserSettings, PARAM_FRAME_LEFT).value_or(m_Window->x()));
    int top = std::max(0, IntParam(m_UserSettings, PARAM_FRAME_TOP).value_or(m_Window->y()));
    int width = std::max(MIN_RESTORED_WIDTH,
                         IntParam(m_UserSettings, PARAM_FRAME_WIDTH).value_or(m_Window->width()));
    int height =
        std::max(MIN_RESTORED_HEIGHT,
                 IntParam(m_UserSettings, PARAM_FRAME_HEIGHT).value_or(m_Window->height()));
    // A place and size stored on a larger or another screen would open the window partly out of
    // sight; the minimum size gives way to a screen smaller than it.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    // The stored corner lies on no screen, for instance after a monitor was unplugged; the window
    // then goes to the screen it is on now.
    if (!screen)
        screen = m_Window->screen();
    if (screen) {
        const QRect placed = ClampToScreen(QPoint(left, top), QSize(width, height), room(screen));
        left = placed.left();
        top = placed.top();
        width = placed.width();
        height = placed.height();
    }
    if (m_ActivityLog) {
        CUniString line("Setting window position and size: Pos: ");
        line.Append(left);
        line.Append(", ");
        line.Append(top);
        line.Append("  Size: ");
        line.Append(width);
        line.Append("x");
        line.Append(height);
        Log(std::nullopt, line);
    }
    // move places the window with its border while resize sets the inner size, the same pair that
    // OnWindowGeometryChanged stores. Mixing the two would shift or grow the window at each start.
    m_Window->move(left, top);
    m_Window->resize(width, height);
}

void CMainFrame::OnAbout()
{
    // open returns at once, so the command can come again while the box is showing; it must not
    // make a second one.
    if (m_AboutBox)
        return;
    auto* about = new CAboutDlg(m_Prompts, m_Window);
    about->setAttribute(Qt::WA_DeleteOnClose);
    m_AboutBox = about;
    about->open();
}

void CMainFrame::OnToggleLogging()
{
    if (m_ActivityLog)
        m_ActivityLog->SetEnabled(!m_ActivityLog->IsEnabled());
    // Refreshes the check mark of the logging command, which shows the log's real state and not
    // merely that the command was clicked.
    UpdateCommands();
}

void CMainFrame::StartCloseTimer()
{
    // Posted to the frame's event loop, so the timer is made and started in the frame's own thread
    // whichever thread calls.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The timer is made once and used again. Starting it while it runs begins the 300 ms
            // anew.
            if (!m_CloseTimer) {
                m_CloseTimer = new QTimer(this);
                m_CloseTimer->setInterval(300);
                connect(m_CloseTimer, &QTimer::timeout, this, [this] {
                    bool closed = false;
                    // subWindowList returns a copy, so closing windows does not disturb the loop.
                    if (m_MdiArea)
                        for (QMdiSubWindow* window : m_MdiArea->subWindowList()) {
                            auto* child = qobject_cast<CChildFrame*>(window);
                            if (child && child->GetDocument()
                                && child->GetDocument()->IsCloseRequested()) {
                                window->close();
                                // Set even if the window refuses to close, so the next tick tries
                                // again. With one request that succeeds, the first tick closes the
                                // window, the second finds none and stops the timer.
                                closed = true;
                            }
                        }
                    if (!closed)
                        m_CloseTimer->stop();
                    // Sent on each tick, the last one included, after the timer has been stopped.
                    Q_EMIT CloseTimerTicked();
                });
            }
            m_CloseTimer->start();
        },
        Qt::QueuedConnection);
}

} // namespace Ostrel
