#include "platform/core/power_actions.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";

// Runs busctl with the arguments and waits for it; true when it succeeded.
bool Busctl(std::vector<std::string> args)
{
    args.insert(args.begin(), {"busctl", "--system", "--timeout=30", "call"});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "busctl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Manager methods taking one "interactive" flag; false: no authentication dialog.
bool CallManager(const char* method)
{
    return Busctl({kService, kManagerPath, kManager, method, "b", "false"});
}

}  // namespace

bool LogindPowerActions::PowerOff() { return CallManager("PowerOff"); }
bool LogindPowerActions::Suspend() { return CallManager("Suspend"); }
bool LogindPowerActions::Reboot() { return CallManager("Reboot"); }

bool LogindPowerActions::TerminateSession()
{
    const char* id = std::getenv("XDG_SESSION_ID");
    if (id && *id)
        return Busctl({kService, kManagerPath, kManager, "TerminateSession", "s", id});
    // logind resolves "auto" to the caller's own session.
    return Busctl({kService, "/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session",
                   "Terminate"});
}

PowerActions& SystemPowerActions()
{
    static LogindPowerActions actions;
    return actions;
}

}  // namespace platform
