// The process-wide values that the pages, the settings dialog and the
// conversion drivers share. The application fills them once at start-up,
// before any worker exists; afterwards they are only read.
#pragma once

#include "app/core/conversion_options.h"

#include <string>

// Output type codes of the editions: every type, or the one type written.
constexpr int kOutputTypeAny = 99;
constexpr int kOutputTypeTif = 5;
constexpr int kOutputTypeJpg = 2;

struct CAppState {
    // 99: the user picks any output type; else the type-list index of the
    // edition's one type (5 = TIFF). 0 until the main window sets it.
    int m_nOutputTypeCode = 0;
    // Full path of Settings.ini (see LocateSettingsFile).
    std::string m_szSettingsPath;
    // The settings dialog's result when it edits list rows.
    ConversionOptions m_EditOptions;
};

extern CAppState theApp;
