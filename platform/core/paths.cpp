#include "platform/core/paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

PathParts SplitPath(const std::string& path)
{
    PathParts parts;
    const auto slash = path.rfind('/');
    std::string file;
    if (slash == std::string::npos) {
        file = path;
    } else {
        parts.folder = path.substr(0, slash + 1);
        file = path.substr(slash + 1);
    }
    const auto dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        parts.name = file;
    } else {
        parts.name = file.substr(0, dot);
        parts.extension = file.substr(dot);
    }
    return parts;
}

std::string FullPath(const std::string& path)
{
    std::string joined;
    if (!path.empty() && path[0] == '/') {
        joined = path;
    } else {
        std::vector<char> buf(PATH_MAX);
        if (!getcwd(buf.data(), buf.size()))
            return path;
        joined = std::string(buf.data()) + "/" + path;
    }
    const bool trailing = !joined.empty() && joined.back() == '/';
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= joined.size()) {
        size_t next = joined.find('/', pos);
        if (next == std::string::npos)
            next = joined.size();
        std::string piece = joined.substr(pos, next - pos);
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        pos = next + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    if (out.empty())
        return "/";
    if (trailing)
        out += "/";
    return out;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolderTree(const std::string& path)
{
    if (path.empty())
        return false;
    if (IsFolder(path))
        return true;
    std::string partial;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t next = path.find('/', pos + 1);
        if (next == std::string::npos)
            next = path.size();
        partial = path.substr(0, next);
        if (!partial.empty() && partial != "/" && !IsFolder(partial)) {
            if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
        pos = next;
    }
    return IsFolder(path);
}

std::string ProgramPath()
{
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), PATH_MAX);
    if (n <= 0)
        return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}

std::string ProgramFolder()
{
    const std::string exe = ProgramPath();
    if (exe.empty())
        return FullPath(".") + "/";
    return exe.substr(0, exe.rfind('/') + 1);
}

std::string WithTrailingSlash(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

std::string TempFolder()
{
    const char* env = std::getenv("TMPDIR");
    if (env && *env && IsFolder(env))
        return WithTrailingSlash(env);
    return "/tmp/";
}

int MakeTempFile(const std::string& prefix, const std::string& suffix, std::string& path)
{
    std::string pattern = TempFolder() + prefix + "XXXXXX" + suffix;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemps(buf.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return -1;
    path.assign(buf.data());
    return fd;
}

int MakeTempFileBeside(const std::string& target, std::string& temp)
{
    const std::string folder = SplitPath(target).folder;
    std::string pattern = folder + "." + target.substr(folder.size()) + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return -1;
    temp = std::move(pattern);
    return fd;
}

namespace {

bool WriteWhole(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, const std::string& content)
{
    std::string temp;
    const int fd = MakeTempFileBeside(path, temp);
    if (fd < 0)
        return false;

    // The new file keeps the old one's permissions; a new file gets the usual ones.
    struct stat st {};
    mode_t mode;
    if (stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0 && WriteWhole(fd, content) && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

}  // namespace platform
