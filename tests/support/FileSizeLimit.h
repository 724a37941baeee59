#pragma once
// Test support: a limit on the size of the files the process writes while the object lives, so
// that a save fails part-way whoever runs the test. Writing past it fails instead of raising the
// signal that would end the process.

#include <csignal>
#include <sys/resource.h>

namespace TestSupport {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_Saved) != 0)
            return;
        rlimit small = m_Saved;
        small.rlim_cur = bytes;
        m_PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_Set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_Set)
            setrlimit(RLIMIT_FSIZE, &m_Saved);
        if (m_PreviousHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_PreviousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool IsSet() const { return m_Set; }

private:
    rlimit m_Saved{};
    void (*m_PreviousHandler)(int) = SIG_ERR;
    bool m_Set = false;
};

} // namespace TestSupport
