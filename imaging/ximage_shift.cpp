// Channel shift: adds fixed amounts to red, green and blue, limited to 0..255.
#include "imaging/ximage.h"

#include <algorithm>

namespace {

struct ShiftTable {
    uint8_t value[256];
    explicit ShiftTable(int amount)
    {
        for (int i = 0; i < 256; ++i)
            value[i] = static_cast<uint8_t>(std::clamp(i + amount, 0, 255));
    }
};

}  // namespace

bool CxImage::ShiftRGB(int red, int green, int blue)
{
    if (!IsValid()) {
        SetLastError("no picture");
        return false;
    }
    // Clamp first so that extreme amounts cannot overflow the sums.
    const ShiftTable r(std::clamp(red, -255, 255)), g(std::clamp(green, -255, 255)),
        b(std::clamp(blue, -255, 255));
    if (m_bpp == 24) {
        for (int y = 0; y < m_height; ++y) {
            uint8_t* p = GetRow(y);
            for (int x = 0; x < m_width; ++x, p += 3) {
                p[0] = b.value[p[0]];
                p[1] = g.value[p[1]];
                p[2] = r.value[p[2]];
            }
        }
    } else {
        // A palette picture changes colour through its palette alone.
        for (imaging::RGBQuad& q : m_palette) {
            q.rgbBlue = b.value[q.rgbBlue];
            q.rgbGreen = g.value[q.rgbGreen];
            q.rgbRed = r.value[q.rgbRed];
        }
    }
    return true;
}
