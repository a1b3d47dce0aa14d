// Exact quarter turns and free rotation; both keep depth and palette.
#include "imaging/ximage.h"

#include "imaging/ximage_pixels.h"

#include <cmath>
#include <cstring>

using imaging::RGBQuad;

namespace {

enum class Turn { Right, Left };

constexpr int kTile = 64;

// Copies pixel (sx, sy) of src to (dx, dy) of dst, both in storage coordinates.
template <int Bpp>
inline void CopyPixel(const uint8_t* srcRow, int sx, uint8_t* dstRow, int dx)
{
    if constexpr (Bpp == 24) {
        const uint8_t* s = srcRow + sx * 3;
        uint8_t* d = dstRow + dx * 3;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    } else if constexpr (Bpp == 8) {
        dstRow[dx] = srcRow[sx];
    } else {
        imaging::SetIndex(dstRow, dx, Bpp, imaging::GetIndex(srcRow, sx, Bpp));
    }
}

// Source of destination pixel (dx, dy), both in storage coordinates (row 0 at the bottom):
//   right (clockwise): sx = W-1-dy, sy = dx      left: sx = dy, sy = H-1-dx
// Walking in tiles keeps both the reads and the writes within cache.
template <int Bpp>
void TurnPixels(const uint8_t* src, int64_t srcStride, int srcW, int srcH, uint8_t* dst, int64_t dstStride,
                Turn turn)
{
    const int dstW = srcH, dstH = srcW;
    for (int ty = 0; ty < dstH; ty += kTile) {
        const int yEnd = ty + kTile < dstH ? ty + kTile : dstH;
        for (int tx = 0; tx < dstW; tx += kTile) {
            const int xEnd = tx + kTile < dstW ? tx + kTile : dstW;
            for (int dy = ty; dy < yEnd; ++dy) {
                uint8_t* dstRow = dst + dy * dstStride;
                const int sx = (turn == Turn::Right) ? srcW - 1 - dy : dy;
                for (int dx = tx; dx < xEnd; ++dx) {
                    const int sy = (turn == Turn::Right) ? dx : srcH - 1 - dx;
                    CopyPixel<Bpp>(src + sy * srcStride, sx, dstRow, dx);
                }
            }
        }
    }
}

}  // namespace

bool CxImage::QuarterTurn(bool clockwise)
{
    if (!IsValid()) {
        SetLastError("no picture");
        return false;
    }
    const Turn turn = clockwise ? Turn::Right : Turn::Left;
    const int w = m_width, h = m_height;
    const int64_t outStride = imaging::DibStride(h, m_bpp);
    imaging::PixelBuffer out;
    if (!imaging::AllocateRows(out, outStride, w)) {
        SetLastError("not enough memory to turn the picture");
        return false;
    }
    const uint8_t* src = m_pixels.data();
    switch (m_bpp) {
    case 24: TurnPixels<24>(src, m_stride, w, h, out.data(), outStride, turn); break;
    case 8: TurnPixels<8>(src, m_stride, w, h, out.data(), outStride, turn); break;
    case 4: TurnPixels<4>(src, m_stride, w, h, out.data(), outStride, turn); break;
    default: TurnPixels<1>(src, m_stride, w, h, out.data(), outStride, turn); break;
    }
    m_pixels.swap(out);
    std::swap(m_width, m_height);
    std::swap(m_dpiX, m_dpiY);
    m_stride = outStride;
    return true;
}

bool CxImage::RotateRight() { return QuarterTurn(true); }

bool CxImage::RotateLeft() { return QuarterTurn(false); }

bool CxImage::Rotate(float degrees)
{
    if (!IsValid()) {
        SetLastError("no picture");
        return false;
    }
    if (!std::isfinite(degrees)) {
        SetLastError("invalid rotation angle");
        return false;
    }
    const double angle = static_cast<double>(degrees) * (M_PI / 180.0);
    const double c = std::cos(angle), s = std::sin(angle);
    const int w = m_width, h = m_height;
    // Bounding box of the turned page; the tolerance keeps 360 degrees from growing a pixel.
    const double bw = std::fabs(w * c) + std::fabs(h * s);
    const double bh = std::fabs(w * s) + std::fabs(h * c);
    if (bw > 2147483000.0 || bh > 2147483000.0) {
        SetLastError("turned picture too large");
        return false;
    }
    const int nw = std::max(1, static_cast<int>(std::ceil(bw - 1e-6)));
    const int nh = std::max(1, static_cast<int>(std::ceil(bh - 1e-6)));
    const int64_t nstride = imaging::DibStride(nw, m_bpp);
    imaging::PixelBuffer out;
    if (!imaging::AllocateRows(out, nstride, nh)) {
        SetLastError("not enough memory to turn the picture");
        return false;
    }

    // Destination pixel (x, y) from the top-left, centre-relative u, v; clockwise
    // on screen (y down) means the source point is (u c + v s, -u s + v c).
    const double cx = w / 2.0, cy = h / 2.0, ncx = nw / 2.0, ncy = nh / 2.0;
    uint8_t background = 0;
    if (m_bpp != 24) {
        const RGBQuad white{255, 255, 255, 0};
        background = static_cast<uint8_t>(imaging::NearestIndex(
            white.rgbRed, white.rgbGreen, white.rgbBlue, m_palette.data(), static_cast<int>(m_palette.size())));
    }
    // Source positions step by (c, -s) along a destination row, in 16.16 fixed point.
    constexpr double kOne = 65536.0;
    const int64_t stepX = std::llround(c * kOne), stepY = std::llround(-s * kOne);
    const uint8_t* base = m_pixels.data();
    const int64_t stride = m_stride;
    for (int y = 0; y < nh; ++y) {
        uint8_t* dst = out.data() + static_cast<int64_t>(nh - 1 - y) * nstride;
        const double v = y + 0.5 - ncy;
        const double u0 = 0.5 - ncx;
        // Source coordinates of the row's first pixel centre, less half a pixel.
        int64_t fx = std::llround((u0 * c + v * s + cx - 0.5) * kOne);
        int64_t fy = std::llround((-u0 * s + v * c + cy - 0.5) * kOne);
        if (m_bpp == 24) {
            for (int x = 0; x < nw; ++x, fx += stepX, fy += stepY) {
                // Bilinear between the four nearest source pixels; outside counts as white.
                const int x0 = static_cast<int>(fx >> 16), y0 = static_cast<int>(fy >> 16);
                uint8_t* d = dst + static_cast<int64_t>(x) * 3;
                if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
                    d[0] = d[1] = d[2] = 255;
                    continue;
                }
                const int ax = static_cast<int>((fx >> 8) & 255), ay = static_cast<int>((fy >> 8) & 255);
                const uint8_t* q[4];
                static const uint8_t kWhite[3] = {255, 255, 255};
                if (x0 >= 0 && y0 >= 0 && x0 < w - 1 && y0 < h - 1) {
                    q[0] = base + (h - 1 - y0) * stride + static_cast<int64_t>(x0) * 3;
                    q[1] = q[0] + 3;
                    q[2] = q[0] - stride;
                    q[3] = q[2] + 3;
                } else {
                    for (int k = 0; k < 4; ++k) {
                        const int px = x0 + (k & 1), py = y0 + (k >> 1);
                        q[k] = (px < 0 || py < 0 || px >= w || py >= h)
                            ? kWhite
                            : base + (h - 1 - py) * stride + static_cast<int64_t>(px) * 3;
                    }
                }
                if (std::memcmp(q[0], q[1], 3) == 0 && std::memcmp(q[0], q[2], 3) == 0
                    && std::memcmp(q[0], q[3], 3) == 0) {
                    d[0] = q[0][0];  // flat area: nothing to blend
                    d[1] = q[0][1];
                    d[2] = q[0][2];
                    continue;
                }
                for (int ch = 0; ch < 3; ++ch) {
                    const int top = q[0][ch] * (256 - ax) + q[1][ch] * ax;
                    const int bottom = q[2][ch] * (256 - ax) + q[3][ch] * ax;
                    d[ch] = static_cast<uint8_t>((top * (256 - ay) + bottom * ay + 32768) >> 16);
                }
            }
        } else {
            // Palette pictures take the nearest source pixel, so no new colour appears.
            fx += 32768;
            fy += 32768;
            for (int x = 0; x < nw; ++x, fx += stepX, fy += stepY) {
                const int px = static_cast<int>(fx >> 16), py = static_cast<int>(fy >> 16);
                uint8_t index = background;
                if (px >= 0 && py >= 0 && px < w && py < h)
                    index = imaging::GetIndex(base + (h - 1 - py) * stride, px, m_bpp);
                imaging::SetIndex(dst, x, m_bpp, index);
            }
        }
    }
    m_pixels.swap(out);
    m_width = nw;
    m_height = nh;
    m_stride = nstride;
    return true;
}
