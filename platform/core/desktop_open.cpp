#include "platform/core/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

bool OpenWithDesktop(const std::string& target)
{
    if (target.empty())
        return false;
    // "--" is not understood by xdg-open; a target starting with '-' is made a path instead.
    std::string arg = target;
    if (arg[0] == '-')
        arg = "./" + arg;
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    // The program's open files (a log being written, a temporary file) stay
    // out of the desktop's handler, which may outlive the program.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    // Some handlers keep xdg-open in the foreground; reap it aside so the caller never waits.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace platform
