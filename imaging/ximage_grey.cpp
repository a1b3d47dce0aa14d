// Grey-scale conversion to 8 bits with the identity grey palette.
#include "imaging/ximage.h"

#include "imaging/pixel_rows.h"
#include "imaging/ximage_pixels.h"

#include <cstring>


using imaging::RGBQuad;

namespace {

struct GreyWeights {
    int red[256], green[256], blue[256];
    GreyWeights()
    {
        for (int i = 0; i < 256; ++i) {
            red[i] = 306 * i;
            green[i] = 601 * i;
            blue[i] = 117 * i;
        }
    }
    uint8_t operator()(int r, int g, int b) const
    {
        return static_cast<uint8_t>((red[r] + green[g] + blue[b]) >> 10);
    }
};

const GreyWeights kGrey;

}  // namespace

bool CxImage::GrayScale()
{
    if (!IsValid()) {
        SetLastError("no picture");
        return false;
    }
    if (m_bpp == 8 && IsGrayScale())
        return true;

    const int64_t stride = imaging::DibStride(m_width, 8);
    if (m_bpp == 24) {
        // Into rows of their own rather than in place: the colour block then goes back to the
        // allocator whole, so the allocator keeps a block of that size for the next page's
        // bitmap instead of mapping (and clearing) fresh memory for each page.
        int64_t bytes = 0;
        imaging::PixelBuffer grey;
        if (!imaging::RowsBytes(stride, m_height, bytes) || static_cast<uint64_t>(bytes) > SIZE_MAX ||
            !grey.Allocate(static_cast<size_t>(bytes), false)) {
            SetLastError("not enough memory for the grey picture");
            return false;
        }
        const size_t rowBytes = static_cast<size_t>(m_width);
        for (int y = 0; y < m_height; ++y) {
            uint8_t* dst = grey.data() + y * stride;
            imaging::GreyRow(GetRow(y), dst, m_width);
            std::memset(dst + rowBytes, 0, static_cast<size_t>(stride) - rowBytes);
        }
        m_pixels.swap(grey);
        SetGreyPalette(stride);
        return true;
    }

    imaging::PixelBuffer grey;
    if (!imaging::AllocateRows(grey, stride, m_height)) {
        SetLastError("not enough memory for the grey picture");
        return false;
    }
    {
        // Grey of each palette entry once, then one look-up per pixel.
        uint8_t lookup[256] = {};
        for (size_t i = 0; i < m_palette.size() && i < 256; ++i)
            lookup[i] = kGrey(m_palette[i].rgbRed, m_palette[i].rgbGreen, m_palette[i].rgbBlue);
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* src = GetRow(y);
            uint8_t* dst = grey.data() + y * stride;
            for (int x = 0; x < m_width; ++x)
                dst[x] = lookup[imaging::GetIndex(src, x, m_bpp)];
        }
    }

    m_pixels.swap(grey);
    SetGreyPalette(stride);
    return true;
}

void CxImage::SetGreyPalette(int64_t stride)
{
    m_bpp = 8;
    m_stride = stride;
    m_palette.resize(256);
    for (int i = 0; i < 256; ++i)
        m_palette[i] = RGBQuad{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
}
