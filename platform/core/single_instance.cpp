#include "platform/core/single_instance.h"

#include "platform/core/paths.h"

#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

std::string InstanceLockPath(const std::string& baseName)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsFolder(runtime))
        return WithTrailingSlash(runtime) + baseName + ".lock";
    return "/tmp/" + baseName + "-" + std::to_string(getuid()) + ".lock";
}

InstanceLock AcquireInstanceLock(const std::string& baseName)
{
    const std::string path = InstanceLockPath(baseName);
    // O_NOFOLLOW: in a shared /tmp a planted link must not make us create or
    // lock some other file.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return InstanceLock::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return InstanceLock::Acquired;  // the descriptor stays open until exit
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? InstanceLock::HeldElsewhere : InstanceLock::Unavailable;
}

std::string ProgramBaseName()
{
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), PATH_MAX);
    if (n <= 0)
        return "tessaline";
    return SplitPath(std::string(buf.data(), static_cast<size_t>(n))).name;
}

}  // namespace platform
