#pragma once
// CEditorHost: the program around the documents, as documents, views and dialogs see it: the
// prompts, the settings and GUI parameters, the activity log, the command and status bars and
// the tool windows. The main frame implements it; the program hands it to each document it
// makes (CQuilloraDoc::SetHost), and views and dialogs reach it through their document.
//
// GUI thread only, except Log, IsLogging, LogOperation, LogUndoRedo and ShowMessageLater, which
// any thread may call.

#include "foundation/UniString.h"

#include <memory>
#include <optional>

namespace Ostrel {

class CBackupEngine;
class CDisplayMode;
class CImageSelection;
class CPageXmlValidatorProvider;
class CParameterMap;
class CPromptService;
struct CPromptMessage;
class CQuilloraDoc;

class CEditorHost
{
public:
    virtual ~CEditorHost() = default;

    virtual CPromptService& GetPrompts() const = 0;
    // The message box shows later on the GUI thread; the caller, on any thread, does not wait for
    // it (a worker must never be held up by a box the user has not closed).
    virtual void ShowMessageLater(const CPromptMessage& message) = 0;
    // Borrowed; null when no settings could be read.
    virtual CParameterMap* GetUserSettings() const = 0;
    // Store a GUI parameter, made as an invisible "GUI param" when missing.
    virtual void SetIntGuiParam(int id, int value) = 0;
    virtual void SetBoolGuiParam(int id, bool value) = 0;
    // None when it is missing or of another type.
    virtual std::optional<int> GetIntGuiParam(int id) const = 0;
    // False when it is missing or of another type.
    virtual bool GetBoolGuiParam(int id) const = 0;
    // The folder of the program's files, with a trailing '/'.
    virtual CUniString GetProgramFolder() const = 0;
    // The editor's own folder for temporary files, with a trailing '/'.
    virtual CUniString GetTempFolder() const = 0;
    // The OCR engine's data folder of the program, with a trailing '/'; empty when missing.
    virtual CUniString GetOcrDataFolder() const = 0;
    // The folder the image search of a loading document tries; cleared after each search.
    virtual CUniString GetImageFolder() const = 0;
    // Clears the image folder on the GUI thread, later. Any thread.
    virtual void ForgetImageFolderLater() = 0;
    // Borrowed; null without one.
    virtual CPageXmlValidatorProvider* GetValidatorProvider() const = 0;
    virtual CBackupEngine* GetBackupEngine() const = 0;
    // The image chooser of a loading document; called on the loading thread. Caller owns it.
    virtual std::unique_ptr<CImageSelection> CreateImageSelection() const = 0;
    // Whether a document other than this one (borrowed) has the file at path open, under that
    // path or another one of the same file.
    virtual bool IsOpenInAnotherDocument(const CUniString& path,
                                         const CQuilloraDoc* document) const = 0;
    // A saved or loaded document goes to the top of the recent-documents list.
    virtual void AddRecentDocument(const CUniString& path, const CUniString& colourImage,
                                   const CUniString& bilevelImage) = 0;

    // One activity-log line; no title writes "No Doc".
    virtual void Log(const std::optional<CUniString>& documentTitle, const CUniString& text) = 0;
    virtual bool IsLogging() const = 0;
    virtual void LogOperation(const CUniString& operationLogMessage) = 0;
    virtual void LogUndoRedo(const CUniString& operationLogMessage, bool isUndo) = 0;

    // The enabling pass of the commands.
    virtual void UpdateCommands() = 0;
    // Triggers the command's action when it is enabled.
    virtual void TriggerCommand(int id) = 0;
    // Closes, on a timer, the document windows whose document asked to be closed. Any thread.
    virtual void StartCloseTimer() = 0;
    // The main frame's status text.
    virtual void SetStatusText(const CUniString& text) = 0;
    // The ribbon shows the category of the display level; null: the first category.
    virtual void ShowRibbonCategory(const CDisplayMode* mode) = 0;

    // Tool windows: each refreshes itself for the active document while it shows.
    virtual void UpdatePropertiesDialog() = 0;
    // False while the text window is missing or hidden.
    virtual bool UpdateTextDialog(bool force) = 0;
    // rebuild also marks a hidden reading-order window, so that it rebuilds when next shown.
    virtual void UpdateReadingOrderDialog(bool rebuild) = 0;
    // After an algorithm's result was taken over, or a change that no layout listener hears of
    // (a region's type): the regions window is marked for refilling and refilled for the
    // document (borrowed) when it shows.
    virtual void RefillRegionsDialog(CQuilloraDoc* document) = 0;
    virtual void UpdateToolWindows(bool rebuild) = 0;
    // The tool windows show the name of the document they follow again, which a Save As changes.
    virtual void UpdateToolWindowTitles() = 0;
    // The pending edits of the visible region properties and text windows are applied.
    virtual void ApplyToolWindowChanges() = 0;
    // Before a save: the pending edits of the text, properties and metadata windows are applied.
    virtual void ApplyPendingEdits() = 0;
    // Whether the text window or the properties or metadata window holds edits not yet applied.
    virtual bool HasPendingEdits() const = 0;
    // Before a close: each of those windows asks whether to apply its pending edits; false when
    // the user cancelled.
    virtual bool QueryApplyPendingEdits() = 0;
    virtual bool IsTextDialogVisible() const = 0;
    // The line of the visible text window's box that holds its caret; empty while the window is
    // missing or hidden.
    virtual CUniString GetTextDialogCurrentLine() = 0;
    // Whether the reading order window shows its reading-order tab.
    virtual bool IsReadingOrderTabShown() const = 0;
    // The reading order window, when it shows, adds the selected regions of the document
    // (borrowed), under its lock.
    virtual void AddSelectedRegionsToReadingOrder(CQuilloraDoc* document) = 0;
};

} // namespace Ostrel
