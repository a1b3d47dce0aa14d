// The file a writer fills: made beside its final name and put in place whole,
// so that a page that fails or a process that is killed never leaves a
// truncated file under the final name, and a link planted at that name is
// replaced rather than followed.
#pragma once

#include <string>

class COutputFile {
public:
    enum class Kind {
        // Written in this process through WritePath; where the file system
        // allows, the file has no name until Commit, so a killed process
        // leaves nothing behind.
        InProcess,
        // Written by another program through WritePath: a hidden name in the
        // folder that keeps the final name's extension.
        Named,
    };

    COutputFile() = default;
    ~COutputFile();  // removes a file that was not committed
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Makes the new, empty file in finalPath's folder (exclusively, never
    // through a link, with the usual permissions). False when it cannot be
    // made; nothing is left then.
    bool Create(const std::string& finalPath, Kind kind = Kind::InProcess);
    // The path to open the file by for writing.
    const std::string& WritePath() const { return m_writePath; }
    // The open descriptor of the file (read and write); -1 before Create.
    int Fd() const { return m_fd; }
    // Whether the file has no name yet: until Commit nothing of it is in the folder.
    bool Nameless() const { return m_fd >= 0 && m_tempPath.empty(); }
    // Puts the file under its final name, replacing what was there. False
    // when that fails; the file is removed then.
    bool Commit();
    // Removes the file (also what a failed writer left of it).
    void Discard();

private:
    std::string m_finalPath;
    std::string m_tempPath;   // the hidden name, when the file has one
    std::string m_writePath;
    int m_fd = -1;
    unsigned m_mode = 0;      // the permissions the file ends with
};
