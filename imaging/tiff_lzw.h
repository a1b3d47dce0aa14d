// LZW strips for TIFF pages, coded by the kit instead of libtiff: the same codes, code widths,
// clears and end of strip as libtiff 4.5's encoder, so the files stay byte for byte the same,
// with a dictionary small enough for the nearest caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace imaging {

class TiffLzwCoder {
public:
    TiffLzwCoder();
    TiffLzwCoder(const TiffLzwCoder&) = delete;
    TiffLzwCoder& operator=(const TiffLzwCoder&) = delete;

    // False when the dictionary could not be allocated; CodeStrip must not be called then.
    bool IsReady() const { return m_run != nullptr; }
    // Bytes CodeStrip may write for a strip of count bytes.
    static size_t CodedSizeBound(size_t count) { return count + count / 2 + count / 256 + 16; }
    // Codes count bytes as one strip into out (CodedSizeBound(count) bytes); returns the length.
    size_t CodeStrip(const uint8_t* bytes, size_t count, uint8_t* out);

private:
    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    // Twice the strings a table holds keeps the probes short; 32 KiB.
    static constexpr int kSlotBits = 13;
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    static uint32_t SlotOf(uint32_t key);
    static uint32_t FreeSlotOf(const uint32_t* slots, uint32_t key);
    // The table's strings, open addressed: each (prefix code * 256 + next byte) * 4096 + its
    // code, 0 when free (no string's code is below 258). The strings are looked up in no order,
    // so the table must stay in the nearest caches.
    uint32_t m_slots[kSlots];
    // The slot of each code made since the last clear, to free just those at the next.
    uint16_t m_slotOf[4096];
    // The codes of runs of one byte, indexed by length then byte: a run in the picture takes
    // its longest known string in one step instead of a step per byte.
    std::unique_ptr<uint16_t[], FreeDeleter> m_run;
    // How long the longest run of each byte in the table is.
    uint16_t m_runLength[256];
};

// How a strip's rows are made from the picture's.
enum class LzwStripRows : uint8_t {
    AsTheyAre,           // 1- and 4-bit rows
    Differences,         // 8-bit samples: each minus the one before it in the row
    SwappedDifferences,  // blue-green-red pixels turned red-green-blue, each sample minus the one a pixel before
};

// Lays rows of rowBytes side by side into out, top first: the strip's next row lies rowStride
// bytes after topRow's (negative for the picture's bottom-up rows).
void PrepareLzwStripRows(uint8_t* out, const uint8_t* topRow, int64_t rowStride, uint32_t rows,
                         size_t rowBytes, LzwStripRows kind);

}  // namespace imaging
