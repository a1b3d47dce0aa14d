// Takes a fuzz input apart: small numbers from its head, the rest as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // A byte, or 0 once the input is used up.
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A number in [low, high].
    int Pick(int low, int high) { return low + Byte() % (high - low + 1); }
    const uint8_t* Rest() const { return m_data + m_at; }
    size_t RestSize() const { return m_size - m_at; }
    std::string RestText() const { return std::string(reinterpret_cast<const char*>(Rest()), RestSize()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A private folder for the target's files, made once per process.
std::string ScratchFolder();

}  // namespace fuzz
