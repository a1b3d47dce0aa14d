// Ending the session or the machine: shut down, stand by, restart, log off.
#pragma once

namespace platform {

// What the program may ask of the machine after a run. Each call returns true
// when the request was accepted.
class PowerActions {
public:
    virtual ~PowerActions() = default;
    virtual bool PowerOff() = 0;
    virtual bool Suspend() = 0;
    virtual bool Reboot() = 0;
    // Ends the user's desktop session (log off).
    virtual bool TerminateSession() = 0;
};

// systemd-logind over the system bus, asked through busctl (started without a
// shell). logind decides whether the user may do it; nothing here asks for
// privileges.
class LogindPowerActions final : public PowerActions {
public:
    bool PowerOff() override;
    bool Suspend() override;
    bool Reboot() override;
    bool TerminateSession() override;
};

// The machine's own actions, one object for the process.
PowerActions& SystemPowerActions();

}  // namespace platform
