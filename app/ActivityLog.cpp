/*
 * Builds one line per user action and passes it to a logger that is made on first use. The Log
 * methods drop their text while logging is off; otherwise they meet in Write, which fetches the
 * logger through GetLogger and notices when it stops taking lines.
 */
#include "app/ActivityLog.h"

#include "app/OldFileCleanup.h"
#include "foundation/Logging.h"

namespace Ostrel {

CActivityLog::CActivityLog(int pipeBufferSize, const CUniString& folder, bool dedicatedFolder)
    : m_Folder(folder), m_PipeBufferSize(pipeBufferSize)
{
    if (dedicatedFolder)
        DeleteOldLogFiles();
}

CActivityLog::~CActivityLog() = default;

bool CActivityLog::HasLogger()
{
    std::lock_guard<std::mutex> guard(m_LoggerLock);
    return m_Logger != nullptr;
}

void CActivityLog::LogText(const std::optional<CUniString>& documentTitle, const CUniString& text)
{
    if (!m_Enabled)
        return;
    CUniString line = documentTitle ? *documentTitle : CUniString("No Doc");
    line.Append(" - ");
    line.Append(text);
    Write(line);
}

void CActivityLog::LogOperation(const CUniString& operationLogMessage)
{
    if (m_Enabled)
        Write(operationLogMessage);
}

void CActivityLog::LogUndoRedo(const CUniString& operationLogMessage, bool isUndo)
{
    if (!m_Enabled)
        return;
    CUniString line(isUndo ? "UNDO " : "REDO ");
    line.Append(operationLogMessage);
    Write(line);
}

void CActivityLog::Write(const CUniString& line)
{
    // The pointer is used after the lock is released; it stays valid because m_Logger is set once
    // and not replaced.
    CLogging* logger = GetLogger();
    if (!logger)
        return;
    // A logger that never started (it is not installed) loses nothing that was expected.
    const bool started = logger->IsStarted();
    // The exchange lets only the first thread that loses a line call the handler. The flag is
    // spent even when no handler is set, so one set later would not be called.
    if (!logger->WriteLine(line) && started && !m_StopTold.exchange(true) && m_OnStopped)
        m_OnStopped();
}

CLogging* CActivityLog::GetLogger()
{
    std::lock_guard<std::mutex> guard(m_LoggerLock);
    if (!m_Logger)
        m_Logger = std::make_unique<CLogging>(m_Folder, CUniString("Quillora"), RECORD_SIZE);
    return m_Logger.get();
}

void CActivityLog::DeleteOldLogFiles()
{
    DeleteFilesOlderThanADay(m_Folder, QStringLiteral("*.txt"));
}

} // namespace Ostrel
