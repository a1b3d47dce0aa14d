#include "platform/core/data_protection.h"

#include "platform/core/config_folder.h"
#include "platform/core/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char kMark[] = "tsl-sealed:1:";
constexpr size_t kMarkLength = sizeof kMark - 1;
constexpr char kKeyFileName[] = "secret.key";

using Key = std::vector<unsigned char>;

bool ReadKeyFile(const std::string& path, Key& key)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES);
    if (ok) {
        key.assign(crypto_secretbox_KEYBYTES, 0);
        ok = read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    }
    close(fd);
    return ok;
}

// Writes a fresh key beside its final name and links it into place, so that
// two processes starting at once agree on one key and no half-written key is
// ever seen.
bool CreateKeyFile(const std::string& path)
{
    std::string temp;
    const int fd = MakeTempFileBeside(path, temp);
    if (fd < 0)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    randombytes_buf(key, sizeof key);
    bool ok = fchmod(fd, 0600) == 0 && write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) &&
              fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    ok = close(fd) == 0 && ok;
    if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        ok = false;
    unlink(temp.c_str());
    return ok;
}

bool UserKey(bool create, Key& key)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (sodium_init() < 0)
        return false;
    const std::string path = UserConfigFolder() + kKeyFileName;
    if (ReadKeyFile(path, key))
        return true;
    if (!create || !EnsureUserConfigFolder())
        return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0)
        return false;  // a key file we cannot use: never replace it, older texts depend on it
    return CreateKeyFile(path) && ReadKeyFile(path, key);
}

}  // namespace

bool IsProtectedText(const std::string& text)
{
    return text.compare(0, kMarkLength, kMark) == 0;
}

bool ProtectText(const std::string& plain, std::string& out)
{
    out.clear();
    if (plain.empty())
        return true;
    Key key;
    if (!UserKey(true, key))
        return false;
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key.data());
    sodium_memzero(key.data(), key.size());
    std::vector<char> text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    out = kMark;
    out += text.data();
    return true;
}

std::string UnprotectText(const std::string& stored)
{
    if (!IsProtectedText(stored))
        return stored;
    const std::string encoded = stored.substr(kMarkLength);
    if (sodium_init() < 0)
        return {};
    std::vector<unsigned char> sealed(encoded.size());
    size_t length = 0;
    if (sodium_base642bin(sealed.data(), sealed.size(), encoded.data(), encoded.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return {};
    Key key;
    if (!UserKey(false, key))
        return {};
    const size_t cipherLength = length - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherLength - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                              sealed.data() + crypto_secretbox_NONCEBYTES, cipherLength,
                                              sealed.data(), key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0)
        return {};
    return plain;
}

}  // namespace platform
