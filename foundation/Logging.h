#pragma once
// CLogging: the connection to the outside logger program OstrelLogger. The logger is started as a
// detached child process with the arguments: the descriptor it reads records from (its standard
// input, 0), the editor's process id, the log folder and the program name. Each line is sent as
// one record of exactly N UTF-16 code units (little-endian): the text, a NUL, and zeros after it.
//
// When the logger cannot be started, dies, or stops reading, logging turns off: WriteLine returns
// false and the caller goes on. A write waits a bounded time at most, never indefinitely.
// Any thread may call WriteLine; records from different threads never interleave.

#include "foundation/UniString.h"

namespace Ostrel {

class CLogging
{
public:
    // The program name of the logger, looked up in the program folder first, then in PATH.
    static constexpr const char* LOGGER_PROGRAM = "OstrelLogger";

    // recordSize: N, in UTF-16 code units (512 in the editor).
    CLogging(CUniString logFolder, CUniString programName, int recordSize);
    CLogging(const CLogging&) = delete;
    CLogging& operator=(const CLogging&) = delete;
    // Closes the pipe: the logger reads to the end and finishes on its own.
    ~CLogging();

    // Sends one record. A text of N code units or more is cut to N - 1 so that its NUL fits.
    // False when logging is off or the write failed (logging is then off).
    bool WriteLine(CUniString text);
    // Whether the logger was started and has taken every record so far.
    bool IsStarted();

private:
    void StartLogger(CUniString logFolder, CUniString programName);
    // Closes the write end and turns logging off; the caller holds the write lock.
    void TurnOff();

    int m_WriteFd = -1;
    bool m_Started = false;
    int m_RecordSize;
};

} // namespace Ostrel
