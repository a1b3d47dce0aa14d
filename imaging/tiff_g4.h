// CCITT Group 4 (T.6) coding of bilevel TIFF strips, bit for bit as libtiff's own coder
// writes them: rows of packed pixels, most significant bit first, 1 coded as black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

class G4StripCoder {
public:
    explicit G4StripCoder(uint32_t width);

    // Codes rows as one strip and appends its bytes to out. The row above the first counts as
    // white; the strip ends with EOFB and zero bits up to a whole byte. Row r starts at
    // firstRow + r * rowStride (negative for bottom-up pictures); only its first width bits count.
    void CodeStrip(const uint8_t* firstRow, ptrdiff_t rowStride, uint32_t rows, std::vector<uint8_t>& out);

    // The columns where row's colour changes from the pixel before (white before the first),
    // followed by three copies of the width; returns how many columns changed.
    static uint32_t FindChanges(const uint8_t* row, uint32_t width, uint32_t* changes);

private:
    uint32_t m_width;
    std::vector<uint32_t> m_current;
    std::vector<uint32_t> m_reference;
};

}  // namespace imaging
