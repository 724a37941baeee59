/*
 * Passes each text to the program's sink or, without one, to a standard stream, under a mutex
 * shared with SetSink.
 */
#include "foundation/Diagnostics.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace Ostrel {

namespace {

// Guards the sink and keeps texts of different threads apart.
std::mutex& PrintLock()
{
    static std::mutex lock;
    return lock;
}

CDiagnostics::Sink& CurrentSink()
{
    static CDiagnostics::Sink sink;
    return sink;
}

} // namespace

void CDiagnostics::Print(Stream stream, std::string_view text)
{
    std::lock_guard<std::mutex> lock(PrintLock());
    if (const Sink& sink = CurrentSink()) {
        // Runs with the lock held, so a sink must not call Print or SetSink itself.
        sink(stream, text);
        return;
    }
    std::FILE* file = stream == Stream::Error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

CDiagnostics::Sink CDiagnostics::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(PrintLock());
    // Because the swap waits for the lock, no Print is still inside the old sink.
    return std::exchange(CurrentSink(), std::move(sink));
}

} // namespace Ostrel
