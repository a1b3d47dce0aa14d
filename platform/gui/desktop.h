// Opening web addresses, mail addresses, files and folders with the user's
// desktop handlers, never through a shell.
#pragma once

#include <QString>

#include <functional>

namespace platform {

// Answers whether the handler could be started. An empty target is a failure.
bool OpenOnDesktop(const QString& target);

// Tests record the targets instead of starting a handler. An empty hook
// restores the default; the replaced hook is answered.
using DesktopOpenHook = std::function<bool(const QString& target)>;
DesktopOpenHook SetDesktopOpenHook(DesktopOpenHook hook);

}  // namespace platform
