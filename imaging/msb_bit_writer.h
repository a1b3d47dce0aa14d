// Codes of a few bits each written most significant bit first, as the TIFF coders' strips hold
// them; whole 32-bit words go out at a time.
#pragma once

#include <cstdint>

namespace imaging {

class MsbBitWriter {
public:
    explicit MsbBitWriter(uint8_t* out) : m_out(out) {}

    // bits at most 32; code holds nothing above them.
    void Put(uint32_t code, int bits)
    {
        m_pending = (m_pending << bits) | code;
        m_count += bits;
        if (m_count >= 32) {
            m_count -= 32;
            const uint32_t word = static_cast<uint32_t>(m_pending >> m_count);
            m_out[0] = static_cast<uint8_t>(word >> 24);
            m_out[1] = static_cast<uint8_t>(word >> 16);
            m_out[2] = static_cast<uint8_t>(word >> 8);
            m_out[3] = static_cast<uint8_t>(word);
            m_out += 4;
        }
    }

    // Writes what is left, the last byte filled with zero bits; returns the end of the output.
    uint8_t* Finish()
    {
        while (m_count >= 8) {
            m_count -= 8;
            *m_out++ = static_cast<uint8_t>(m_pending >> m_count);
        }
        if (m_count > 0)
            *m_out++ = static_cast<uint8_t>(m_pending << (8 - m_count));
        m_count = 0;
        return m_out;
    }

    // Where the next whole word goes (the bits still pending are not counted).
    uint8_t* Position() const { return m_out; }
    void MoveTo(uint8_t* out) { m_out = out; }

private:
    uint8_t* m_out;
    uint64_t m_pending = 0;
    int m_count = 0;
};

}  // namespace imaging
