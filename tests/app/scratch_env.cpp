// Every test of this program runs with HOME, XDG_CONFIG_HOME and TMPDIR in a
// scratch folder and with the recording power backend, so none can reach the
// user's files or the machine's power actions.
#include "app/core/after_action.h"
#include "tests/platform/fake_power_actions.h"
#include "tests/platform/scratch_home.h"

RecordingPowerActions& TestPower()
{
    static RecordingPowerActions power;
    return power;
}

namespace {
const bool installed = [] {
    SetPowerActions(&TestPower());
    SetOpenOutputHook([](const std::string&) {});
    return true;
}();
}  // namespace
