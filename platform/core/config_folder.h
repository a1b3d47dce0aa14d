// The per-user configuration folder of the program.
#pragma once

#include <string>

namespace platform {

// The user's home folder: $HOME, else the password database's entry; no trailing '/'.
std::string HomeFolder();

// The user's configuration home: $XDG_CONFIG_HOME when that variable holds an
// absolute path, else ~/.config/. Ends with '/'.
std::string UserConfigHome();

// $XDG_CONFIG_HOME/tessaline/ when that variable holds an absolute path,
// else ~/.config/tessaline/. Ends with '/'; not created here.
std::string UserConfigFolder();

// Creates the configuration folder (mode 0700 for the last level) when missing.
// True when it exists afterwards.
bool EnsureUserConfigFolder();

}  // namespace platform
