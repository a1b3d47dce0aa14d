// Small pixel helpers shared by the picture operations, the codecs and the page writers.
#pragma once

#include "imaging/dib.h"
#include "imaging/pixel_buffer.h"

#include <cstdint>

namespace imaging {

// Palette index of pixel x in a row of 1, 4 or 8 bits (most significant bits first).
inline uint8_t GetIndex(const uint8_t* row, int x, int bpp)
{
    switch (bpp) {
    case 8: return row[x];
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

inline void SetIndex(uint8_t* row, int x, int bpp, uint8_t value)
{
    switch (bpp) {
    case 8: row[x] = value; break;
    case 4: {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0x0F))
                    : static_cast<uint8_t>((b & 0x0F) | (value << 4));
        break;
    }
    default: {
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        uint8_t& b = row[x >> 3];
        b = (value & 1) ? (b | mask) : (b & ~mask);
        break;
    }
    }
}

// Grey level of a colour, with GrayScale's weights: (306 R + 601 G + 117 B) >> 10.
inline uint8_t GreyLevel(unsigned r, unsigned g, unsigned b)
{
    return static_cast<uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
}

inline uint8_t GreyLevel(const RGBQuad& c)
{
    return GreyLevel(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

inline int ColourDistance(int r, int g, int b, const RGBQuad& q)
{
    const int dr = r - q.rgbRed, dg = g - q.rgbGreen, db = b - q.rgbBlue;
    return dr * dr + dg * dg + db * db;
}

// Index of the entry nearest to (r, g, b) by least sum of squared differences; the first wins ties.
inline int NearestIndex(int r, int g, int b, const RGBQuad* palette, int count)
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const int d = ColourDistance(r, g, b, palette[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// stride x rows in bytes; false when that does not fit in 63 bits.
inline bool RowsBytes(int64_t stride, int64_t rows, int64_t& bytes)
{
    if (stride < 0 || rows < 0 || (rows > 0 && stride > INT64_MAX / rows))
        return false;
    bytes = stride * rows;
    return true;
}

// Sizes a zero-filled buffer for rows of stride bytes; false when memory runs out.
inline bool AllocateRows(PixelBuffer& buffer, int64_t stride, int64_t rows)
{
    int64_t bytes = 0;
    if (!RowsBytes(stride, rows, bytes) || static_cast<uint64_t>(bytes) > SIZE_MAX)
        return false;
    return buffer.Allocate(static_cast<size_t>(bytes), true);
}

inline int32_t PelsPerMetre(int dpi)
{
    const double value = dpi * 39.37007874015748 + 0.5;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= 0)
        return 0;
    return static_cast<int32_t>(value);
}

}  // namespace imaging
