// Resampling to an exact size, nearest pixel or bilinear; depth and palette are kept.
#include "imaging/ximage.h"

#include "imaging/ximage_pixels.h"

#include <algorithm>

namespace {

// Source index of each destination index, sampling at pixel centres.
std::vector<int> NearestMap(int from, int to)
{
    std::vector<int> map(to);
    for (int i = 0; i < to; ++i) {
        // This is (i + 0.5) * from / to in whole numbers. Going from 4 to 2 picks sources 1 and 3;
        // going from 2 to 4 picks 0, 0, 1, 1. The 64-bit type keeps the product from overflowing.
        const int64_t s = ((2 * static_cast<int64_t>(i) + 1) * from) / (2 * static_cast<int64_t>(to));
        map[i] = static_cast<int>(std::min<int64_t>(s, from - 1));
    }
    return map;
}

// Bilinear taps: the lower source index and the weight (0..256) of the next one.
struct Tap {
    int index;
    int weight;
};

std::vector<Tap> BilinearTaps(int from, int to)
{
    std::vector<Tap> taps(to);
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        // Pixel centres lie at half positions, hence the two shifts by 0.5. From 4 to 8, i = 1
        // gives 0.25, so index 0 with weight 64, while i = 0 gives -0.25 and is held at the edge.
        double s = (i + 0.5) * scale - 0.5;
        if (s < 0)
            s = 0;
        int i0 = static_cast<int>(s);
        // The last source pixel has no neighbour after it; weight 0 tells the caller not to reach
        // for one.
        if (i0 >= from - 1) {
            taps[i] = Tap{from - 1, 0};
            continue;
        }
        taps[i] = Tap{i0, static_cast<int>((s - i0) * 256.0 + 0.5)};
    }
    return taps;
}

// Bilinear over channels bytes per pixel (3 for colour, 1 for identity grey).
void ResampleBilinear(const uint8_t* src, int64_t srcStride, int w, int h, uint8_t* dst, int64_t dstStride,
                      int nw, int nh, int channels)
{
    const std::vector<Tap> xs = BilinearTaps(w, nw);
    const std::vector<Tap> ys = BilinearTaps(h, nh);  // storage rows; the mapping is symmetric
    for (int y = 0; y < nh; ++y) {
        const uint8_t* r0 = src + ys[y].index * srcStride;
        // With weight 0 the second row is the first one again, so nothing is read past the last
        // row. The column offset b below follows the same rule.
        const uint8_t* r1 = ys[y].weight ? r0 + srcStride : r0;
        const int wy = ys[y].weight;
        uint8_t* out = dst + y * dstStride;
        for (int x = 0; x < nw; ++x) {
            const int wx = xs[x].weight;
            const int64_t a = static_cast<int64_t>(xs[x].index) * channels;
            const int64_t b = wx ? a + channels : a;
            for (int c = 0; c < channels; ++c) {
                const int top = r0[a + c] * (256 - wx) + r0[b + c] * wx;
                const int bottom = r1[a + c] * (256 - wx) + r1[b + c] * wx;
                // The weights of each axis add up to 256, so the sum is scaled by 65536; 32768
                // rounds it to nearest. Even at 255 throughout, the sum stays well inside an int.
                out[x * channels + c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
            }
        }
    }
}

}  // namespace

// Any mode other than RESAMPLE_BILINEAR means nearest pixel. An unchanged size succeeds without
// touching the rows, and on failure the picture keeps its old content.
bool CxImage::Resample(int newWidth, int newHeight, int mode)
{
    if (!IsValid()) {
        SetLastError("no picture");
        return false;
    }
    if (newWidth <= 0 || newHeight <= 0) {
        SetLastError("invalid resample size");
        return false;
    }
    if (newWidth == m_width && newHeight == m_height)
        return true;
    const int64_t stride = imaging::DibStride(newWidth, m_bpp);
    imaging::PixelBuffer out;
    if (!imaging::AllocateRows(out, stride, newHeight)) {
        SetLastError("not enough memory to resample the picture");
        return false;
    }

    // Palette pictures other than identity grey take the nearest pixel: blending
    // indices would invent colours the palette does not mean.
    const bool greyValues = (m_bpp == 8 && IsGrayScale());
    if (mode == RESAMPLE_BILINEAR && (m_bpp == 24 || greyValues)) {
        ResampleBilinear(m_pixels.data(), m_stride, m_width, m_height, out.data(), stride, newWidth, newHeight,
                         m_bpp == 24 ? 3 : 1);
    } else {
        const std::vector<int> xs = NearestMap(m_width, newWidth);
        const std::vector<int> ys = NearestMap(m_height, newHeight);
        for (int y = 0; y < newHeight; ++y) {
            // Source and destination rows are numbered in the same storage order, so the picture
            // keeps its orientation.
            const uint8_t* src = GetRow(ys[y]);
            uint8_t* dst = out.data() + y * stride;
            switch (m_bpp) {
            case 24:
                for (int x = 0; x < newWidth; ++x) {
                    const uint8_t* p = src + static_cast<int64_t>(xs[x]) * 3;
                    dst[3 * x] = p[0];
                    dst[3 * x + 1] = p[1];
                    dst[3 * x + 2] = p[2];
                }
                break;
            case 8:
                for (int x = 0; x < newWidth; ++x)
                    dst[x] = src[xs[x]];
                break;
            // Depths below 8 bits pack several pixels into a byte, so each one is unpacked and
            // packed again.
            default:
                for (int x = 0; x < newWidth; ++x)
                    imaging::SetIndex(dst, x, m_bpp, imaging::GetIndex(src, xs[x], m_bpp));
                break;
            }
        }
    }
    // Size and stride describe the new rows, so they must change along with the buffer, and only
    // after the last read of the old rows.
    m_pixels.swap(out);
    m_width = newWidth;
    m_height = newHeight;
    m_stride = stride;
    return true;
}
