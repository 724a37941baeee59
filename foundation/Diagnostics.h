#pragma once
// CDiagnostics: the one way the library prints a diagnostic text. Print keeps each text together
// with the stream it belongs on (the standard output or the standard error stream, as the place
// that prints it asks) and by default writes it there and flushes. A program that wants the
// texts elsewhere, or a test that checks them, sets a sink that receives each text with its
// stream instead. Any thread may print; texts never interleave.

#include <functional>
#include <string>
#include <string_view>

namespace Ostrel {

class CDiagnostics
{
public:
    enum class Stream { Output, Error };
    using Sink = std::function<void(Stream stream, std::string_view text)>;

    CDiagnostics() = delete;

    // text is UTF-8 and printed as it is (a line break only when it holds one).
    static void Print(Stream stream, std::string_view text);
    // Sends every later text to sink (an empty sink: to the streams again); returns the sink
    // that was set before, so that it can be put back.
    static Sink SetSink(Sink sink);
};

} // namespace Ostrel
