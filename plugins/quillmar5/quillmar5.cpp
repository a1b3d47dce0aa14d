// The library's entry: hands the "convert" command line to the helper program beside the library
// and waits for it. The conversion runs in that child process so that a crash inside the image
// library ends the child, never the calling program.
#include "plugins/quillmar5/private_folder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" char** environ;

extern "C" __attribute__((visibility("default"))) int quillmar5(int argc, char** argv);

namespace {

constexpr char kHelperName[] = "quillmar5-convert";

#ifndef QUILLMAR5_HELPER_SECONDS
#define QUILLMAR5_HELPER_SECONDS 120
#endif
// A hung image library costs its page, not the whole run.
constexpr int kHelperSeconds = QUILLMAR5_HELPER_SECONDS;

// The helper lies in the folder this library was loaded from.
std::string HelperPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&quillmar5), &info) || !info.dli_fname)
        return {};
    const std::string library(info.dli_fname);
    const auto slash = library.rfind('/');
    if (slash == std::string::npos)
        return {};
    return library.substr(0, slash + 1) + kHelperName;
}

bool IsNonEmptyFile(const char* path)
{
    struct stat st{};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// A private folder that the helper takes as its temporary folder. A helper that crashes or is
// killed cannot clean up after itself, so what it leaves there goes with the folder.
class HelperTempFolder {
public:
    HelperTempFolder()
    {
        m_path = MakePrivateFolder("quillmar5-run-");
    }
    ~HelperTempFolder()
    {
        if (!m_path.empty())
            ::nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    HelperTempFolder(const HelperTempFolder&) = delete;
    HelperTempFolder& operator=(const HelperTempFolder&) = delete;

    // The calling program's environment with TMPDIR pointing here.
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e) {
            if (m_path.empty() || std::strncmp(*e, "TMPDIR=", 7) != 0)
                env.emplace_back(*e);
        }
        if (!m_path.empty())
            env.push_back("TMPDIR=" + m_path);
        return env;
    }

private:
    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
    {
        ::remove(path);
        return 0;
    }
    std::string m_path;
};

// Waits for the child until it ends or the time limit passes, then kills it. Its wait status,
// or nothing when it was killed for time.
std::optional<int> AwaitChild(pid_t pid)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kHelperSeconds);
    std::chrono::milliseconds pause(1);
    while (true) {
        int status = 0;
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid)
            return status;
        if (waited < 0 && errno != EINTR)
            return std::nullopt;
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
}

// Runs the helper with the arguments as they are (no shell) and returns its exit status, or -1
// when it could not be started, did not end normally or ran out of time.
int RunHelper(const std::string& helper, int argc, char** argv)
{
    const HelperTempFolder temp;
    std::vector<std::string> environment = temp.Environment();
    std::vector<char*> childEnv;
    childEnv.reserve(environment.size() + 1);
    for (std::string& entry : environment)
        childEnv.push_back(entry.data());
    childEnv.push_back(nullptr);

    std::vector<char*> childArgv;
    childArgv.reserve(static_cast<size_t>(argc) + 1);
    childArgv.push_back(const_cast<char*>(helper.c_str()));
    for (int i = 1; i < argc; ++i)
        childArgv.push_back(argv[i]);
    childArgv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Files and locks the program holds open are none of the child's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // The calling program may block or ignore signals on its threads; the child starts clean.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, helper.c_str(), &actions, &attributes, childArgv.data(),
                                    childEnv.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;

    const std::optional<int> status = AwaitChild(pid);
    if (!status || !WIFEXITED(*status))
        return -1;
    return WEXITSTATUS(*status);
}

}  // namespace

// argv: "quillmar.dll", "convert", input TIFF, options..., output path. 0 when the output file
// was written; the helper leaves no file behind when it fails.
extern "C" int quillmar5(int argc, char** argv)
{
    if (argc < 4 || !argv)
        return 1;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i])
            return 1;
    }
    const std::string helper = HelperPath();
    if (helper.empty())
        return 1;
    const int status = RunHelper(helper, argc, argv);
    if (status == 0 && IsNonEmptyFile(argv[argc - 1]))
        return 0;
    // A helper stopped half-way may have left part of the file.
    if (status < 0)
        ::unlink(argv[argc - 1]);
    return 1;
}
