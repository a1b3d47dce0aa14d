#include "engine/engine_paths.h"

#include "platform/core/paths.h"

#include <cstdio>
#include <string>

void CreateOutputFolders(const char* path)
{
    if (!path || !*path)
        return;
    const std::string text(path);
    const auto slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return;
    platform::CreateFolderTree(text.substr(0, slash));
}

void GetEngineFolder(char* destination)
{
    if (!destination)
        return;
    std::snprintf(destination, 1024, "%s", platform::ProgramFolder().c_str());
}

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
    FILE* file = std::fopen(full.c_str(), "r");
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
