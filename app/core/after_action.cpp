#include "app/core/after_action.h"

#include "platform/core/desktop_open.h"
#include "platform/core/power_actions.h"

#include <mutex>

namespace {

struct Hooks {
    std::mutex lock;
    platform::PowerActions* power = nullptr;
    std::function<void(const std::string&)> openOutput;
    std::function<void()> exitProgram;
};

Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

// A copy taken under the lock, so that the hook runs without holding it.
template <typename Hook>
Hook Snapshot(const Hook& hook)
{
    std::lock_guard<std::mutex> guard(TheHooks().lock);
    return hook;
}

platform::PowerActions& Power()
{
    platform::PowerActions* power = Snapshot(TheHooks().power);
    return power ? *power : platform::SystemPowerActions();
}

}  // namespace

void EnableShutdownPrivilege() {}

bool ShutDownSystem()
{
    EnableShutdownPrivilege();
    return Power().PowerOff();
}

bool StandBySystem()
{
    EnableShutdownPrivilege();
    return Power().Suspend();
}

bool RestartSystem()
{
    EnableShutdownPrivilege();
    return Power().Reboot();
}

bool LogOffUser()
{
    EnableShutdownPrivilege();
    return Power().TerminateSession();
}

void SetPowerActions(platform::PowerActions* actions)
{
    auto& h = TheHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.power = actions;
}

void SetOpenOutputHook(std::function<void(const std::string&)> open)
{
    auto& h = TheHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.openOutput = std::move(open);
}

void SetExitProgramHook(std::function<void()> exitProgram)
{
    auto& h = TheHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.exitProgram = std::move(exitProgram);
}

void PerformAfterAction(int code, const std::string& folder)
{
    auto& h = TheHooks();
    switch (code) {
    case kAfterShutDown:
        ShutDownSystem();
        break;
    case kAfterStandBy:
        StandBySystem();
        break;
    case kAfterRestart:
        RestartSystem();
        break;
    case kAfterLogOff:
        LogOffUser();
        break;
    case kAfterExitProgram:
        if (const auto exitProgram = Snapshot(h.exitProgram))
            exitProgram();
        break;
    case kAfterOpenOutput: {
        if (folder.empty())
            break;
        if (const auto open = Snapshot(h.openOutput))
            open(folder);
        else
            platform::OpenWithDesktop(folder);
        break;
    }
    default:
        break;
    }
}
