// File-system helpers of the conversion engine. Paths use '/' and have no drive part; engine
// paths hold at most kEnginePathMax characters.
#pragma once

#include <string>

inline constexpr int kEnginePathMax = 259;

// Creates every folder along path up to its last '/' (existing ones are passed over). A null or
// empty path does nothing; failures are not reported (the page write reports them).
void CreateOutputFolders(const char* path);

// The folder of the program file, ending in '/'.
std::string GetEngineFolder();

// 1 when path names a regular file that opens for reading, else 0 (also for a null path or
// one whose full path exceeds kEnginePathMax characters).
int EngineFileExists(const char* path);

// 1 when path names a folder, else 0 (also for a null path or one whose full path exceeds
// kEnginePathMax characters). Never changes the current directory.
int EngineFolderExists(const char* path);
