// Opens a URL, a file or a folder with the user's desktop handler.
#pragma once

#include <string>

namespace platform {

// Starts the desktop's opener (xdg-open) for the target without a shell, so
// nothing in the target is interpreted. True when the opener was started.
bool OpenWithDesktop(const std::string& target);

}  // namespace platform
