// Bit-depth reduction to 1, 4 or 8 bits by nearest palette colour, without dithering.
#include "imaging/ximage.h"

#include "imaging/pixel_rows.h"
#include "imaging/ximage_pixels.h"

#include <algorithm>
#include <cstring>

using imaging::RGBQuad;

namespace {

// The palettes used when the caller gives none.
std::vector<RGBQuad> StandardPalette(int bits)
{
    std::vector<RGBQuad> p;
    if (bits == 1) {
        p = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bits == 4) {
        static const uint8_t vga[16][3] = {
            {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
            {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : vga)
            p.push_back(RGBQuad{c[2], c[1], c[0], 0});
    } else {
        // A 6 x 6 x 6 colour cube followed by a ramp of greys.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(RGBQuad{static_cast<uint8_t>(b * 51), static_cast<uint8_t>(g * 51),
                                        static_cast<uint8_t>(r * 51), 0});
        // The cube already holds black and white, so the ramp runs between them: i = 0 gives 255 /
        // 41 = 6 and i = 39 gives 10200 / 41 = 248. With the cube's 216 entries this makes 256.
        for (int i = 0; i < 40; ++i) {
            const uint8_t v = static_cast<uint8_t>((i + 1) * 255 / 41);
            p.push_back(RGBQuad{v, v, v, 0});
        }
    }
    return p;
}

// Exact nearest-colour look-up for 24-bit pixels: a direct-mapped cache of
// answers in front of the full search, so repeated colours cost one probe.
class NearestCache {
public:
    // Keeps only the pointer, so the palette must outlive the cache and stay unchanged, or stored
    // answers go stale. At most 256 entries are allowed, since an answer is kept in one byte.
    NearestCache(const RGBQuad* palette, int count)
        : m_palette(palette), m_count(count), m_keys(kSize, kEmpty), m_values(kSize)
    {
    }

    uint8_t operator()(uint8_t r, uint8_t g, uint8_t b)
    {
        const uint32_t key = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
        // The multiplication spreads similar colours over the table and the top 16 bits of the
        // product choose the slot. Two colours may share a slot; the full key is compared, so a
        // clash costs a new search but never gives a wrong answer.
        const uint32_t slot = (key * 2654435761u) >> (32 - kBits);
        if (m_keys[slot] != key) {
            m_keys[slot] = key;
            m_values[slot] = static_cast<uint8_t>(imaging::NearestIndex(r, g, b, m_palette, m_count));
        }
        return m_values[slot];
    }

private:
    static constexpr int kBits = 16;
    static constexpr uint32_t kSize = 1u << kBits;
    // Keys use 24 bits, so no colour can equal this mark.
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    const RGBQuad* m_palette;
    int m_count;
    std::vector<uint32_t> m_keys;
    std::vector<uint8_t> m_values;
};

}  // namespace

// Converts to 1, 4 or 8 bits, with 0 taken as 1. The target is not compared with the present
// depth, so a 1-bit picture can also become an 8-bit one. A grey 8-bit picture asked for 8 bits
// returns early, even when the caller passes a palette.
bool CxImage::DecreaseBpp(int bits, const RGBQuad* palette, int colours)
{
    if (bits == 0)
        bits = 1;
    if (!IsValid()) {
        SetLastError("no picture");
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8) {
        SetLastError("unsupported target bits per pixel");
        return false;
    }
    // A grey page stays a grey page: its identity palette already holds every level.
    if (bits == 8 && m_bpp == 8 && IsGrayScale())
        return true;

    const int room = 1 << bits;
    std::vector<RGBQuad> target;
    // The caller's entries are copied, and those beyond the room of the target depth are ignored.
    // With a null palette or no colours the standard palette steps in.
    if (palette && colours > 0)
        target.assign(palette, palette + std::min(colours, room));
    else
        target = StandardPalette(bits);
    const int count = static_cast<int>(target.size());

    const int64_t stride = imaging::DibStride(m_width, bits);
    imaging::PixelBuffer out;
    if (!imaging::AllocateRows(out, stride, m_height)) {
        SetLastError("not enough memory for the reduced picture");
        return false;
    }

    if (m_bpp == 24) {
        // A single-colour palette has no second entry to compare with and takes the general path.
        if (bits == 1 && count == 2) {
            // Two colours: the nearer one is decided by the sign of a linear form.
            const RGBQuad& c0 = target[0];
            const RGBQuad& c1 = target[1];
            // Comparing the two squared distances cancels the squares of the pixel, leaving 2 *
            // (c1 - c0) * pixel against |c1|^2 - |c0|^2. For black and white each factor is 510
            // and k0 is 195075, so grey 127 (194310) takes entry 0 and grey 128 (195840) takes
            // entry 1.
            const int kr = 2 * (c1.rgbRed - c0.rgbRed), kg = 2 * (c1.rgbGreen - c0.rgbGreen),
                      kb = 2 * (c1.rgbBlue - c0.rgbBlue);
            const int k0 = (c1.rgbRed * c1.rgbRed + c1.rgbGreen * c1.rgbGreen + c1.rgbBlue * c1.rgbBlue)
                           - (c0.rgbRed * c0.rgbRed + c0.rgbGreen * c0.rgbGreen + c0.rgbBlue * c0.rgbBlue);
            // Entry 1 wins when its distance is strictly smaller: kr*r + kg*g + kb*b > k0.
            for (int y = 0; y < m_height; ++y)
                imaging::BilevelRow(GetRow(y), out.data() + y * stride, m_width, kr, kg, kb, k0);
        } else {
            NearestCache nearest(target.data(), count);
            for (int y = 0; y < m_height; ++y) {
                const uint8_t* src = GetRow(y);
                uint8_t* dst = out.data() + y * stride;
                if (bits == 8) {
                    for (int x = 0; x < m_width; ++x, src += 3)
                        dst[x] = nearest(src[2], src[1], src[0]);
                } else {
                    for (int x = 0; x < m_width; ++x, src += 3)
                        imaging::SetIndex(dst, x, bits, nearest(src[2], src[1], src[0]));
                }
            }
        }
    } else {
        // Palette picture: map each source entry once.
        uint8_t map[256] = {};
        // Source indices without a palette entry keep the zero from the initialiser and become
        // entry 0.
        for (size_t i = 0; i < m_palette.size() && i < 256; ++i)
            map[i] = static_cast<uint8_t>(imaging::NearestIndex(m_palette[i].rgbRed, m_palette[i].rgbGreen,
                                                                m_palette[i].rgbBlue, target.data(), count));
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* src = GetRow(y);
            uint8_t* dst = out.data() + y * stride;
            for (int x = 0; x < m_width; ++x)
                imaging::SetIndex(dst, x, bits, map[imaging::GetIndex(src, x, m_bpp)]);
        }
    }

    // The old rows were read through GetRow up to here, so pixels, depth, stride and palette
    // change together only now. A failed allocation above leaves the picture as it was.
    m_pixels.swap(out);
    m_bpp = bits;
    m_stride = stride;
    // The palette is filled up with black to the full size for the depth. Three colours at 4 bits
    // give 16 entries, the last 13 of which no pixel uses, because the search covered only count
    // entries.
    m_palette.assign(room, RGBQuad{0, 0, 0, 0});
    std::copy(target.begin(), target.end(), m_palette.begin());
    return true;
}
