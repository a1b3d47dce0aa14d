// LZW strips for TIFF pages, coded by the kit instead of libtiff: the same codes, code widths,
// clears and end of strip as libtiff 4.5's encoder, so the files stay byte for byte the same,
// with a dictionary that needs no clearing between strips.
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
    bool IsReady() const { return m_child && m_run; }
    // Bytes CodeStrip may write for a strip of count bytes.
    static size_t CodedSizeBound(size_t count) { return count + count / 2 + count / 256 + 16; }
    // Codes count bytes as one strip into out (CodedSizeBound(count) bytes); returns the length.
    size_t CodeStrip(const uint8_t* bytes, size_t count, uint8_t* out);

private:
    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    // The code of each string (prefix code, next byte), indexed by byte then prefix; an entry
    // holds only while the string of that code is still the same.
    std::unique_ptr<uint16_t[], FreeDeleter> m_child;
    // Each code's prefix code and byte, as prefix * 256 + byte.
    uint32_t m_string[4096];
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
