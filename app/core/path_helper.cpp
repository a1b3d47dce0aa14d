#include "app/core/path_helper.h"

#include "app/core/after_action.h"
#include "platform/core/config_folder.h"
#include "platform/core/paths.h"

#include <fcntl.h>
#include <unistd.h>

std::string CPathHelper::GetFileBesideProgram(const std::string& name) const
{
    // A cut path would name another file; give nothing rather than that.
    std::string path = platform::ProgramFolder() + name;
    if (path.size() >= kMaxPath)
        return {};
    return path;
}

void CPathHelper::CreateFolders(const std::string& path) const
{
    if (path.size() >= kMaxPath)
        return;
    // What follows the last '/' is a file name, not a folder.
    platform::CreateFolderTree(platform::SplitPath(path).folder);
}

bool CPathHelper::FileExists(const std::string& path) const
{
    const std::string full = platform::FullPath(path);
    if (path.empty() || full.size() >= kMaxPath || !platform::IsRegularFile(full))
        return false;
    // Non-blocking, so that a file that turned into a FIFO meanwhile cannot hang us.
    const int fd = open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool CPathHelper::FolderExists(const std::string& path) const
{
    const std::string full = platform::FullPath(path);
    return full.size() < kMaxPath && platform::IsFolder(full) && access(full.c_str(), X_OK) == 0;
}

std::string CPathHelper::GetDefaultOutputFolder(const std::string& suffix) const
{
    return platform::HomeFolder() + "/Quillmar" + suffix;
}

void CPathHelper::DoAfterAction(int code, const std::string& folder) const
{
    PerformAfterAction(code, folder);
}
