#pragma once
// CActivityLog: the record of what the user does, sent line by line to the outside logger
// program (CLogging), which is started with the first line written. Off after construction.
// Lines come from the GUI thread and from workers; the logger is made exactly once even when two
// threads write their first lines at the same moment.

#include "foundation/UniString.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace Ostrel {

class CLogging;

class CActivityLog
{
public:
    static constexpr int RECORD_SIZE = 512;

    // folder: the log folder, without a closing '/'. dedicatedFolder: the folder is the log's own
    // (not a fallback to the settings folder); only then are its old "*.txt" files deleted.
    CActivityLog(int pipeBufferSize, const CUniString& folder, bool dedicatedFolder);
    ~CActivityLog();
    CActivityLog(const CActivityLog&) = delete;
    CActivityLog& operator=(const CActivityLog&) = delete;

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    int GetPipeBufferSize() const { return m_PipeBufferSize; }
    // Whether the logger program was started.
    bool HasLogger();

    // The document's title (none: "No Doc"), " - " and the text.
    void LogText(const std::optional<CUniString>& documentTitle, const CUniString& text);
    // An operation's log message as it is.
    void LogOperation(const CUniString& operationLogMessage);
    // "UNDO " or "REDO " and the operation's log message.
    void LogUndoRedo(const CUniString& operationLogMessage, bool isUndo);
    // Called once when the logger, once started, stops taking lines (it ended or stopped
    // reading): every line from then on is lost. Called on the thread whose line was lost; set
    // before the first line.
    void SetStoppedHandler(std::function<void()> handler) { m_OnStopped = std::move(handler); }

private:
    void Write(const CUniString& line);
    CLogging* GetLogger();
    // Deletes the folder's "*.txt" files last changed more than 24 hours ago; failures are
    // skipped.
    void DeleteOldLogFiles();

    CUniString m_Folder;
    std::atomic<bool> m_Enabled{false};
    int m_PipeBufferSize;
    // Guards making the logger; the logger serialises its own writes.
    std::mutex m_LoggerLock;
    std::unique_ptr<CLogging> m_Logger;
    std::function<void()> m_OnStopped;
    std::atomic<bool> m_StopTold{false};
};

} // namespace Ostrel
