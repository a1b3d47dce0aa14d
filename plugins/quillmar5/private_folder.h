// A private folder (mode 0700) in the temporary folder: the library makes one for each helper
// run, the helper one for its scratch copy of the page.
#ifndef TESSALINE_PLUGINS_QUILLMAR5_PRIVATE_FOLDER_H
#define TESSALINE_PLUGINS_QUILLMAR5_PRIVATE_FOLDER_H

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <stdlib.h>

// Makes <TMPDIR or /tmp>/<prefix>XXXXXX; its path, or empty when it could not be made.
inline std::string MakePrivateFolder(const char* prefix)
{
    const char* env = std::getenv("TMPDIR");
    struct stat st{};
    const bool useEnv = env && *env && ::stat(env, &st) == 0 && S_ISDIR(st.st_mode);
    std::string pattern = std::string(useEnv ? env : "/tmp") + "/" + prefix + "XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

#endif
