// The library's one voice for diagnostics: each text reaches its own stream unchanged, a sink
// receives texts with their streams instead, and putting the previous sink back restores it.

#include "foundation/Diagnostics.h"

#include "support/DiagnosticsCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Ostrel;
using Stream = CDiagnostics::Stream;

TEST(DiagnosticsTest, EachTextReachesItsOwnStream)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CDiagnostics::Print(Stream::Output, "out\n");
    CDiagnostics::Print(Stream::Error, "err");
    // The length of 9 keeps the zero byte inside the text. Together with the 4 bytes of "out\n"
    // this gives the 13 bytes expected below, with nothing added between the two texts.
    CDiagnostics::Print(Stream::Output, std::string("two\0parts", 9));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "err");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("out\ntwo\0parts", 13));
}

TEST(DiagnosticsTest, SinkReceivesTextsWithTheirStreamsUntilReplaced)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        TestSupport::DiagnosticsCapture outer;
        CDiagnostics::Print(Stream::Error, "first ");
        {
            // Captures nest: this one takes the texts until its scope ends, then the outer one
            // receives them again and goes on after "first ".
            TestSupport::DiagnosticsCapture inner;
            CDiagnostics::Print(Stream::Output, "inner");
            EXPECT_EQ(inner.Output(), "inner");
        }
        CDiagnostics::Print(Stream::Error, "second");
        CDiagnostics::Print(Stream::Output, "\n");
        EXPECT_EQ(outer.Error(), "first second");
        EXPECT_EQ(outer.Output(), "\n");
    }
    CDiagnostics::Print(Stream::Output, "after");
    // Nothing printed during the captures may have leaked to the real streams; only the text
    // printed after them arrives.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after");
}

TEST(DiagnosticsTest, TextsOfManyThreadsStayWhole)
{
    TestSupport::DiagnosticsCapture capture;
    std::vector<std::thread> threads;
    for (char c = 'a'; c < 'e'; ++c) {
        // The letter is captured by value because the loop goes on changing it.
        threads.emplace_back([c] {
            for (int i = 0; i < 200; ++i)
                CDiagnostics::Print(Stream::Output, std::string(50, c) + "\n");
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::string& output = capture.Output();
    // Four threads print 200 lines of 50 letters and a newline, which makes 40800 characters.
    ASSERT_EQ(output.size(), 4u * 200u * 51u);
    // Each slice of 51 must hold one letter throughout, so texts mixed together would show. The
    // order of the lines among the threads is left open.
    for (std::size_t line = 0; line < output.size(); line += 51)
        EXPECT_EQ(output.substr(line, 51), std::string(50, output[line]) + "\n") << line;
}
