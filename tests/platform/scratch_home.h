// Points HOME, XDG_CONFIG_HOME and TMPDIR at a fresh folder for the whole test
// program, before any test runs, so that no test sees the user's own files.
// Any source file of a test program may include it; there is one folder per process.
#pragma once

#include <cstdlib>
#include <ftw.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace scratch {

inline std::string& Root()
{
    static std::string root;
    return root;
}

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

inline void RemoveTree(const std::string& path)
{
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

struct Home {
    Home()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = (tmp && *tmp) ? tmp : "/tmp";
        std::string pattern = base + "/tess-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch folder");
        Root() = pattern;
        for (const char* sub : {"/home", "/home/.config", "/tmp"})
            mkdir((pattern + sub).c_str(), 0700);
        setenv("HOME", (pattern + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (pattern + "/home/.config").c_str(), 1);
        setenv("TMPDIR", (pattern + "/tmp").c_str(), 1);
        unsetenv("XDG_SESSION_ID");
    }
    ~Home() { RemoveTree(Root()); }
};

inline Home home;

}  // namespace scratch
