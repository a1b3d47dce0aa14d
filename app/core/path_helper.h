// Small file-system services shared by the windows and the conversion drivers.
#pragma once

#include <cstddef>
#include <string>

// Paths of this many bytes or more (terminating zero included) are refused.
constexpr size_t kMaxPath = 260;

// Stateless; any instance serves, on any thread.
class CPathHelper {
public:
    // The program's folder (ending in '/') followed by name; with an empty
    // name the folder itself. Empty when the result would not fit kMaxPath.
    std::string GetFileBesideProgram(const std::string& name) const;

    // Creates every folder along path that is followed by a '/': "/a/b/"
    // creates /a and /a/b, "/a/b" only /a. Failures are ignored; an empty
    // path or one of kMaxPath bytes or more creates nothing.
    void CreateFolders(const std::string& path) const;

    // A regular file that can be opened for reading (a folder is not a file).
    // Relative paths are taken from the current directory.
    bool FileExists(const std::string& path) const;

    // A folder that could be made the current directory. The current
    // directory is never changed. An empty path means the current directory.
    bool FolderExists(const std::string& path) const;

    // The user's home + "/Quillmar" + suffix; the file list passes "/Tessaline/".
    std::string GetDefaultOutputFolder(const std::string& suffix) const;

    // Carries out after-run action code (0..6, see after_action.h) with the
    // run's output folder; any other code does nothing.
    void DoAfterAction(int code, const std::string& folder) const;
};
