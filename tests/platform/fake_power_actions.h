// A power backend for tests: records what was asked and does nothing.
#pragma once

#include "platform/core/power_actions.h"

#include <string>
#include <vector>

class RecordingPowerActions final : public platform::PowerActions {
public:
    bool PowerOff() override { return Record("PowerOff"); }
    bool Suspend() override { return Record("Suspend"); }
    bool Reboot() override { return Record("Reboot"); }
    bool TerminateSession() override { return Record("TerminateSession"); }

    std::vector<std::string> calls;

private:
    bool Record(const char* what)
    {
        calls.emplace_back(what);
        return true;
    }
};
