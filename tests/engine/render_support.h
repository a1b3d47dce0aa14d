// Helpers of the rendering tests: reading page images and PPM files.
#ifndef TESSALINE_TESTS_RENDER_SUPPORT_H
#define TESSALINE_TESTS_RENDER_SUPPORT_H

#include "tests/engine/session_support.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>



namespace render_test {

using session_test::Fixture;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline uint32_t U32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A page image read back: pixels addressed from the top-left corner, as on the page.
struct BmpView {
    const unsigned char* data = nullptr;
    int size = 0;
    int width = 0;
    int height = 0;
    int stride = 0;

    BmpView(const unsigned char* d, int s) : data(d), size(s)
    {
        if (data && size >= 54) {
            width = static_cast<int32_t>(U32(data + 18));
            height = static_cast<int32_t>(U32(data + 22));
            stride = 4 * ((3 * width + 3) / 4);
        }
    }
    const unsigned char* Row(int y) const { return data + 54 + stride * (height - 1 - y); }
    Rgb At(int x, int y) const
    {
        const unsigned char* p = Row(y) + 3 * x;
        return {p[2], p[1], p[0]};
    }
    // Whether any pixel of the rectangle is not white.
    bool Inked(int x0, int y0, int x1, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!(At(x, y) == Rgb{255, 255, 255}))
                    return true;
        return false;
    }
};

// The document's current page image.
template <class Document>
BmpView PageImageOf(Document& doc)
{
    int size = 0;
    const unsigned char* data = doc.GetBmpImage(size);
    return BmpView(data, data ? size : 0);
}

// A binary PPM (P6, maxval 255) such as pdftoppm writes.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    bool Load(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int maxval = 0;
        if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255)
            return false;
        in.get();
        rgb.assign(std::istreambuf_iterator<char>(in), {});
        return rgb.size() == static_cast<size_t>(width) * height * 3;
    }
    Rgb At(int x, int y) const
    {
        const unsigned char* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

} // namespace render_test

#endif
