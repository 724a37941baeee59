#pragma once
// Test support: the program around a document (CEditorHost) without the main frame: prompts from
// a script, GUI parameters in a map of its own (empty, or the shipped defaults), the shipped
// schemas when asked for, images loaded without the image dialog, and a record of the log lines,
// the status text, the commands triggered and the calls that refresh windows. Tests of the
// folders below the program use it.

#include "document/EditorHost.h"
#include "document/ImageSelection.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/DocumentLayout.h"
#include "support/ScriptedPromptService.h"
#include "support/StandInImageSelection.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace TestSupport {

class StandInHost : public Ostrel::CEditorHost
{
public:
    StandInHost() = default;
    ~StandInHost() override
    {
        // Layouts made after this host must not take defaults from its freed settings.
        if (Ostrel::CDocumentLayout::GetDefaultValues() == &m_Settings)
            Ostrel::CDocumentLayout::SetDefaultValues(nullptr);
        m_Settings.DeleteAll();
    }
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    Ostrel::CPromptService& GetPrompts() const override { return m_Prompts; }
    // Asked of the scripted prompts when the GUI thread next takes its events; dropped when the
    // host is gone by then.
    void ShowMessageLater(const Ostrel::CPromptMessage& message) override
    {
        QMetaObject::invokeMethod(
            &m_Later, [this, message] { m_Prompts.ShowMessage(message); }, Qt::QueuedConnection);
    }
    Ostrel::CParameterMap* GetUserSettings() const override { return &m_Settings; }
    void SetIntGuiParam(int id, int value) override
    {
        auto* number = dynamic_cast<Ostrel::CIntParameter*>(m_Settings.GetParamForId(id));
        if (!number) {
            number = new Ostrel::CIntParameter("GUI param", "", value, 0, 0, 0);
            number->SetId(id);
            m_Settings.Add(number);
        }
        number->SetValue(value);
    }
    void SetBoolGuiParam(int id, bool value) override
    {
        auto* flag = dynamic_cast<Ostrel::CBoolParameter*>(m_Settings.GetParamForId(id));
        if (!flag) {
            flag = new Ostrel::CBoolParameter("GUI param", "", value);
            flag->SetId(id);
            m_Settings.Add(flag);
        }
        flag->SetValue(value);
    }
    std::optional<int> GetIntGuiParam(int id) const override
    {
        const auto* number = dynamic_cast<Ostrel::CIntParameter*>(m_Settings.GetParamForId(id));
        return number ? std::optional<int>(number->GetValue()) : std::nullopt;
    }
    bool GetBoolGuiParam(int id) const override
    {
        const auto* flag = dynamic_cast<Ostrel::CBoolParameter*>(m_Settings.GetParamForId(id));
        return flag && flag->GetValue();
    }
    Ostrel::CUniString GetProgramFolder() const override { return m_ProgramFolder; }
    Ostrel::CUniString GetTempFolder() const override { return m_TempFolder; }
    Ostrel::CUniString GetOcrDataFolder() const override { return m_OcrDataFolder; }
    Ostrel::CUniString GetImageFolder() const override { return {}; }
    void ForgetImageFolderLater() override {}
    Ostrel::CPageXmlValidatorProvider* GetValidatorProvider() const override
    {
        return m_Validators.get();
    }
    Ostrel::CBackupEngine* GetBackupEngine() const override { return nullptr; }
    std::unique_ptr<Ostrel::CImageSelection> CreateImageSelection() const override
    {
        return std::make_unique<StandInImageSelection>();
    }
    bool IsOpenInAnotherDocument(const Ostrel::CUniString&,
                                 const Ostrel::CQuilloraDoc*) const override
    {
        return false;
    }
    void AddRecentDocument(const Ostrel::CUniString&, const Ostrel::CUniString&,
                           const Ostrel::CUniString&) override
    {
    }

    void Log(const std::optional<Ostrel::CUniString>&, const Ostrel::CUniString& text) override
    {
        {
            std::lock_guard<std::mutex> guard(m_LogLock);
            m_Log.push_back(text);
        }
        if (m_LogHook)
            m_LogHook(text);
    }
    // Called with every line logged, on the thread that logs it, to look at the program at
    // that moment; set before anything logs.
    void SetLogHook(std::function<void(const Ostrel::CUniString&)> hook)
    {
        m_LogHook = std::move(hook);
    }
    bool IsLogging() const override { return true; }
    void LogOperation(const Ostrel::CUniString& message) override { Log(std::nullopt, message); }
    void LogUndoRedo(const Ostrel::CUniString& message, bool) override
    {
        Log(std::nullopt, message);
    }

    void UpdateCommands() override { ++m_CommandUpdates; }
    void TriggerCommand(int id) override { m_Triggered.push_back(id); }
    void StartCloseTimer() override {}
    void SetStatusText(const Ostrel::CUniString& text) override { m_StatusText = text; }
    void ShowRibbonCategory(const Ostrel::CDisplayMode*) override {}

    void UpdatePropertiesDialog() override { ++m_WindowUpdates; }
    bool UpdateTextDialog(bool) override
    {
        ++m_WindowUpdates;
        return false;
    }
    void UpdateReadingOrderDialog(bool) override { ++m_WindowUpdates; }
    void RefillRegionsDialog(Ostrel::CQuilloraDoc*) override { ++m_RegionsRefills; }
    void UpdateToolWindows(bool) override { ++m_WindowUpdates; }
    void UpdateToolWindowTitles() override {}
    void ApplyToolWindowChanges() override {}
    void ApplyPendingEdits() override {}
    bool QueryApplyPendingEdits() override { return true; }
    bool HasPendingEdits() const override { return false; }
    bool IsTextDialogVisible() const override { return m_TextWindowShown; }
    Ostrel::CUniString GetTextDialogCurrentLine() override
    {
        return m_TextWindowShown ? m_TextWindowLine : Ostrel::CUniString();
    }
    bool IsReadingOrderTabShown() const override { return m_ReadingOrderTabShown; }
    void AddSelectedRegionsToReadingOrder(Ostrel::CQuilloraDoc*) override {}

    // The settings the program starts with when the user has none of their own.
    void UseShippedSettings()
    {
        Ostrel::CMsXmlParameterReader reader;
        Ostrel::CParameterMap* defaults =
            reader.ReadParameters(OSTREL_PROGRAM_DIR "/default_settings.xml");
        ASSERT_NE(defaults, nullptr);
        m_Settings.MergeWith(defaults, false);
        defaults->DeleteAll();
        delete defaults;
    }
    // Documents made after this read and write PAGE files checked against the shipped schemas.
    void UseShippedSchemas()
    {
        m_Validators = std::make_unique<Ostrel::CPageXmlValidatorProvider>(
            Ostrel::CUniString(OSTREL_PROGRAM_DIR "/"));
    }
    // With a trailing '/'.
    void SetProgramFolder(const QString& folder) { m_ProgramFolder = Ostrel::CUniString(folder); }
    void SetReadingOrderTabShown(bool shown) { m_ReadingOrderTabShown = shown; }
    // A text window that shows, its caret in that line.
    void ShowTextWindow(const Ostrel::CUniString& currentLine)
    {
        m_TextWindowShown = true;
        m_TextWindowLine = currentLine;
    }
    void HideTextWindow() { m_TextWindowShown = false; }
    // Both with a trailing '/'.
    void SetTempFolder(const QString& folder) { m_TempFolder = Ostrel::CUniString(folder); }
    void SetOcrDataFolder(const QString& folder) { m_OcrDataFolder = Ostrel::CUniString(folder); }

    ScriptedPromptService& Prompts() { return m_Prompts; }
    std::vector<Ostrel::CUniString> LogLines() const
    {
        std::lock_guard<std::mutex> guard(m_LogLock);
        return m_Log;
    }
    int CommandUpdates() const { return m_CommandUpdates; }
    int WindowUpdates() const { return m_WindowUpdates; }
    int RegionsRefills() const { return m_RegionsRefills; }
    Ostrel::CUniString StatusText() const { return m_StatusText; }
    // The commands the documents and views triggered, in order.
    const std::vector<int>& Triggered() const { return m_Triggered; }

private:
    mutable ScriptedPromptService m_Prompts;
    // The context of the messages posted to the GUI thread.
    QObject m_Later;
    mutable Ostrel::CParameterMap m_Settings;
    mutable std::mutex m_LogLock;
    std::vector<Ostrel::CUniString> m_Log;
    std::function<void(const Ostrel::CUniString&)> m_LogHook;
    int m_CommandUpdates = 0;
    int m_WindowUpdates = 0;
    int m_RegionsRefills = 0;
    Ostrel::CUniString m_StatusText;
    Ostrel::CUniString m_ProgramFolder;
    Ostrel::CUniString m_TempFolder;
    Ostrel::CUniString m_OcrDataFolder;
    bool m_ReadingOrderTabShown = false;
    bool m_TextWindowShown = false;
    Ostrel::CUniString m_TextWindowLine;
    std::unique_ptr<Ostrel::CPageXmlValidatorProvider> m_Validators;
    std::vector<int> m_Triggered;
};

} // namespace TestSupport
