#include "imaging/tiff_lzw.h"

#include "imaging/msb_bit_writer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Where the run of byte at start ends (start holds byte).
inline size_t RunEnd(const uint8_t* bytes, size_t start, size_t count, uint8_t byte)
{
    size_t i = start;
#if defined(__SSE2__) && defined(__GNUC__)
    const __m128i pattern = _mm_set1_epi8(static_cast<char>(byte));
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
        if (same != 0xFFFF)
            return i + static_cast<size_t>(__builtin_ctz(~same));
    }
#endif
    while (i < count && bytes[i] == byte)
        ++i;
    return i;
}

constexpr uint32_t kNoRun = 0x100;

// Frees the slots of the codes made since the last clear: the next table finds none of them.
inline void Forget(uint32_t* slots, const uint16_t* slotOf, uint32_t freeCode)
{
    for (uint32_t code = kFirstFree; code < freeCode; ++code)
        slots[slotOf[code]] = 0;
}

}  // namespace

// Where string key is looked for first; the multiplier spreads the nearby codes of a byte's
// strings over the whole table.
inline uint32_t TiffLzwCoder::SlotOf(uint32_t key)
{
    return (key * 0x9E3779B1u) >> (32 - kSlotBits);
}

// The free slot for key, which the table does not hold.
inline uint32_t TiffLzwCoder::FreeSlotOf(const uint32_t* slots, uint32_t key)
{
    uint32_t at = SlotOf(key);
    while (slots[at] != 0)
        at = (at + 1) & (kSlots - 1);
    return at;
}

TiffLzwCoder::TiffLzwCoder()
    // Zeroed pages come from the system as they are first touched: only the parts for the
    // bytes and runs that occur ever cost memory.
    : m_run(static_cast<uint16_t*>(std::calloc(256 * 4096, sizeof(uint16_t))))
{
    std::fill(std::begin(m_slots), std::end(m_slots), 0u);
    if (m_run)
        for (uint32_t b = 0; b < 256; ++b)
            m_run[256 + b] = static_cast<uint16_t>(b);
}

size_t TiffLzwCoder::CodeStrip(const uint8_t* bytes, size_t count, uint8_t* out)
{
    MsbBitWriter sink(out);
    if (count == 0) {
        sink.Put(kEndOfStrip, kMinBits);
        return static_cast<size_t>(sink.Finish() - out);
    }

    uint32_t* const slots = m_slots;
    uint16_t* const slotOf = m_slotOf;
    uint16_t* const runs = m_run.get();
    uint16_t* const longestRun = m_runLength;
    int bits = kMinBits;
    uint32_t maxCode = (1u << kMinBits) - 1;
    uint32_t freeCode = kFirstFree;
    // The ratio bookkeeping follows libtiff's to the byte: it decides where the clears fall.
    int64_t inCount = 1, outBits = kMinBits, checkpoint = kRatioGap, ratio = 0;
    std::fill(longestRun, longestRun + 256, uint16_t{1});

    sink.Put(kClear, kMinBits);
    uint32_t prefix = bytes[0];
    // The prefix's string is runByte repeated runLength times; runByte is kNoRun when it is not
    // a run, which no byte equals.
    uint32_t runByte = prefix;
    size_t runLength = 1;
    // Where the run of bytes found last ends: a long run goes on after its known part.
    size_t runEnd = 0;

    for (size_t i = 1; i < count; ++i) {
        const uint32_t c = bytes[i];
        uint32_t at;
        if (c == runByte) {
            // The run goes on: to its end if the table knows a run that long, else to the
            // longest it knows, whose next byte is then new to the table.
            if (i >= runEnd)
                runEnd = RunEnd(bytes, i, count, static_cast<uint8_t>(c));
            const size_t end = runEnd;
            const size_t reach = runLength + (end - i);
            const size_t known = longestRun[c];
            if (reach <= known) {
                prefix = runs[reach * 256 + c];
                runLength = reach;
                inCount += static_cast<int64_t>(end - i);
                i = end - 1;
                continue;
            }
            const size_t step = known - runLength;
            prefix = runs[known * 256 + c];
            runLength = known;
            inCount += static_cast<int64_t>(step) + 1;
            i += step;
            at = FreeSlotOf(slots, prefix << 8 | c);
            longestRun[c] = static_cast<uint16_t>(known + 1);
            runs[(known + 1) * 256 + c] = static_cast<uint16_t>(freeCode);
        } else {
            ++inCount;
            const uint32_t key = prefix << 8 | c;
            at = SlotOf(key);
            uint32_t entry;
            while ((entry = slots[at]) != 0) {
                if (entry >> 12 == key) {
                    prefix = entry & 0xFFF;
                    break;
                }
                at = (at + 1) & (kSlots - 1);
            }
            if (entry != 0) {
                runByte = kNoRun;
                continue;
            }
        }

        sink.Put(prefix, bits);
        outBits += bits;
        slots[at] = (prefix << 8 | c) << 12 | freeCode;
        slotOf[freeCode] = static_cast<uint16_t>(at);
        ++freeCode;
        prefix = c;
        runByte = c;
        runLength = 1;
        // Both kinds of clear go by one path, which keeps the loop's state in registers.
        bool clear = false;
        if (freeCode == kTableFull) {
            clear = true;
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
            clear = now <= ratio;
            ratio = now;
        }
        if (clear) {
            Forget(slots, slotOf, freeCode);
            ratio = 0;
            inCount = 0;
            outBits = bits;
            freeCode = kFirstFree;
            sink.Put(kClear, bits);
            bits = kMinBits;
            maxCode = (1u << kMinBits) - 1;
            std::fill(longestRun, longestRun + 256, uint16_t{1});
        }
    }

    sink.Put(prefix, bits);
    Forget(slots, slotOf, freeCode);
    ++freeCode;
    if (freeCode == kTableFull) {
        sink.Put(kClear, bits);
        bits = kMinBits;
    } else if (freeCode > maxCode) {
        ++bits;
    }
    sink.Put(kEndOfStrip, bits);
    return static_cast<size_t>(sink.Finish() - out);
}

namespace {

void DifferenceRow(uint8_t* __restrict o, const uint8_t* __restrict p, size_t bytes)
{
    o[0] = p[0];
    size_t i = 1;
#if defined(__SSE2__)
    for (; i + 16 <= bytes; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_sub_epi8(here, before));
    }
#endif
    for (; i < bytes; ++i)
        o[i] = static_cast<uint8_t>(p[i] - p[i - 1]);
}

void SwappedDifferenceRow(uint8_t* __restrict o, const uint8_t* __restrict p, size_t bytes)
{
    o[0] = p[2];
    o[1] = p[1];
    o[2] = p[0];
    size_t i = 3;
#if defined(__SSE2__)
    // Sixteen output bytes take red from two bytes on, green in place and blue from two bytes
    // back, each the difference to the same sample a pixel before; three vectors make whole pixels.
    // Starting at byte 6 keeps every load inside the row.
    if (bytes >= 6 + 48 + 2) {
        o[3] = static_cast<uint8_t>(p[5] - p[2]);
        o[4] = static_cast<uint8_t>(p[4] - p[1]);
        o[5] = static_cast<uint8_t>(p[3] - p[0]);
        auto difference = [p](size_t at) {
            return _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at - 3)));
        };
        // Byte j of vector v holds channel (16 v + j) % 3 of its pixel: 0 red, 1 green, 2 blue.
        __m128i red[3], green[3];
        for (int v = 0; v < 3; ++v) {
            alignas(16) uint8_t r[16], g[16];
            for (int j = 0; j < 16; ++j) {
                r[j] = (16 * v + j) % 3 == 0 ? 0xFF : 0;
                g[j] = (16 * v + j) % 3 == 1 ? 0xFF : 0;
            }
            red[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(r));
            green[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(g));
        }
        for (i = 6; i + 48 + 2 <= bytes; i += 48)
            for (int v = 0; v < 3; ++v) {
                const size_t at = i + 16 * static_cast<size_t>(v);
                const __m128i blue = _mm_andnot_si128(_mm_or_si128(red[v], green[v]), difference(at - 2));
                const __m128i both = _mm_or_si128(_mm_and_si128(red[v], difference(at + 2)),
                                                  _mm_and_si128(green[v], difference(at)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at), _mm_or_si128(both, blue));
            }
    }
#endif
    for (; i < bytes; i += 3) {
        o[i] = static_cast<uint8_t>(p[i + 2] - p[i - 1]);
        o[i + 1] = static_cast<uint8_t>(p[i + 1] - p[i - 2]);
        o[i + 2] = static_cast<uint8_t>(p[i] - p[i - 3]);
    }
}

}  // namespace

void PrepareLzwStripRows(uint8_t* out, const uint8_t* topRow, int64_t rowStride, uint32_t rows,
                         size_t rowBytes, LzwStripRows kind)
{
    for (uint32_t r = 0; r < rows; ++r, out += rowBytes) {
        const uint8_t* p = topRow + static_cast<int64_t>(r) * rowStride;
        switch (kind) {
        case LzwStripRows::AsTheyAre:
            std::memcpy(out, p, rowBytes);
            break;
        case LzwStripRows::Differences:
            DifferenceRow(out, p, rowBytes);
            break;
        case LzwStripRows::SwappedDifferences:
            SwappedDifferenceRow(out, p, rowBytes);
            break;
        }
    }
}

}  // namespace imaging
