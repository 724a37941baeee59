// Starting a program detached: a program that runs gives 0 and receives its arguments and its
// standard input; a start that fails gives the system's code for the reason.

#include "platform/DetachedProcess.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Ostrel;

namespace {

// A file with the given content and permissions in the folder; its path.
QString MakeFile(TestSupport::TempFolder& folder, const char* name, const char* content,
                 QFile::Permissions permissions)
{
    const QString path = folder.QPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    EXPECT_TRUE(file.setPermissions(permissions));
    return path;
}

TEST(DetachedProcessTest, FailedStartGivesTheSystemCode)
{
    TestSupport::TempFolder folder;
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const struct
    {
        QString program;
        int error;
    } cases[] = {
        {folder.QPath("missing"), ENOENT},
        {MakeFile(folder, "plain", "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner), EACCES},
        {MakeFile(folder, "garbage", "not a program\n", runnable), ENOEXEC},
        {MakeFile(folder, "interpreter", "#!/no/such/interpreter\n", runnable), ENOENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDetachedProcess::Start(c.program, {}, -1), c.error) << c.program.toStdString();
}

TEST(DetachedProcessTest, StartedProgramGetsItsArgumentsAndStandardInput)
{
    TestSupport::TempFolder folder;
    const QString target = folder.QPath("copy of input");
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // dd copies its standard input to the file its argument names.
    EXPECT_EQ(CDetachedProcess::Start(
                  QStringLiteral("/bin/dd"),
                  {QStringLiteral("of=") + target, QStringLiteral("status=none")}, fds[0]),
              0);
    ::close(fds[0]);
    ASSERT_EQ(::write(fds[1], "records", 7), 7);
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (QFileInfo(target).size() < 7 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(TestSupport::ReadFile(target), QByteArray("records"));
}

} // namespace
