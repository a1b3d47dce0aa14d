#include "desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>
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
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0)
        return false;
    // xdg-open hands over to the real handler and exits quickly; reap it so no zombie stays.
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
