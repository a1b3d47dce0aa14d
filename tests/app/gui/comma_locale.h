// A comma-decimal C library locale for the length of a test, built once per
// test program into its scratch folder (the system may have none installed).
#pragma once

#include "tests/platform/scratch_home.h"
#include "tests/support/run_program.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class CommaLocale {
public:
    CommaLocale()
    {
        static const std::string folder = Build();
        m_previous = std::setlocale(LC_ALL, nullptr);
        setenv("LOCPATH", folder.c_str(), 1);
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        unsetenv("LOCPATH");
    }
    // The locale is in force and really writes and reads a decimal comma.
    bool Active() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 7.1);
        return m_active && std::string(text) == "7,1" && std::atof("7.2") == 7.0;
    }

private:
    static std::string Build()
    {
        const std::string folder = scratch::Root() + "/locales";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        // A failure shows as an inactive locale, which the tests report.
        (void)testsupport::RunProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
        return folder;
    }

    std::string m_previous;
    bool m_active = false;
};
