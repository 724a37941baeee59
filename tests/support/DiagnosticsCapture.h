#pragma once
// Collects what the library prints through CDiagnostics while the object lives, one string per
// stream, and puts the previous sink back afterwards.

#include "foundation/Diagnostics.h"

#include <string>

namespace TestSupport {

class DiagnosticsCapture
{
public:
    DiagnosticsCapture()
    {
        m_Previous = Ostrel::CDiagnostics::SetSink(
            [this](Ostrel::CDiagnostics::Stream stream, std::string_view text) {
                (stream == Ostrel::CDiagnostics::Stream::Error ? m_Error : m_Output).append(text);
            });
    }
    ~DiagnosticsCapture() { Ostrel::CDiagnostics::SetSink(std::move(m_Previous)); }
    DiagnosticsCapture(const DiagnosticsCapture&) = delete;
    DiagnosticsCapture& operator=(const DiagnosticsCapture&) = delete;

    // What went to the standard output and to the standard error stream so far.
    const std::string& Output() const { return m_Output; }
    const std::string& Error() const { return m_Error; }

private:
    Ostrel::CDiagnostics::Sink m_Previous;
    std::string m_Output;
    std::string m_Error;
};

} // namespace TestSupport
