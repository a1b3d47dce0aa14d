#include "platform/core/paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <fcntl.h>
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
    namespace fs = std::filesystem;
    fs::path joined(path);
    if (joined.is_relative()) {
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        if (ec)
            return path;
        joined = cwd / joined;
    }
    // A trailing '/' stays only when the text had one: "/a/b/." and "/a/b/.." name no folder.
    const bool trailing = !path.empty() ? path.back() == '/' : true;
    std::string out = joined.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    if (trailing && out != "/")
        out += '/';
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
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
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
    return SplitPath(exe).folder;
}

std::string WithTrailingSlash(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

std::string TempFolder()
{
    std::error_code ec;
    const std::string folder = std::filesystem::temp_directory_path(ec).string();
    if (ec || folder.empty())
        return "/tmp/";
    return WithTrailingSlash(folder);
}

int MakeTempFile(const std::string& prefix, const std::string& suffix, std::string& path)
{
    std::string pattern = TempFolder() + prefix + "XXXXXX" + suffix;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkostemps(buf.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return -1;
    path.assign(buf.data());
    return fd;
}

int MakeTempFileBeside(const std::string& target, std::string& temp)
{
    const std::string folder = SplitPath(target).folder;
    std::string pattern = folder + "." + target.substr(folder.size()) + ".XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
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
