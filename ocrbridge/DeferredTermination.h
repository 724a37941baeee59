#pragma once
// Holds back the requests to end the program (SIGTERM, SIGINT, SIGHUP) while a file is put in
// place: ended part-way, a save leaves its temporary file beside the result. A request that came
// meanwhile takes effect, as it was asked, when the guard goes. SIGKILL cannot be held back.

#include <csignal>

namespace Ostrel {

class DeferredTermination
{
public:
    DeferredTermination();
    ~DeferredTermination();
    DeferredTermination(const DeferredTermination&) = delete;
    DeferredTermination& operator=(const DeferredTermination&) = delete;

private:
    struct sigaction m_Previous[3];
};

} // namespace Ostrel
