// Builds page images (complete 24-bit BMP file images in memory) for tests.
#pragma once

#include "imaging/dib.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace testkit {

struct Rgb {
    uint8_t r, g, b;
};

// Writes the 54-byte BMP header of a 24-bit bottom-up page into block.
inline void WritePageHeader(uint8_t* block, int width, int height)
{
    const int64_t stride = imaging::DibStride(width, 24);
    imaging::BitmapFileHeader fh{};
    fh.bfType = 0x4D42;
    fh.bfSize = static_cast<uint32_t>(54 + stride * height);
    fh.bfOffBits = 54;
    imaging::BitmapInfoHeader ih{};
    ih.biSize = 40;
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = static_cast<uint32_t>(stride * height);
    std::memcpy(block, &fh, sizeof fh);
    std::memcpy(block + sizeof fh, &ih, sizeof ih);
}

// pixel(x, y) gives the colour at x from the left and y from the top.
inline std::vector<uint8_t> MakePageImage(int width, int height, const std::function<Rgb(int, int)>& pixel)
{
    const int64_t stride = imaging::DibStride(width, 24);
    std::vector<uint8_t> block(static_cast<size_t>(54 + stride * height), 0);
    WritePageHeader(block.data(), width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = block.data() + 54 + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return block;
}

inline const imaging::BitmapInfoHeader* InfoHeader(const std::vector<uint8_t>& block)
{
    return reinterpret_cast<const imaging::BitmapInfoHeader*>(block.data() + 14);
}

// A page with a distinct colour at every pixel position, easy to trace through turns.
inline Rgb PositionColour(int x, int y)
{
    return Rgb{static_cast<uint8_t>(x * 7 + 1), static_cast<uint8_t>(y * 11 + 2), static_cast<uint8_t>(x + y * 3)};
}

}  // namespace testkit
