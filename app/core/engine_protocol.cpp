#include "app/core/engine_protocol.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace engineproto {

Message& Message::Raw(const void* data, size_t size)
{
    m_bytes.append(static_cast<const char*>(data), size);
    return *this;
}

Message& Message::Text(const char* text)
{
    if (!text)
        return Int(-1);
    const size_t length = std::strlen(text);
    Int(static_cast<int32_t>(length));
    return Raw(text, length);
}

bool Reader::Exact(void* data, size_t size)
{
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(m_fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::optional<Op> Reader::Operation()
{
    uint8_t op = 0;
    if (!Exact(&op, sizeof op) || op < static_cast<uint8_t>(Op::Open) || op > static_cast<uint8_t>(Op::Close))
        return std::nullopt;
    return static_cast<Op>(op);
}

std::optional<int32_t> Reader::Int()
{
    int32_t value = 0;
    if (!Exact(&value, sizeof value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> Reader::Long()
{
    int64_t value = 0;
    if (!Exact(&value, sizeof value))
        return std::nullopt;
    return value;
}

std::optional<std::optional<std::string>> Reader::Text()
{
    const std::optional<int32_t> length = Int();
    if (!length || *length < -1 || *length > static_cast<int32_t>(kMaxText))
        return std::nullopt;
    if (*length == -1)
        return std::optional<std::string>();
    std::string text(static_cast<size_t>(*length), '\0');
    if (!Exact(text.data(), text.size()))
        return std::nullopt;
    return std::optional<std::string>(std::move(text));
}

bool SendAll(int fd, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace engineproto
