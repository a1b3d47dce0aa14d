// Starting the program with the user's desktop session: an XDG autostart
// entry, the Linux form of a per-user "run at log-on" value.
#pragma once

#include <string>

namespace platform {

// <config home>/autostart/tessaline.desktop.
std::string AutostartEntryPath();

// The entry that starts program; its Exec line quotes the path as desktop
// entries require. Empty for a path that no Exec line can hold (empty, or with
// control characters).
std::string AutostartEntryText(const std::string& program);

// Writes the entry for program, creating the folder; false when nothing could
// be written.
bool WriteAutostartEntry(const std::string& program);
// Removes the entry; true when none is left.
bool RemoveAutostartEntry();

}  // namespace platform
