#include "engine/writer_output.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden names stay well inside a file name's 255 bytes whatever the final name.
constexpr size_t kStemBytes = 100;
constexpr size_t kExtensionBytes = 16;
constexpr int kNameAttempts = 32;

// The folder part of path with its '/', or "" for a bare name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RandomPart()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[8];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    std::string part;
    for (const unsigned char byte : bytes)
        part += kLetters[byte % (sizeof kLetters - 1)];
    return part;
}

// ".<stem>~<random><extension>" beside finalPath: the extension stays, so a
// program that picks the type by it writes the right one.
std::string HiddenName(const std::string& finalPath)
{
    const std::string folder = FolderOf(finalPath);
    const std::string file = finalPath.substr(folder.size());
    const size_t dot = file.rfind('.');
    const std::string extension =
        dot != std::string::npos && dot > 0 && file.size() - dot <= kExtensionBytes ? file.substr(dot) : "";
    const std::string stem = file.substr(0, std::min(file.size() - extension.size(), kStemBytes));
    return folder + "." + stem + "~" + RandomPart() + extension;
}

// Whether a descriptor can be opened again by its /proc path.
bool ReopensThroughProc()
{
    static const bool works = ::access("/proc/self/fd", X_OK) == 0;
    return works;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

COutputFile::~COutputFile() { Discard(); }

bool COutputFile::Create(const std::string& finalPath, Kind kind)
{
    Discard();
    if (finalPath.empty() || finalPath.back() == '/')
        return false;
    m_finalPath = finalPath;
    const bool reopen = kind == Kind::InProcess && ReopensThroughProc();
    if (reopen) {
        // A file without a name: a killed process leaves nothing in the folder.
        const std::string folder = FolderOf(finalPath);
        m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    }
    if (m_fd < 0) {
        for (int attempt = 0; attempt < kNameAttempts && m_fd < 0; ++attempt) {
            std::string name = HiddenName(finalPath);
            m_fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (m_fd >= 0)
                m_tempPath = std::move(name);
            else if (errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            return false;
    }
    m_writePath = reopen ? ProcPath(m_fd) : m_tempPath;

    // The usual permissions come from the umask; one that leaves the owner
    // unable to write would also stop the writer from opening the file again.
    struct stat st{};
    if (::fstat(m_fd, &st) != 0) {
        Discard();
        return false;
    }
    m_mode = st.st_mode & 07777;
    if ((m_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
        ::fchmod(m_fd, m_mode | S_IRUSR | S_IWUSR);
    return true;
}

bool COutputFile::Commit()
{
    if (m_fd < 0)
        return false;
    ::fchmod(m_fd, m_mode);
    if (m_tempPath.empty()) {
        // The nameless file gets a hidden name first: a link cannot replace
        // an existing file, a rename can.
        for (int attempt = 0; attempt < kNameAttempts && m_tempPath.empty(); ++attempt) {
            std::string name = HiddenName(m_finalPath);
            if (::linkat(AT_FDCWD, ProcPath(m_fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                m_tempPath = std::move(name);
            else if (errno != EEXIST)
                break;
        }
        if (m_tempPath.empty()) {
            Discard();
            return false;
        }
    }
    // rename replaces a link at the final name instead of writing through it.
    if (::rename(m_tempPath.c_str(), m_finalPath.c_str()) != 0) {
        Discard();
        return false;
    }
    m_tempPath.clear();
    ::close(m_fd);
    m_fd = -1;
    m_writePath.clear();
    return true;
}

void COutputFile::Discard()
{
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_writePath.clear();
}
