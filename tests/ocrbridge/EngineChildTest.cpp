// The engine's child process as the program reports it: what ended it is named, memory only where
// memory ran out, and a process in which the engine's worker threads run starts no child that
// could wait for ever.

#include "OcrivaneRun.h"
#include "ocrbridge/PageExporter.h"
#include "support/BoundedRun.h"
#include "support/MemoryBound.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <allheaders.h>
#include <tesseract/baseapi.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace OcrivaneTest;
using TestSupport::BoundedRun;
using TestSupport::TempFolder;

namespace {

const std::string PROGRAM = OSTREL_PROGRAM_DIR "/ocrivane";
// Room enough for the engine: the limit is what a run under one is, not a shortage.
constexpr rlim_t kAddressSpace = rlim_t(8192) << 20;

class EngineChildTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = new TempFolder();
        ASSERT_TRUE(RenderTestPage(s_Folder->QPath("page.tif")));
        ASSERT_TRUE(RenderLinePage(s_Folder->QPath("line.tif"), QStringLiteral("Threads")));
    }
    static void TearDownTestSuite()
    {
        delete s_Folder;
        s_Folder = nullptr;
    }
    static QString Path(const char* name) { return s_Folder->QPath(name); }
    static std::vector<std::string> Arguments()
    {
        return {"-inp-img",  Path("page.tif").toStdString(),
                "-out-xml",  Path("result.xml").toStdString(),
                "-rec-mode", "ocr-glyphs"};
    }

    static TempFolder* s_Folder;
};

TempFolder* EngineChildTest::s_Folder = nullptr;

// The program under an address-space limit (where the bound applies) and with at most files
// open descriptors (0: as this process), its output in files.
class LimitedRun
{
public:
    LimitedRun(std::vector<std::string> arguments, rlim_t files)
    {
        if (!m_Out.open() || !m_Err.open())
            return;
        std::vector<char*> argv;
        std::string name = PROGRAM;
        argv.push_back(name.data());
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const rlimit space{kAddressSpace, kAddressSpace};
        const rlimit descriptors{files, files};
        std::fflush(nullptr);
        m_Pid = ::fork();
        if (m_Pid != 0)
            return;
        const int input = ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(m_Out.handle(), 1) < 0
            || ::dup2(m_Err.handle(), 2) < 0
            || (TestSupport::IsMemoryBounded() && ::setrlimit(RLIMIT_AS, &space) != 0))
            ::_exit(127);
        // Every descriptor but the three standard streams is closed first.
        ::close_range(3, ~0U, 0);
        if (files > 0 && ::setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
            ::_exit(127);
        ::alarm(120);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    // The engine's child once it has started; 0 when the program ended first.
    pid_t EngineChild() const
    {
        const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(m_Pid);
        for (;;) {
            QFile file(children);
            if (!file.open(QIODevice::ReadOnly))
                return 0;
            const QByteArray first = file.readAll().trimmed().split(' ').value(0);
            if (!first.isEmpty())
                return pid_t(first.toInt());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    BoundedRun Finish()
    {
        BoundedRun run;
        int status = 0;
        if (m_Pid <= 0 || ::waitpid(m_Pid, &status, 0) != m_Pid)
            return run;
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
        // The program's writes moved the offset that the files share with it.
        m_Out.seek(0);
        run.out = m_Out.readAll();
        m_Err.seek(0);
        run.err = m_Err.readAll();
        return run;
    }

private:
    QTemporaryFile m_Out;
    QTemporaryFile m_Err;
    pid_t m_Pid = -1;
};

// Another process ends the engine's child under an address-space limit, by a signal that no
// allocation brings or by one that a crash brings: either is named as it came, never memory.
TEST_F(EngineChildTest, AChildEndedByAnotherProcessIsNamedSoAndNotMemory)
{
    const struct
    {
        int signal;
        std::string message;
    } cases[] = {
        {SIGTERM, "The OCR engine failed on the page: it ended by signal 15 (Terminated).\n"},
        {SIGSEGV, "The OCR engine failed on the page: it ended by signal 11 (Segmentation "
                  "fault), sent by process "
                      + std::to_string(::getpid()) + ".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        QFile::remove(Path("result.xml"));
        LimitedRun program(Arguments(), 0);
        const pid_t child = program.EngineChild();
        ASSERT_GT(child, 0);
        ASSERT_EQ(::kill(child, c.signal), 0);
        const BoundedRun run = program.Finish();
        EXPECT_EQ(run.exitCode, 4);
        // The address sanitizer reports a SIGSEGV first, wherever it came from.
        EXPECT_TRUE(run.err.endsWith(QByteArray::fromStdString(c.message)))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("memory to recognise")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("result.xml")));
    }
}

// Too few file descriptors for the pipe to the engine's child, under an address-space limit:
// the run says so, and not that memory ran out.
TEST_F(EngineChildTest, NoDescriptorsForThePipeIsNamedSoAndNotMemory)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the sanitizers' own checks need a pipe, which the limit refuses them";
    QFile::remove(Path("result.xml"));
    LimitedRun program(Arguments(), 4);
    const BoundedRun run = program.Finish();
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err.toStdString(), "The OCR engine could not be started: no pipe could be made "
                                     "for it (Too many open files).\n");
    EXPECT_FALSE(QFile::exists(Path("result.xml")));
}

long ThreadCount()
{
    struct stat task
    {
    };
    return ::stat("/proc/self/task", &task) == 0 ? long(task.st_nlink) - 2 : 0;
}

// The engine run in this process leaves its worker threads running: a run of the exporter then
// ends, saying why it cannot start the engine's child, instead of forking one that could wait for
// ever on a lock that a worker held.
TEST_F(EngineChildTest, AfterTheEngineStartedItsThreadsHereARunEndsWithTheReason)
{
    // One word: the engine's worker threads start on any page, and a small one is soon read.
    Pix* image = pixRead(Path("line.tif").toUtf8().constData());
    ASSERT_NE(image, nullptr);
    {
        tesseract::TessBaseAPI engine;
        const Ostrel::CUniString dataFolder =
            Ostrel::ResolveTessdataFolder(Ostrel::CUniString(OCRIVANE_SYSTEM_TESSDATA));
        ASSERT_EQ(engine.Init(dataFolder.toUtf8().constData(), "eng"), 0);
        engine.SetImage(image);
        ASSERT_EQ(engine.Recognize(nullptr), 0);
    }
    pixDestroy(&image);
    if (ThreadCount() < 2)
        GTEST_SKIP() << "the engine left no worker thread running (OMP_THREAD_LIMIT=1?)";

    Ostrel::CPageExporter exporter(false, Ostrel::CUniString("ocr-lines"),
                                   Ostrel::CUniString(OCRIVANE_SYSTEM_TESSDATA),
                                   Ostrel::CUniString("eng"), Ostrel::CUniString("AUTO"));
    EXPECT_FALSE(exporter.Run(nullptr, Ostrel::CUniString(Path("line.tif")),
                              Ostrel::CUniString(Path("in-process.xml"))));
    EXPECT_TRUE(exporter.GetErrorMsg().startsWith(
        QStringLiteral("The OCR engine could not be started: this process runs ")))
        << exporter.GetErrorMsg().toStdString();
    EXPECT_FALSE(QFile::exists(Path("in-process.xml")));
}

} // namespace
