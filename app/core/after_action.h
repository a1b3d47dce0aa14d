// What happens when a batch has finished, by the code of [Settings] "after".
#pragma once

#include <functional>
#include <string>

namespace platform {
class PowerActions;
}

enum AfterAction {
    kAfterNothing = 0,
    kAfterShutDown = 1,
    kAfterStandBy = 2,
    kAfterRestart = 3,
    kAfterLogOff = 4,
    kAfterExitProgram = 5,
    kAfterOpenOutput = 6,
};

// The machine's actions; each returns whether the request was accepted.
// Nothing needs enabling here: logind decides who may do what.
void EnableShutdownPrivilege();
bool ShutDownSystem();
bool StandBySystem();
bool RestartSystem();
bool LogOffUser();

// Where the actions go. Tests and the application set these once, before
// any run; nullptr or an empty function restores the default.
// Power actions: by default systemd-logind.
void SetPowerActions(platform::PowerActions* actions);
// "Open Output": by default the desktop's opener, never a shell.
void SetOpenOutputHook(std::function<void(const std::string& folder)> open);
// "Exit Program": the application ends itself on its GUI thread after saving
// the pages' settings. Until a hook is set the code does nothing.
void SetExitProgramHook(std::function<void()> exitProgram);

// The action of one code, as CPathHelper::DoAfterAction performs it.
void PerformAfterAction(int code, const std::string& folder);
