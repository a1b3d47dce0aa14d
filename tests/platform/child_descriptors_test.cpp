// The program's descriptors stay out of the programs it starts: the files it
// makes are close-on-exec, and the desktop's handler gets none of the others.
#include "platform/core/desktop_open.h"
#include "platform/core/paths.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace platform;

bool CloseOnExec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(ChildDescriptors, TemporaryFilesAreCloseOnExec)
{
    std::string path;
    const int fd = MakeTempFile("cloexec_", ".tmp", path);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(CloseOnExec(fd));
    close(fd);
    std::string beside;
    const int other = MakeTempFileBeside(path, beside);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(CloseOnExec(other));
    close(other);
    unlink(beside.c_str());
    unlink(path.c_str());
}

TEST(ChildDescriptors, TheDesktopHandlerInheritsNoOpenFile)
{
    // A stand-in xdg-open that lists the descriptors it was started with.
    std::string marker;
    const int made = MakeTempFile("xdg_", "", marker);
    ASSERT_GE(made, 0);
    close(made);
    unlink(marker.c_str());
    const std::string bin = marker + ".bin/";
    ASSERT_TRUE(CreateFolderTree(bin));
    const std::string listing = marker + ".fds";
    {
        std::ofstream script(bin + "xdg-open");
        script << "#!/bin/sh\nls /proc/$$/fd > '" << listing << ".part'\nmv '" << listing << ".part' '" << listing
               << "'\n";
    }
    chmod((bin + "xdg-open").c_str(), 0755);

    // A descriptor as a library might leave it: inheritable, at a number the shell does not use.
    const int plain = open("/dev/null", O_RDONLY);
    ASSERT_GE(plain, 0);
    const int leaked = fcntl(plain, F_DUPFD, 40);
    close(plain);
    ASSERT_GE(leaked, 40);

    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    const bool started = OpenWithDesktop("/nowhere");
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(started);
    for (int i = 0; i < 1000 && !IsRegularFile(listing); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close(leaked);
    std::ifstream in(listing);
    std::vector<int> fds;
    for (int fd; in >> fd;)
        fds.push_back(fd);
    ASSERT_FALSE(fds.empty()) << "the stand-in xdg-open did not run";
    EXPECT_EQ(std::count(fds.begin(), fds.end(), leaked), 0) << "descriptor " << leaked << " reached the handler";
    unlink(listing.c_str());
}

}  // namespace
