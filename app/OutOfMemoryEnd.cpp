/*
 * Hooks std::terminate so that an uncaught std::bad_alloc ends the process with a message, while
 * other causes go on to the handler found at installation.
 */
#include "app/OutOfMemoryEnd.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace Ostrel {

namespace {

std::atomic<const char*> g_Message = nullptr;
std::terminate_handler g_Previous = nullptr;

[[noreturn]] void OnTerminate()
{
    // std::terminate entered through a throw counts the exception as caught: it is the current one.
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            EndForWantOfMemory();
        } catch (...) {
        }
    }
    if (g_Previous)
        g_Previous();
    std::abort();
}

} // namespace

void EndForWantOfMemory()
{
    // Still null when no message was installed: the process then ends without a text.
    const char* message = g_Message.load();
    if (message) {
        [[maybe_unused]] const ssize_t written =
            write(STDERR_FILENO, message, std::strlen(message));
    }
    // Runs no exit handlers or static destructors, which might allocate again.
    std::_Exit(1);
}

void EndOnUnhandledOutOfMemory(const char* message)
{
    g_Message = message;
    // Without this test a second call would make OnTerminate its own predecessor, calling itself
    // without end.
    if (std::get_terminate() != OnTerminate)
        g_Previous = std::set_terminate(OnTerminate);
}

} // namespace Ostrel
