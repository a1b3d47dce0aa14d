// PCX version 5, run-length coded: 1-bit as one plane, 4-bit as four bit planes
// with the 16-colour header palette, 8-bit as one byte plane with the 256-colour
// palette at the end, 24-bit as three byte planes (red, green, blue).
// Runs never cross the end of a plane's line.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace imaging {
namespace {

void EncodeLine(const uint8_t* line, size_t size, std::vector<uint8_t>& packed)
{
    size_t i = 0;
    while (i < size) {
        const uint8_t value = line[i];
        size_t run = 1;
        while (i + run < size && run < 63 && line[i + run] == value)
            ++run;
        if (run > 1 || value >= 0xC0)
            packed.push_back(static_cast<uint8_t>(0xC0 | run));
        packed.push_back(value);
        i += run;
    }
}

}  // namespace

bool EncodePcx(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const int bpp = picture.GetBpp();
    const int planes = bpp == 24 ? 3 : bpp == 4 ? 4 : 1;
    const int bitsPerPlanePixel = bpp == 24 || bpp == 8 ? 8 : 1;
    int64_t bytesPerLine = PackedRowBytes(width, bitsPerPlanePixel);
    bytesPerLine += bytesPerLine & 1;  // lines hold an even number of bytes
    if (bytesPerLine > 65535) {
        error = "page too wide for PCX";
        return false;
    }

    FileSink out(file);
    out.U8(10);  // maker
    out.U8(5);   // version
    out.U8(1);   // run-length coding
    out.U8(static_cast<unsigned>(bitsPerPlanePixel));
    out.Le16(0);
    out.Le16(0);
    out.Le16(static_cast<unsigned>(width - 1));
    out.Le16(static_cast<unsigned>(height - 1));
    out.Le16(static_cast<unsigned>(std::clamp(picture.GetXDPI(), 1, 65535)));
    out.Le16(static_cast<unsigned>(std::clamp(picture.GetYDPI(), 1, 65535)));
    if (bpp <= 4)
        WritePaletteTriples(out, picture, 16, false);
    else
        out.Zeros(16 * 3);
    out.U8(0);
    out.U8(static_cast<unsigned>(planes));
    out.Le16(static_cast<unsigned>(bytesPerLine));
    out.Le16(1);  // colour or black and white palette
    out.Le16(0);
    out.Le16(0);
    out.Zeros(54);

    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
    std::vector<uint8_t> work(static_cast<size_t>(width) * 3);
    std::vector<uint8_t> packed;
    for (int y = 0; y < height && out.Ok(); ++y) {
        packed.clear();
        const uint8_t* row = TopRow(picture, y);
        if (bpp == 4)
            UnpackIndices(row, 4, width, work.data());
        for (int plane = 0; plane < planes; ++plane) {
            std::fill(line.begin(), line.end(), 0);
            if (bpp == 24) {
                const uint8_t* pixel = row + (2 - plane);  // stored blue, green, red
                for (int x = 0; x < width; ++x, pixel += 3)
                    line[x] = *pixel;
            } else if (bpp == 4) {
                for (int x = 0; x < width; ++x)
                    if (work[x] & (1 << plane))
                        line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            } else {
                std::memcpy(line.data(), row, static_cast<size_t>(PackedRowBytes(width, bpp)));
            }
            EncodeLine(line.data(), line.size(), packed);
        }
        out.Bytes(packed.data(), packed.size());
    }
    if (bpp == 8) {
        out.U8(0x0C);
        WritePaletteTriples(out, picture, 256, false);
    }
    return out.Finish(error);
}

}  // namespace imaging
