// A stand-in for the outside logger program, for the logger connection tests. Arguments: the
// descriptor to read records from, the editor's process id, the log folder, the program name.
//
// It writes its arguments, one a line, to "<folder>/<program>.args", copies every byte it reads
// to "<folder>/<program>.records.part" and, at the end of its input, renames that file to
// "<folder>/<program>.records". Two program names change what it does: "Dying" ends at once
// without reading, "Stuck" reads nothing and waits until the writer has gone.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <poll.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const int fd = std::atoi(argv[1]);
    const std::string base = std::string(argv[3]) + "/" + argv[4];
    const std::string program = argv[4];

    {
        std::ofstream args(base + ".args", std::ios::binary);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\n';
    }

    if (program == "Dying")
        return 0;
    if (program == "Stuck") {
        pollfd waiting{fd, 0, 0};
        for (int i = 0; i < 600; ++i) {
            if (::poll(&waiting, 1, 100) > 0 && (waiting.revents & POLLHUP) != 0)
                break;
        }
        return 0;
    }

    const std::string part = base + ".records.part";
    {
        std::ofstream records(part, std::ios::binary);
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0)
                records.write(buffer, got);
            else if (got == 0 || errno != EINTR)
                break;
        }
    }
    return std::rename(part.c_str(), (base + ".records").c_str()) == 0 ? 0 : 1;
}
