// One running copy per executable name and user: a lock file held with flock
// for the life of the process.
#pragma once

#include <string>

namespace platform {

enum class InstanceLock {
    Acquired,        // this process is the running copy
    HeldElsewhere,   // another process holds the lock
    Unavailable,     // no lock could be made; run unprotected
};

// The lock file for an executable base name: in $XDG_RUNTIME_DIR (a private
// folder) when that is set, else in /tmp with the user id in its name, so
// another user's file can never block this user.
std::string InstanceLockPath(const std::string& baseName);

// Takes the lock and keeps its descriptor open until the process ends. The
// descriptor is close-on-exec, so a program started later (a browser opened
// by a link) cannot inherit the lock and block every later start.
InstanceLock AcquireInstanceLock(const std::string& baseName);

// The running executable's file name without folder and extension.
std::string ProgramBaseName();

}  // namespace platform
