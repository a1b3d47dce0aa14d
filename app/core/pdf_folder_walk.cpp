#include "app/core/pdf_folder_walk.h"

#include "platform/core/paths.h"

#include <algorithm>
#include <dirent.h>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <utility>

namespace {

using FolderId = std::pair<dev_t, ino_t>;

bool IsPdfName(const std::string& path)
{
    return strcasecmp(platform::SplitPath(path).extension.c_str(), ".pdf") == 0;
}

void Walk(const std::string& folder, bool includeSubfolders, std::set<FolderId>& walked,
          std::vector<std::string>& found)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if (!walked.insert({info.st_dev, info.st_ino}).second)
        return;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> files;
    std::vector<std::string> subfolders;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + name;
        struct stat entryInfo {};
        const bool isFolder = stat(path.c_str(), &entryInfo) == 0 && S_ISDIR(entryInfo.st_mode);
        if (isFolder)
            subfolders.push_back(path + "/");
        else if (IsPdfName(path))
            files.push_back(path);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    found.insert(found.end(), files.begin(), files.end());
    if (!includeSubfolders)
        return;
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& sub : subfolders)
        Walk(sub, true, walked, found);
}

}  // namespace

std::vector<std::string> FindPdfFiles(const std::string& folder, bool includeSubfolders)
{
    std::vector<std::string> found;
    if (folder.empty())
        return found;
    std::set<FolderId> walked;
    Walk(platform::WithTrailingSlash(folder), includeSubfolders, walked, found);
    return found;
}
