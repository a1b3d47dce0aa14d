// The program started as real processes on a virtual X server of the test's
// own: one copy per executable name, and a window without the external
// library.
#include "tests/platform/scratch_home.h"
#include "tests/support/run_program.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts a program and returns its process id, or -1 if it could not be started. Without actions
// from the caller, its output and error streams go to /dev/null. The caller has to reap the child,
// through WaitExit or Stop.
pid_t Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions = nullptr)
{
    posix_spawn_file_actions_t quiet;
    if (!actions) {
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Pointing at the local set lets the check after the spawn tell it from the caller's,
        // which stays the caller's to destroy.
        actions = &quiet;
    }
    // The array holds pointers into the strings of argv, which stay valid for the length of this
    // call, and it must end with a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // A name without a slash, such as Xvfb, is looked up in PATH; a full path is used as it is.
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    if (actions == &quiet)
        posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

// The exit status once the process has ended within the time; -1 otherwise.
int WaitExit(pid_t pid, std::chrono::milliseconds within)
{
    const auto end = std::chrono::steady_clock::now() + within;
    // The status is asked for at least once, so a limit of 0ms is a plain test of whether the
    // process still runs.
    do {
        int status = 0;
        // A process ended by a signal gives 128 plus the signal number, for example 143 for
        // SIGTERM, and so cannot be taken for a clean exit with 0.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

void Stop(pid_t pid)
{
    // A failed spawn leaves -1, and kill with 0 or -1 would signal a whole group of processes
    // instead of one.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (WaitExit(pid, 5s) < 0) {
        // SIGKILL cannot be caught, so the wait without a time limit returns, and it also reaps
        // the child.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// An X server of our own; it tells its display number through a pipe.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;

    // Leaves the name empty on any failure; SetUp checks this before each test.
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child closes its copy of the read end. The write end stays open across the exec
        // under the same number, which -displayfd passes on.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                    &actions);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, the server's death shows as end of file on the pipe
        // instead of a wait until the poll times out.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Reads digit by digit up to the newline, waiting at most 15 seconds for each: "99" and a
        // newline give the name ":99".
        while (pid > 0 && poll(&p, 1, 15000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            name = ":" + number;
    }
    ~VirtualDisplay() { Stop(pid); }
};

class StartTest : public ::testing::Test {
protected:
    static inline VirtualDisplay* display = nullptr;
    std::string folder;
    // Processes that TearDown still has to stop; Exit takes out those it has reaped.
    std::vector<pid_t> started;

    static void SetUpTestSuite()
    {
        // The display must exist before DISPLAY is set from its name. Programs started later get
        // these variables because Spawn passes on the current environment.
        display = new VirtualDisplay;
        setenv("DISPLAY", display->name.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // The lock files of these runs lie apart from every other run's.
        const std::string runtime = scratch::Root() + "/run";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete display;
        display = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(display->name.empty()) << "Xvfb did not start (is the xvfb package installed?)";
        static int serial = 0;
        folder = scratch::Root() + "/start-" + std::to_string(++serial) + "/";
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // Runs after a failed assertion too, so no window is left to be counted by the next test.
        for (pid_t pid : started)
            Stop(pid);
    }

    // A program folder of its own, so that settings written there stay in
    // the scratch folder: the executable under the given name and, with
    // `withLibrary`, the external library and the helpers beside it.
    std::string Install(const std::string& sub, const std::string& name, bool withLibrary)
    {
        const fs::path bin = fs::path(TESS_BINARY_DIR) / "bin";
        const fs::path dir = fs::path(folder) / sub;
        fs::create_directories(dir);
        // copy_file throws when the target exists, so a test must not install the same name into
        // the same subfolder twice.
        fs::copy_file(bin / "tessaline", dir / name);
        if (withLibrary) {
            for (const char* file : {"libquillmar5.so", "quillmar5-convert", "tessaline-engine"})
                fs::copy_file(bin / file, dir / file);
        }
        return (dir / name).string();
    }

    pid_t Start(const std::string& program)
    {
        const pid_t pid = Spawn({program});
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }

    // The exit status of a started process once it has ended within the
    // time (it is then no longer stopped at the end); -1 otherwise.
    int Exit(pid_t pid, std::chrono::milliseconds within)
    {
        const int status = WaitExit(pid, within);
        // Once reaped, the number may be given to another process, which TearDown must not signal.
        if (status >= 0)
            std::erase(started, pid);
        return status;
    }

    // Top-level windows titled "Tessaline" that are mapped and viewable.
    static int ShownWindows()
    {
        const auto tree = testsupport::RunProgram({"xwininfo", "-root", "-children"});
        int shown = 0;
        std::istringstream lines(tree.out);
        for (std::string line; std::getline(lines, line);) {
            // The quotes and the colon make the whole title match, not a longer title that
            // contains it.
            if (line.find("\"Tessaline\":") == std::string::npos)
                continue;
            std::istringstream words(line);
            std::string id;
            words >> id;
            const auto info = testsupport::RunProgram({"xwininfo", "-id", id});
            if (info.out.find("Map State: IsViewable") != std::string::npos)
                ++shown;
        }
        return shown;
    }

    static bool WaitForWindows(int count)
    {
        // Gives up after 300 rounds with a pause of 100 ms, so after 30 seconds or more. The count
        // must match exactly; a surplus window does not satisfy it.
        for (int i = 0; i < 300; ++i) {
            if (ShownWindows() == count)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
};

TEST_F(StartTest, ASecondStartEndsAtOnceWithoutAWindowWhileTheFirstRuns)
{
    const std::string program = Install("prog", "tessaline", true);
    const pid_t first = Start(program);
    ASSERT_GT(first, 0);
    // The second start has to wait for this window, or both copies could still be starting and
    // either might be the one that stays.
    ASSERT_TRUE(WaitForWindows(1));

    const pid_t second = Start(program);
    ASSERT_GT(second, 0);
    EXPECT_EQ(Exit(second, 1s), 0) << "the second copy did not end within a second";
    EXPECT_EQ(ShownWindows(), 1);
    // Here -1 is the wanted answer: the process is still running.
    EXPECT_EQ(Exit(first, 0ms), -1) << "the first copy ended";
}

TEST_F(StartTest, ARenamedCopyIsNotBlockedAndOpensWithoutTheExternalLibrary)
{
    ASSERT_GT(Start(Install("prog", "tessaline", true)), 0);
    ASSERT_TRUE(WaitForWindows(1));

    const std::string copy = Install("bare", "tessaline-copy", false);
    ASSERT_FALSE(fs::exists(fs::path(copy).parent_path() / "libquillmar5.so"));
    const pid_t renamed = Start(copy);
    ASSERT_GT(renamed, 0);
    // The first program keeps its window, so a count of two means that the copy without the
    // library has opened one as well.
    EXPECT_TRUE(WaitForWindows(2));
    EXPECT_EQ(Exit(renamed, 0ms), -1) << "the renamed copy ended";
}

TEST_F(StartTest, TheInstalledProgramFolderHoldsEverythingAndItsLauncherStartsTheWindow)
{
    const std::string prefix = folder + "prefix";
    // Installs from the build folder into a prefix inside the scratch folder, so the system's own
    // folders are not touched.
    const auto installed = testsupport::RunProgram({"cmake", "--install", TESS_BINARY_DIR, "--prefix", prefix});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    for (const char* file : {"lib/tessaline/tessaline", "lib/tessaline/pdfconv", "lib/tessaline/libquillmar5.so",
                             "lib/tessaline/quillmar5-convert", "lib/tessaline/tessaline-engine",
                             "lib/tessaline/help.html", "bin/tessaline", "bin/pdfconv",
                             "share/applications/tessaline.desktop", "share/icons/hicolor/32x32/apps/tessaline.png",
                             "share/icons/hicolor/256x256/apps/tessaline.png"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(prefix) / file)) << file;

    // The launchers find their program folder wherever the prefix lies.
    const auto driver = testsupport::RunProgram({prefix + "/bin/pdfconv", "--help"});
    EXPECT_EQ(driver.status, 0) << driver.err;
    ASSERT_GT(Start(prefix + "/bin/tessaline"), 0);
    EXPECT_TRUE(WaitForWindows(1));
}

}  // namespace
