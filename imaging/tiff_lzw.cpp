#include "imaging/tiff_lzw.h"

#include <cstring>

namespace imaging {

namespace {

constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfStrip = 257;
constexpr uint32_t kFirstFree = 258;
constexpr int kMinBits = 9;
// libtiff clears when the next free code would be 4094, two short of the 12-bit codes.
constexpr uint32_t kTableFull = 4094;
// Bytes between two looks at the compression ratio.
constexpr int64_t kRatioGap = 10000;
constexpr uint32_t kNoString = 0xFFFFFFFFu;

// Codes go out first bit first; 32 bits are stored at a time.
struct BitSink {
    uint8_t* out;
    uint64_t pending = 0;
    int pendingBits = 0;

    void Put(uint32_t code, int bits)
    {
        pending = (pending << bits) | code;
        pendingBits += bits;
        if (pendingBits >= 32) {
            pendingBits -= 32;
            const uint32_t word = static_cast<uint32_t>(pending >> pendingBits);
            out[0] = static_cast<uint8_t>(word >> 24);
            out[1] = static_cast<uint8_t>(word >> 16);
            out[2] = static_cast<uint8_t>(word >> 8);
            out[3] = static_cast<uint8_t>(word);
            out += 4;
        }
    }
    // The last byte is filled up with zero bits.
    void Finish()
    {
        while (pendingBits >= 8) {
            pendingBits -= 8;
            *out++ = static_cast<uint8_t>(pending >> pendingBits);
        }
        if (pendingBits > 0)
            *out++ = static_cast<uint8_t>(pending << (8 - pendingBits));
        pendingBits = 0;
    }
};

}  // namespace

TiffLzwCoder::TiffLzwCoder()
    // Zeroed pages come from the system as they are first touched: only the rows of bytes
    // that occur ever cost memory. Code 0 never passes the check of a string.
    : m_child(static_cast<uint16_t*>(std::calloc(256 * 4096, sizeof(uint16_t))))
{
    for (uint32_t& s : m_string)
        s = kNoString;
}

size_t TiffLzwCoder::CodeStrip(const uint8_t* bytes, size_t count, uint8_t* out)
{
    BitSink sink{out};
    if (count == 0) {
        sink.Put(kEndOfStrip, kMinBits);
        sink.Finish();
        return static_cast<size_t>(sink.out - out);
    }

    uint16_t* const child = m_child.get();
    uint32_t* const strings = m_string;
    int bits = kMinBits;
    uint32_t maxCode = (1u << kMinBits) - 1;
    uint32_t freeCode = kFirstFree;
    // The ratio bookkeeping follows libtiff's to the byte: it decides where the clears fall.
    int64_t inCount = 1, outBits = kMinBits, checkpoint = kRatioGap, ratio = 0;

    sink.Put(kClear, kMinBits);
    uint32_t prefix = bytes[0];
    auto restart = [&] {
        ratio = 0;
        inCount = 0;
        outBits = bits;
        freeCode = kFirstFree;
        sink.Put(kClear, bits);
        bits = kMinBits;
        maxCode = (1u << kMinBits) - 1;
    };

    for (size_t i = 1; i < count; ++i) {
        const uint32_t c = bytes[i];
        ++inCount;
        const uint32_t string = prefix << 8 | c;
        const uint32_t known = child[c << 12 | prefix];
        // Entries left from earlier strips or tables point at codes not given out yet, or at
        // codes given to another string since.
        if (known < freeCode && strings[known] == string) {
            prefix = known;
            continue;
        }
        sink.Put(prefix, bits);
        outBits += bits;
        child[c << 12 | prefix] = static_cast<uint16_t>(freeCode);
        strings[freeCode] = string;
        ++freeCode;
        prefix = c;
        if (freeCode == kTableFull) {
            restart();
        } else if (freeCode > maxCode) {
            // One code early: libtiff's decoder widens on the code before the one that needs it.
            ++bits;
            maxCode = (1u << bits) - 1;
        } else if (inCount >= checkpoint) {
            checkpoint = inCount + kRatioGap;
            int64_t now;
            if (inCount > 0x007FFFFF) {
                now = outBits >> 8;
                now = now == 0 ? 0x7FFFFFFF : inCount / now;
            } else {
                now = (inCount << 8) / outBits;
            }
            if (now <= ratio)
                restart();
            else
                ratio = now;
        }
    }

    sink.Put(prefix, bits);
    ++freeCode;
    if (freeCode == kTableFull) {
        sink.Put(kClear, bits);
        bits = kMinBits;
    } else if (freeCode > maxCode) {
        ++bits;
    }
    sink.Put(kEndOfStrip, bits);
    sink.Finish();
    return static_cast<size_t>(sink.out - out);
}

void PrepareLzwStripRows(uint8_t* out, const uint8_t* topRow, int64_t rowStride, uint32_t rows,
                         size_t rowBytes, LzwStripRows kind)
{
    for (uint32_t r = 0; r < rows; ++r, out += rowBytes) {
        const uint8_t* __restrict p = topRow + static_cast<int64_t>(r) * rowStride;
        uint8_t* __restrict o = out;
        switch (kind) {
        case LzwStripRows::AsTheyAre:
            std::memcpy(o, p, rowBytes);
            break;
        case LzwStripRows::Differences:
            o[0] = p[0];
            for (size_t i = 1; i < rowBytes; ++i)
                o[i] = static_cast<uint8_t>(p[i] - p[i - 1]);
            break;
        case LzwStripRows::SwappedDifferences:
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
            for (size_t i = 3; i < rowBytes; i += 3) {
                o[i] = static_cast<uint8_t>(p[i + 2] - p[i - 1]);
                o[i + 1] = static_cast<uint8_t>(p[i + 1] - p[i - 2]);
                o[i + 2] = static_cast<uint8_t>(p[i] - p[i - 3]);
            }
            break;
        }
    }
}

}  // namespace imaging
