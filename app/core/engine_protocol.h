// The messages between the application and its engine helper process. A
// request is one operation of the job's engine interface; each is answered by
// its result code. Integers travel in the machine's own order: both ends are
// the same build on the same machine.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>

namespace engineproto {

// The signal by which the parent asks the helper to stop the request under
// way; its value (sigqueue) is the request's number, counted from 1 in the
// order the helper receives them.
inline constexpr int kStopSignal = SIGUSR1;

enum class Op : uint8_t {
    Open = 1,
    SetOption,
    SetColourShift,
    PageCount,
    ConvertPage,
    ConvertPageTo,
    Close,
};

// Texts longer than this are refused by the reader: no engine text comes near it.
constexpr uint32_t kMaxText = 65536;

// A request under construction: an operation and its fields in order.
class Message {
public:
    explicit Message(Op op) { m_bytes.push_back(static_cast<char>(op)); }
    Message& Int(int32_t value) { return Raw(&value, sizeof value); }
    Message& Long(int64_t value) { return Raw(&value, sizeof value); }
    // A null text is told apart from an empty one.
    Message& Text(const char* text);
    const std::string& Bytes() const { return m_bytes; }

private:
    Message& Raw(const void* data, size_t size);
    std::string m_bytes;
};

// Reads a request's fields from a stream descriptor, blocking; every reader
// returns nothing once the stream ends or breaks.
class Reader {
public:
    explicit Reader(int fd) : m_fd(fd) {}
    std::optional<Op> Operation();
    std::optional<int32_t> Int();
    std::optional<int64_t> Long();
    // The outer optional is the read; the inner one is null for a null text.
    std::optional<std::optional<std::string>> Text();

private:
    bool Exact(void* data, size_t size);
    int m_fd;
};

// Writes all of data to a socket, resuming after partial writes; false when
// the peer is gone (without SIGPIPE).
bool SendAll(int fd, const void* data, size_t size);

}  // namespace engineproto
