#include "platform/core/config_folder.h"

#include "platform/core/paths.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string HomeFolder()
{
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home == "/")
        home.clear();  // so that home + "/x" is "/x", not "//x"
    return home;
}

std::string UserConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return WithTrailingSlash(xdg);
    return HomeFolder() + "/.config/";
}

std::string UserConfigFolder() { return UserConfigHome() + "tessaline/"; }

bool EnsureUserConfigFolder()
{
    const std::string folder = UserConfigFolder();
    if (IsFolder(folder))
        return true;
    std::string parent = folder.substr(0, folder.size() - 1);
    parent = parent.substr(0, parent.rfind('/') + 1);
    if (!CreateFolderTree(parent))
        return false;
    mkdir(folder.c_str(), 0700);
    return IsFolder(folder);
}

}  // namespace platform
