// Path and file-system facts shared by the engine and the application.
// Paths use '/' and have no drive part; folders returned here end with '/'.
#pragma once

#include <string>

namespace platform {

struct PathParts {
    std::string folder;     // up to and including the last '/', or empty
    std::string name;       // file name without its extension
    std::string extension;  // from the last '.' of the file name on, or empty

    std::string FileName() const { return name + extension; }
    // The extension without its dot, or empty.
    std::string ExtensionText() const { return extension.empty() ? extension : extension.substr(1); }
};

// The one folder/name/extension split of the program: a leading dot of the
// file name ("/a/.profile") belongs to the name, not to the extension.
PathParts SplitPath(const std::string& path);

// Joins a relative path with the current directory and normalises "." and
// ".." and repeated separators; the file need not exist. A trailing '/' stays.
std::string FullPath(const std::string& path);

// A regular file (a folder is not a file). Symbolic links are followed.
bool IsRegularFile(const std::string& path);
// A folder; never changes the current directory.
bool IsFolder(const std::string& path);

// Creates the folder and its missing parents (mode 0777 less umask).
// True when the folder exists afterwards.
bool CreateFolderTree(const std::string& path);

// Full path of the running executable; empty when it cannot be read.
std::string ProgramPath();

// Folder holding the running executable, ending with '/'.
std::string ProgramFolder();

// $TMPDIR when set and a folder, else /tmp; ends with '/'.
std::string TempFolder();

// Creates a new file "<TempFolder><prefix>XXXXXX<suffix>" with an
// unpredictable part (mkstemps); returns the open descriptor and sets path,
// or -1 on failure.
int MakeTempFile(const std::string& prefix, const std::string& suffix, std::string& path);

// Creates a new hidden file ".<name>.XXXXXX" in the folder of target, so that
// it can be renamed or linked onto target; returns the open descriptor and
// sets temp, or -1 on failure.
int MakeTempFileBeside(const std::string& target, std::string& temp);

// Replaces the file's content whole through a temporary file beside it and
// a rename, keeping an existing file's permissions. False when it could not
// be written; the old file then stays as it was.
bool ReplaceFileContent(const std::string& path, const std::string& content);

// Ensures a trailing '/' on a non-empty folder path.
std::string WithTrailingSlash(const std::string& folder);

}  // namespace platform
