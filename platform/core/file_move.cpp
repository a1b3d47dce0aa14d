#include "platform/core/file_move.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The file system cannot do it this way; another way may work.
bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP; }

}  // namespace

int MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    if (!Unsupported(error))
        return error;

    // A hard link cannot replace either; the source name goes once the new one stands.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    error = errno;
    if (!Unsupported(error))
        return error;

    // No links (FAT and the like): only another writer racing for the same
    // new name in the same instant could be replaced.
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
