#include "engine/engine_paths.h"

#include "platform/core/paths.h"

#include <cstdio>
#include <string>

void CreateOutputFolders(const char* path)
{
    if (!path || !*path)
        return;
    const std::string folder = platform::SplitPath(path).folder;
    if (folder.size() > 1)
        platform::CreateFolderTree(folder);
}

std::string GetEngineFolder() { return platform::ProgramFolder(); }

namespace {

// The full path of a text, or empty when there is none or it is too long for the engine.
std::string EngineFullPath(const char* path)
{
    if (!path)
        return {};
    std::string full = platform::FullPath(path);
    if (full.size() > static_cast<size_t>(kEnginePathMax))
        return {};
    return full;
}

}  // namespace

int EngineFileExists(const char* path)
{
    const std::string full = EngineFullPath(path);
    if (full.empty() || !platform::IsRegularFile(full))
        return 0;
    FILE* file = std::fopen(full.c_str(), "re");
    if (!file)
        return 0;
    std::fclose(file);
    return 1;
}

int EngineFolderExists(const char* path)
{
    const std::string full = EngineFullPath(path);
    return !full.empty() && platform::IsFolder(full) ? 1 : 0;
}
