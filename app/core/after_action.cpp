#include "after_action.h"

#include "desktop_open.h"
#include "power_actions.h"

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

platform::PowerActions& Power()
{
    auto& h = TheHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.power ? *h.power : platform::SystemPowerActions();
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
    case kAfterExitProgram: {
        std::function<void()> exitProgram;
        {
            std::lock_guard<std::mutex> guard(h.lock);
            exitProgram = h.exitProgram;
        }
        if (exitProgram)
            exitProgram();
        break;
    }
    case kAfterOpenOutput: {
        if (folder.empty())
            break;
        std::function<void(const std::string&)> open;
        {
            std::lock_guard<std::mutex> guard(h.lock);
            open = h.openOutput;
        }
        if (open)
            open(folder);
        else
            platform::OpenWithDesktop(folder);
        break;
    }
    default:
        break;
    }
}
