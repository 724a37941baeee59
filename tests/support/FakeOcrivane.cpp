// Test support: a stand-in for the OCR bridge program. It records its arguments and its process
// id, copies a canned result to the "-out-xml" path, sleeps or dies by a signal, and exits with
// a given code, each as its environment asks:
//   FAKE_OCRIVANE_ARGV    file that receives the arguments, one a line
//   FAKE_OCRIVANE_PID     file that receives the process id
//   FAKE_OCRIVANE_RESULT  file copied to the "-out-xml" path
//   FAKE_OCRIVANE_SLEEP   milliseconds to sleep before the end
//   FAKE_OCRIVANE_SIGNAL  the number of a signal that the process raises (any other text: SIGKILL)
//   FAKE_OCRIVANE_EXIT    the exit code (0 when missing)
//   FAKE_OCRIVANE_STDERR  text written to the error stream before the end

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* file = Env("FAKE_OCRIVANE_PID"))
        std::ofstream(file) << getpid();
    if (const char* file = Env("FAKE_OCRIVANE_ARGV")) {
        std::ofstream out(file, std::ios::binary);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
    }
    if (const char* ms = Env("FAKE_OCRIVANE_SLEEP"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    if (const char* signal = Env("FAKE_OCRIVANE_SIGNAL")) {
        if (const char* text = Env("FAKE_OCRIVANE_STDERR"))
            std::fputs(text, stderr);
        std::raise(std::atoi(signal) > 0 ? std::atoi(signal) : SIGKILL);
    }
    if (const char* result = Env("FAKE_OCRIVANE_RESULT")) {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "-out-xml") == 0)
                std::filesystem::copy_file(result, argv[i + 1],
                                           std::filesystem::copy_options::overwrite_existing);
    }
    if (const char* text = Env("FAKE_OCRIVANE_STDERR"))
        std::fputs(text, stderr);
    const char* code = Env("FAKE_OCRIVANE_EXIT");
    return code ? std::atoi(code) : 0;
}
