#pragma once
// CMainFrame: the editor's one main window and its service object. The service side (settings,
// folders, GUI parameters, activity log, recent documents, text filter, schema validators) works
// without a window; Create builds the window (CMainFrameWindow) with the ribbon, the document
// area and the status bar. Documents, views and dialogs see it as their CEditorHost, handed to
// each document; the rest of the program reaches it through GetMainFrame().
//
// GUI thread only, except Log, IsLogging, LogOperation and LogUndoRedo, which any thread may call.

#include "app/InstanceHandOver.h"
#include "app/UpdateEngine.h"
#include "dialogs/objects/ObjectDialogHost.h"
#include "dialogs/objects/ToolWindowFactory.h"
#include "document/EditorHost.h"
#include "foundation/UniString.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QKeyEvent;
class QLabel;
class QMdiArea;
class QTemporaryDir;
class QTimer;

namespace Ostrel {

class CActivityLog;
class CBackupEngine;
class CChildFrame;
class CCommands;
class CMainFrameWindow;
class CParameterMap;
class CPageXmlValidatorProvider;
class CPromptService;
class CPropertiesDialog;
class CQuilloraApp;
class CReadingOrderDialog;
class CRegionsDialog;
class CSettingsDialog;
class CToolWindow;
class CQuilloraDoc;
class CQuilloraView;
class CFrameWelcomeHost;
class CRecentDocumentEntry;
class CRecentDocuments;
class CRibbonWithoutMinimize;
class CTextDialog;
class CTextFilter;
class CUpdateEngine;

class CMainFrame : public QObject,
                   public CObjectDialogHost,
                   public CHandOverReceiver,
                   public CEditorHost
{
    Q_OBJECT
public:
    static constexpr int STATUS_PANE_TEXT = 120;
    static constexpr int STATUS_PANE_EXTRA = 121;

    // prompts: borrowed, outlives the frame. programFolder: the folder of the program's files
    // with a trailing '/'; empty for the folder of the program file. A QApplication must exist.
    explicit CMainFrame(CPromptService& prompts, const CUniString& programFolder = CUniString());
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The one frame, or null.
    static CMainFrame* GetMainFrame();

    // Builds the window: ribbon, status bar, document area; reads the settings, places the
    // window and makes the recent-documents list. False when the window could not be built.
    bool Create();

    CMainFrameWindow* GetWindow() const { return m_Window; }
    CRibbonWithoutMinimize* GetRibbon() const { return m_Ribbon; }
    QMdiArea* GetMdiArea() const { return m_MdiArea; }
    CCommands* GetCommands() const { return m_Commands; }
    // Pane 120 or 121 of the status bar; null for another id or before Create.
    QLabel* GetStatusPane(int id) const;
    // The active document window, its view and its document, or null.
    CChildFrame* GetActiveChildFrame() const;
    CQuilloraView* GetActiveView() const;
    CQuilloraDoc* GetActiveDocument() const;

    // Settings: read at creation, written when the frame closes.
    void LoadSettings();
    // False when the settings file could not be written (the previous one is then unchanged);
    // errorMessage (may be null) then names the file and the reason.
    bool SaveSettings(CUniString* errorMessage = nullptr);
    // Borrowed; null when no settings could be read.
    CParameterMap* GetUserSettings() const override { return m_UserSettings; }
    CParameterMap* GetDefaultSettings() const { return m_DefaultSettings; }
    // Store a GUI parameter, made as an invisible "GUI param" when missing; nothing without a
    // user settings map. A bounded int is clamped to its bounds.
    void SetIntGuiParam(int id, int value) override;
    void SetBoolGuiParam(int id, bool value) override;
    // The value of an int GUI parameter; none when it is missing or of another type.
    std::optional<int> GetIntGuiParam(int id) const override;
    // A bool GUI parameter; false when it is missing or of another type.
    bool GetBoolGuiParam(int id) const override;

    CUniString GetProgramFolder() const override { return m_ProgramFolder; }
    CUniString GetUserDataFolder() const { return m_SettingsFolder; }
    CUniString GetBackupFolder() const { return m_BackupFolder; }
    CUniString GetLogFolder() const { return m_LogFolder; }
    CUniString GetTempFolder() const override { return m_TempFolder; }
    CUniString GetOcrDataFolder() const override { return m_OcrDataFolder; }
    CUniString GetImageFolder() const override { return m_ImageFolder; }
    void SetImageFolder(const CUniString& folder) { m_ImageFolder = folder; }
    void ForgetImageFolderLater() override;
    CUniString GetUserGuideFile() const { return m_UserGuideFile; }
    CUniString GetIntroductionFile() const { return m_IntroductionFile; }
    // The maker's addresses of quillora.ini's [update] section, empty unless configured.
    const CUpdateAddresses& GetUpdateAddresses() const { return m_UpdateAddresses; }
    // The automatic update check, started by Create; null before.
    CUpdateEngine* GetUpdateEngine() const { return m_UpdateEngine.get(); }
    // Whether the welcome window opens at this start: as the user chose (5000, missing: yes), or
    // once for a newer build the update check reported.
    bool IsWelcomeDueAtStart() const;
    // A new welcome window in the document area.
    void OpenWelcomeWindow();
    // The user's update check in the modal "Quillora Update".
    void OnCheckForUpdates();
    bool IsDeveloperMode() const override { return m_DeveloperMode; }
    void SetDeveloperMode(bool on) { m_DeveloperMode = on; }
    int GetDisplayDpiX() const { return m_DpiX; }
    int GetDisplayDpiY() const { return m_DpiY; }
    // Borrowed.
    CPageXmlValidatorProvider* GetValidatorProvider() const override
    {
        return m_ValidatorProvider.get();
    }
    CRecentDocuments* GetRecentDocuments() const { return m_RecentDocuments.get(); }
    CActivityLog* GetActivityLog() const { return m_ActivityLog.get(); }
    // Null before the settings are read.
    CBackupEngine* GetBackupEngine() const override { return m_BackupEngine.get(); }
    CPromptService& GetPrompts() const override { return m_Prompts; }
    void ShowMessageLater(const CPromptMessage& message) override;
    std::unique_ptr<CImageSelection> CreateImageSelection() const override;
    bool IsOpenInAnotherDocument(const CUniString& path,
                                 const CQuilloraDoc* document) const override;
    void AddRecentDocument(const CUniString& path, const CUniString& colourImage,
                           const CUniString& bilevelImage) override;

    CTextFilter* GetImplicitReplacementFilter() override;
    std::vector<std::pair<int, CUniString>>
    ApplyAttributeSortOrder(const CUniString& schemaType,
                            const std::map<int, CUniString>& choices) override;
    void RefreshTextAndPropertiesDialogs(int attributeId) override;
    void ResetSettings() override;
    CTextDialog* GetShownTextDialog() override;
    CTextDialog* OpenTextDialog() override;
    // The text window shows the active document (force: refilled); false while it is missing or
    // hidden.
    bool UpdateTextDialog(bool force) override;
    // The reading-order window, when it shows, refills itself for the active document on the
    // tab it shows; rebuild: fully.
    void UpdateReadingOrderDialog(bool rebuild) override;
    void RefillRegionsDialog(CQuilloraDoc* document) override;
    // Tool windows: made on first use by the factory (borrowed, may be null), placed from their
    // stored positions, shown and refreshed for the active document.
    void SetToolWindowFactory(CToolWindowFactory* factory) { m_ToolWindowFactory = factory; }
    void ShowPropertiesDialog();
    void ShowMetaDataDialog();
    void ShowReadingOrderDialog(bool readingOrderTab);
    // "Reading order dialogue" and "Layers...": the window lists regions, so the view goes to
    // the regions level first; the window shows only when it got there.
    void OnReadingOrderCommand(bool readingOrderTab);
    void ShowRegionsDialog(int tab) override;
    void ShowSettingsDialog();
    void ShowTextDialog();
    // Each refreshes its window for the active document while it shows.
    void UpdatePropertiesDialog() override;
    void UpdateMetaDataDialog();
    void RefreshReadingOrderDialog(bool readingOrderTab);
    void UpdateRegionsDialog();
    // All of them; a document that is not ready yet is refreshed by its view's ready step.
    void UpdateToolWindows(bool rebuild) override;
    void UpdateToolWindowTitles() override;
    // The tool windows with pending edits; null while they do not exist.
    CTextDialog* GetTextDialog() const;
    CPropertiesDialog* GetPropertiesDialog() const;
    CPropertiesDialog* GetMetaDataDialog() const;
    bool IsTextDialogVisible() const override;
    CUniString GetTextDialogCurrentLine() override;
    bool IsToolWindowVisible(ToolWindowKind kind) const
    {
        return GetVisibleToolWindow(kind) != nullptr;
    }
    // The pending edits of the visible region properties and text windows are applied.
    void ApplyToolWindowChanges() override;
    void ApplyPendingEdits() override;
    bool QueryApplyPendingEdits() override;
    bool HasPendingEdits() const override;
    // The reading order and layers window; null until it is made. Borrowed.
    CReadingOrderDialog* GetReadingOrderDialog() const;
    // Takes a reading-order window made elsewhere (borrowed; null forgets it).
    void SetReadingOrderDialog(CReadingOrderDialog* window);
    // Whether it is shown with its reading-order tab (not the layers tab).
    bool IsReadingOrderTabShown() const override;
    void AddSelectedRegionsToReadingOrder(CQuilloraDoc* document) override;

    // One activity-log line; no title writes "No Doc".
    void Log(const std::optional<CUniString>& documentTitle, const CUniString& text) override;
    bool IsLogging() const override;
    void LogOperation(const CUniString& operationLogMessage) override;
    void LogUndoRedo(const CUniString& operationLogMessage, bool isUndo) override;

    // The enabling pass of the commands; runs whenever the state it reads changes.
    void UpdateCommands() override;
    void TriggerCommand(int id) override;
    void SetStatusText(const CUniString& text) override;
    void ShowRibbonCategory(const CDisplayMode* mode) override;
    // The keys handled before the shortcuts; true when the key is consumed.
    bool PreTranslateKey(QKeyEvent* event);
    // When the frame's window becomes active again (a modal dialog closed) without a focus of
    // its own, the focus returns to the widget that had it, else to the active view.
    void RestoreFocus();
    // A document window became active: the tool windows follow it, and the ribbon shows the
    // category of its view's level.
    void OnChildActivated(CChildFrame* child);
    // Closing: the tool windows and the view store their state, the documents ask to be saved;
    // only once closing is certain are the settings written, the backups stopped and the UI
    // font removed. False when the user cancelled.
    bool OnClose();
    // After a document window went: without an active one the ribbon shows its first category.
    void OnDocumentWindowClosed();
    // Records the window's place and size (10001 to 10005).
    void OnWindowGeometryChanged();

    // The About box, opened window-modal; null while none is open.
    QWidget* GetAboutBox() const { return m_AboutBox; }

    // Timer 5 (300 ms): each tick closes the document windows whose document asked to be
    // closed, and stops when none is left. Any thread.
    void StartCloseTimer() override;
    // Files: a layout file, an image (a new document), or the "File Type not Supported" box.
    // The path is used as given, its case included.
    void OpenFileByType(const CUniString& path);
    // A document of the recent-documents list, with its images.
    void OpenRecentDocument(const CRecentDocumentEntry& entry);
    // Dropped files, in their order.
    void OnDropFiles(const QStringList& paths);
    // A file handed over by another instance: opened as dropped (an empty name is ignored), then
    // the window comes to the front. Files of a type the editor does not open are collected for
    // half a second and named together in one "File Type not Supported" box.
    void OnFileHandedOver(const CUniString& path) override;
    // The instance hand-over that counts the running instances; borrowed, may be null.
    void SetInstanceHandOver(CInstanceHandOver* handOver) { m_HandOver = handOver; }
    // The first activation of the window: looks for automatic backups left by an abnormal end.
    void OnFirstActivation();
    // Command 33190: forgets the stored window positions and centres the tool windows.
    void OnResetWindowPositions();
    // Command 131: a small dialog over the document windows.
    void OnWindowManager();
    // Places window at the stored position and, with size ids above 0, size while that place
    // lies on the screen clear of the page and of the other tool windows (GetToolWindowFrame);
    // else, and without a stored position, at its first place beside the document area.
    void RestoreDialogPosition(QWidget* window, int leftId, int topId, int widthId, int heightId);
    // The rectangle at topLeft of size, moved onto the screen's rectangle; a size larger than
    // the screen is cut to it. Any numbers, however large, give a place on the screen.
    static QRect ClampToScreen(QPoint topLeft, QSize size, QRect screen);
    // The application object; borrowed, null while there is none.
    void SetApplication(CQuilloraApp* app) { m_App = app; }

    // The enabling and check rules of the commands that the application object carries.
    struct CViewCommandRules
    {
        std::function<bool(int id)> enabled;
        std::function<bool(int id)> checked;
    };
    // Makes the rules of one enabling pass: the state they read (the selection resolved against
    // a big page among it) is taken once a pass, not once a command.
    void SetViewCommandRules(std::function<CViewCommandRules()> make)
    {
        m_MakeViewCommandRules = std::move(make);
    }

Q_SIGNALS:
    // After each tick of timer 5, once its windows were closed.
    void CloseTimerTicked();

private:
    void ConnectCommands();
    // Keeps the host of the last PAGE file read in the user settings, for the next start.
    void RememberLastPageHost();
    void ShowHandedOverUnsupported();
    void PlaceWindow();
    void OnAbout();
    void OnToggleLogging();
    bool IsFrameCommandEnabled(int id) const;
    // The tool window of the kind, made, placed and shown; null when it cannot be made.
    CToolWindow* ShowToolWindow(ToolWindowKind kind);
    // Moves the tool window, not shown yet, to its first place (ToolWindowPlacement.h), shrunk
    // where that keeps the page clear; ignored: tool windows that are not in its way.
    void PlaceToolWindowFirst(QWidget* window, const std::set<QWidget*>& ignored = {}) const;
    // The frame of that first place; null without a screen or a document area.
    QRect GetFirstToolWindowFrame(QWidget* window, const std::set<QWidget*>& ignored = {}) const;
    // Moves the tool window to the frame, resized to it.
    void MoveToolWindowTo(QWidget* window, const QRect& frame) const;
    // The frames of the tool windows but window that show, less the ignored ones.
    std::vector<QRect> GetOtherToolWindowFrames(const QWidget* window,
                                                const std::set<QWidget*>& ignored = {}) const;
    // The frame of the tool window, not shown, at its remembered place (its inside, whose size
    // it takes) where that stays clear (ToolWindowPlacement.h), else at its first place; null
    // without a screen or a document area.
    QRect GetToolWindowFrame(QWidget* window, const QRect& remembered) const;
    // The frame the window system puts round the main window and the tool windows that show,
    // the largest on each side, taken for a tool window about to show: none is known before a
    // window shows.
    QMargins GetFrameMargins() const;
    CToolWindow* GetToolWindow(ToolWindowKind kind) const;
    // The tool window of the kind while it exists and shows, else null.
    CToolWindow* GetVisibleToolWindow(ToolWindowKind kind) const;
    // Stores each tool window's place and runs the close step of those that show; false, at the
    // window whose question the user cancelled, when one stays.
    bool CloseToolWindows();
    // The tool windows that show, with their places.
    std::vector<std::pair<CToolWindow*, QRect>> GetShownToolWindows() const;
    // Shows the windows again at their places, refreshed for the active document.
    void ShowToolWindowsAgain(const std::vector<std::pair<CToolWindow*, QRect>>& shown);
    // The active document when its view is ready, else null.
    CQuilloraDoc* GetReadyDocument() const;

    CPromptService& m_Prompts;
    CMainFrameWindow* m_Window = nullptr;
    CCommands* m_Commands = nullptr;
    CRibbonWithoutMinimize* m_Ribbon = nullptr;
    QMdiArea* m_MdiArea = nullptr;
    QLabel* m_StatusPaneText = nullptr;
    QLabel* m_StatusPaneExtra = nullptr;
    CUniString m_ProgramFolder;
    CParameterMap* m_UserSettings = nullptr;
    CParameterMap* m_DefaultSettings = nullptr;
    CUniString m_SettingsFile;
    CUniString m_SettingsFolder;
    CUniString m_UiFontFile;
    CUniString m_SortOrderFile;
    std::unique_ptr<CPageXmlValidatorProvider> m_ValidatorProvider;
    CUniString m_BackupFolder;
    // The backup folder is the editor's alone (not the settings folder it falls back to).
    bool m_BackupFolderOwn = false;
    CUniString m_LogFolder;
    CUniString m_UserGuideFile;
    CUniString m_IntroductionFile;
    CUniString m_ImageFolder;
    CUniString m_TempFolder;
    // The run's own temporary folder, removed with the frame; null when it could not be made.
    std::unique_ptr<QTemporaryDir> m_TempRun;
    CUniString m_OcrDataFolder;
    std::unique_ptr<CTextFilter> m_TextFilter;
    std::unique_ptr<CActivityLog> m_ActivityLog;
    std::unique_ptr<CBackupEngine> m_BackupEngine;
    std::unique_ptr<CRecentDocuments> m_RecentDocuments;
    CUpdateAddresses m_UpdateAddresses;
    std::unique_ptr<CUpdateEngine> m_UpdateEngine;
    std::unique_ptr<CFrameWelcomeHost> m_WelcomeHost;
    bool m_DeveloperMode = false;
    int m_DpiX = 96;
    int m_DpiY = 96;
    QPointer<QWidget> m_AboutBox;
    // The last widget of the frame's window that had the focus.
    QPointer<QWidget> m_LastFocus;
    // The document window whose activation is being announced: the area names it current only
    // after the window's own announcement, which the tool windows follow.
    QPointer<CChildFrame> m_ActivatingChild;
    std::unique_ptr<QObject> m_KeyFilter;
    QTimer* m_CloseTimer = nullptr;
    std::function<CViewCommandRules()> m_MakeViewCommandRules;
    CQuilloraApp* m_App = nullptr;
    CToolWindowFactory* m_ToolWindowFactory = nullptr;
    // The tool windows made so far; their windows are children of the frame's window.
    std::map<ToolWindowKind, CToolWindow*> m_ToolWindows;
    // Hidden tool windows whose places were reset: placed as the first time when shown next.
    std::set<ToolWindowKind> m_ToolWindowsToPlace;
    CInstanceHandOver* m_HandOver = nullptr;
    // Handed-over files of a type the editor does not open, not yet told.
    QStringList m_HandedOverUnsupported;
};

} // namespace Ostrel
