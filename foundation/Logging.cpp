#include "foundation/Logging.h"

#include "foundation/Diagnostics.h"
#include "platform/CriticalSection.h"
#include "platform/DetachedProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Ostrel {

namespace {

// The longest a write waits for the logger to make room in the pipe. A logger that reads
// nothing for that long is taken for dead.
constexpr int WRITE_TIMEOUT_MS = 1000;

// Serialises the writes of all loggers of the process.
CCriticalSection& WriteLock()
{
    static CCriticalSection lock;
    return lock;
}

// A logger that has gone away must turn a write into an error, not end the editor.
void IgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

void PrintMessage(const std::string& text)
{
    CDiagnostics::Print(CDiagnostics::Stream::Output, text);
}

// The logger beside the running program, else the one PATH finds; empty when there is none.
QString FindLogger()
{
    const QString programFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    const QFileInfo beside(programFolder + QLatin1Char('/')
                           + QLatin1String(CLogging::LOGGER_PROGRAM));
    if (beside.isFile() && beside.isExecutable())
        return beside.filePath();
    return QStandardPaths::findExecutable(QLatin1String(CLogging::LOGGER_PROGRAM));
}

// Writes all bytes, waiting for room at most WRITE_TIMEOUT_MS in all.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(WRITE_TIMEOUT_MS);
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd waiting{fd, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready == 0 || (ready < 0 && errno != EINTR))
            return false;
        if (ready > 0 && (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return false;
    }
    return true;
}

} // namespace

CLogging::CLogging(CUniString logFolder, CUniString programName, int recordSize)
    : m_RecordSize(recordSize)
{
    StartLogger(std::move(logFolder), std::move(programName));
}

CLogging::~CLogging()
{
    CSingleLock lock(WriteLock());
    TurnOff();
}

void CLogging::StartLogger(CUniString logFolder, CUniString programName)
{
    if (m_Started)
        return;
    IgnoreBrokenPipes();

    // Both ends close on exec, so no other child inherits them; the logger gets the read end
    // as its standard input.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        PrintMessage("CLogging: Stdout pipe creation failed\n");
        return;
    }
    const int readFd = fds[0];
    const int writeFd = fds[1];
    ::fcntl(writeFd, F_SETFL, ::fcntl(writeFd, F_GETFL) | O_NONBLOCK);

    // The code of a failed start is the system's, as for a logger that is not found.
    const QString program = FindLogger();
    const int errorCode =
        program.isEmpty()
            ? ENOENT
            : CDetachedProcess::Start(program,
                                      {QStringLiteral("0"),
                                       QString::number(QCoreApplication::applicationPid()),
                                       logFolder, programName},
                                      readFd);
    ::close(readFd);
    if (errorCode != 0) {
        ::close(writeFd);
        PrintMessage("CreateProcess failed (" + std::to_string(errorCode) + ").\n");
        return;
    }

    CSingleLock lock(WriteLock());
    m_WriteFd = writeFd;
    m_Started = true;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool CLogging::WriteLine(CUniString text)
{
    if (m_RecordSize < 1)
        return false;

    std::vector<char> record;
    try {
        record.assign(static_cast<std::size_t>(m_RecordSize) * 2, 0);
    } catch (const std::bad_alloc&) {
        PrintMessage("Error writing\n");
        return false;
    }
    qsizetype length = std::min<qsizetype>(text.size(), m_RecordSize - 1);
    const QChar* units = text.constData();
    // A cut between the halves of a surrogate pair would end the line in half a character.
    if (length < text.size() && length > 0 && units[length - 1].isHighSurrogate())
        --length;
    for (qsizetype i = 0; i < length; ++i)
        qToLittleEndian<quint16>(units[i].unicode(), record.data() + 2 * i);

    CSingleLock lock(WriteLock());
    if (!m_Started)
        return false;
    if (!WriteAll(m_WriteFd, record.data(), record.size())) {
        PrintMessage("Error writing\n");
        TurnOff();
        return false;
    }
    return true;
}

bool CLogging::IsStarted()
{
    CSingleLock lock(WriteLock());
    return m_Started;
}

void CLogging::TurnOff()
{
    if (m_WriteFd >= 0)
        ::close(m_WriteFd);
    m_WriteFd = -1;
    m_Started = false;
}

} // namespace Ostrel
