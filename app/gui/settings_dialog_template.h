// Template 183: the settings dialog's controls in dialog units.
#pragma once

#include "platform/gui/dialog_template.h"

// The sliders (1083, 1084) and the counter's spin (1115) are Custom controls.
platform::DialogTemplate SettingsDialogTemplate();
