#pragma once
// CMainFrame: the editor's one main window and its service object. The service side (settings,
// folders, GUI parameters, activity log, recent documents, text filter, schema validators) works
// without a window; Create builds the window (CMainFrameWindow) with the ribbon, the document
// area and the status bar. Every other part of the editor reaches it through GetMainFrame().
//
// GUI thread only, except Log, IsLogging, LogOperation and LogUndoRedo, which any thread may call.

#include "dialogs/objects/ObjectDialogHost.h"
#include "foundation/UniString.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QMdiArea;
class QTimer;

namespace Ostrel {

class CActivityLog;
class CChildFrame;
class CCommands;
class CMainFrameWindow;
class CParameterMap;
class CPageXmlValidatorProvider;
class CPromptService;
class CPropertiesDialog;
class CReadingOrderDialog;
class CQuilloraDoc;
class CQuilloraView;
class CRecentDocuments;
class CRibbonWithoutMinimize;
class CTextDialog;
class CTextFilter;

class CMainFrame : public QObject, public CObjectDialogHost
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
    void SaveSettings();
    // Borrowed; null when no settings could be read.
    CParameterMap* GetUserSettings() const { return m_UserSettings; }
    CParameterMap* GetDefaultSettings() const { return m_DefaultSettings; }
    // Store a GUI parameter, made as an invisible "GUI param" when missing; nothing without a
    // user settings map. A bounded int is clamped to its bounds.
    void SetIntGuiParam(int id, int value);
    void SetBoolGuiParam(int id, bool value);
    // The value of an int GUI parameter; none when it is missing or of another type.
    std::optional<int> GetIntGuiParam(int id) const;
    // A bool GUI parameter; false when it is missing or of another type.
    bool GetBoolGuiParam(int id) const;

    CUniString GetProgramFolder() const { return m_ProgramFolder; }
    CUniString GetUserDataFolder() const { return m_SettingsFolder; }
    CUniString GetBackupFolder() const { return m_BackupFolder; }
    CUniString GetLogFolder() const { return m_LogFolder; }
    CUniString GetTempFolder() const { return m_TempFolder; }
    CUniString GetOcrDataFolder() const { return m_OcrDataFolder; }
    CUniString GetImageFolder() const { return m_ImageFolder; }
    void SetImageFolder(const CUniString& folder) { m_ImageFolder = folder; }
    CUniString GetUserGuideFile() const { return m_UserGuideFile; }
    CUniString GetIntroductionFile() const { return m_IntroductionFile; }
    bool IsDeveloperMode() const { return m_DeveloperMode; }
    void SetDeveloperMode(bool on) { m_DeveloperMode = on; }
    int GetDisplayDpiX() const { return m_DpiX; }
    int GetDisplayDpiY() const { return m_DpiY; }
    // Borrowed.
    CPageXmlValidatorProvider* GetValidatorProvider() const { return m_ValidatorProvider.get(); }
    CRecentDocuments* GetRecentDocuments() const { return m_RecentDocuments.get(); }
    CActivityLog* GetActivityLog() const { return m_ActivityLog.get(); }
    CPromptService& GetPrompts() const { return m_Prompts; }

    CTextFilter* GetImplicitReplacementFilter() override;
    std::vector<std::pair<int, CUniString>>
    ApplyAttributeSortOrder(const CUniString& schemaType,
                            const std::map<int, CUniString>& choices) override;
    void RefreshTextAndPropertiesDialogs(int attributeId) override;
    // The text window shows the active document (force: refilled); false while it is missing or
    // hidden.
    bool UpdateTextDialog(bool force);
    // The reading-order window, when it shows, refills itself for the active document on the
    // tab it shows; rebuild: fully.
    void UpdateReadingOrderDialog(bool rebuild);
    // The tool windows with pending edits; null while they do not exist.
    CTextDialog* GetTextDialog() const { return m_TextDialog; }
    CPropertiesDialog* GetPropertiesDialog() const { return m_PropertiesDialog; }
    CPropertiesDialog* GetMetaDataDialog() const { return m_MetaDataDialog; }
    bool IsTextDialogVisible() const;
    // The region properties window shows the active document when it is visible.
    void UpdatePropertiesDialog();
    // The pending edits of the visible region properties and text windows are applied.
    void ApplyToolWindowChanges();
    // The reading order and layers window; null until it is made. Borrowed.
    CReadingOrderDialog* GetReadingOrderDialog() const { return m_ReadingOrderDialog; }
    void SetReadingOrderDialog(CReadingOrderDialog* window) { m_ReadingOrderDialog = window; }
    // Whether it is shown with its reading-order tab (not the layers tab).
    bool IsReadingOrderTabShown() const;

    // One activity-log line; no title writes "No Doc".
    void Log(const std::optional<CUniString>& documentTitle, const CUniString& text);
    bool IsLogging() const;
    void LogOperation(const CUniString& operationLogMessage);
    void LogUndoRedo(const CUniString& operationLogMessage, bool isUndo);

    // The enabling pass of the commands; runs whenever the state it reads changes.
    void UpdateCommands();
    // The keys handled before the shortcuts; true when the key is consumed.
    bool PreTranslateKey(QKeyEvent* event);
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
    void StartCloseTimer();
    // The enabling rule of the commands that the application object carries.
    void SetViewCommandRule(std::function<bool(int id)> enabled)
    {
        m_ViewCommandRule = std::move(enabled);
    }
    // The check rule of the commands that the application object carries.
    void SetViewCheckRule(std::function<bool(int id)> checked)
    {
        m_ViewCheckRule = std::move(checked);
    }

Q_SIGNALS:
    // After each tick of timer 5, once its windows were closed.
    void CloseTimerTicked();

private:
    void ConnectCommands();
    void PlaceWindow();
    void OnAbout();
    void OnToggleLogging();

    CPromptService& m_Prompts;
    CMainFrameWindow* m_Window = nullptr;
    CCommands* m_Commands = nullptr;
    CRibbonWithoutMinimize* m_Ribbon = nullptr;
    QMdiArea* m_MdiArea = nullptr;
    QLabel* m_StatusPaneText = nullptr;
    QLabel* m_StatusPaneExtra = nullptr;
    // Tool windows, null until they are first shown.
    CPropertiesDialog* m_PropertiesDialog = nullptr;
    CPropertiesDialog* m_MetaDataDialog = nullptr;
    CTextDialog* m_TextDialog = nullptr;
    CReadingOrderDialog* m_ReadingOrderDialog = nullptr;
    CUniString m_ProgramFolder;
    CParameterMap* m_UserSettings = nullptr;
    CParameterMap* m_DefaultSettings = nullptr;
    CUniString m_SettingsFile;
    CUniString m_SettingsFolder;
    CUniString m_UiFontFile;
    CUniString m_SortOrderFile;
    std::unique_ptr<CPageXmlValidatorProvider> m_ValidatorProvider;
    CUniString m_BackupFolder;
    CUniString m_LogFolder;
    CUniString m_UserGuideFile;
    CUniString m_IntroductionFile;
    CUniString m_ImageFolder;
    CUniString m_TempFolder;
    CUniString m_OcrDataFolder;
    std::unique_ptr<CTextFilter> m_TextFilter;
    std::unique_ptr<CActivityLog> m_ActivityLog;
    std::unique_ptr<CRecentDocuments> m_RecentDocuments;
    bool m_DeveloperMode = false;
    int m_DpiX = 96;
    int m_DpiY = 96;
    QPointer<QWidget> m_AboutBox;
    std::unique_ptr<QObject> m_KeyFilter;
    QTimer* m_CloseTimer = nullptr;
    std::function<bool(int id)> m_ViewCommandRule;
    std::function<bool(int id)> m_ViewCheckRule;
};

} // namespace Ostrel
