// The picture as one packed DIB: info header, palette, rows.
#include "imaging/ximage.h"

#include "imaging/ximage_pixels.h"

#include <cstring>
#include <new>

// Joins header, palette and pixel rows into one block, with the header fields filled from the
// picture's current members. An empty vector is the only sign of failure: it comes back both when
// there is no picture and when the block cannot be allocated, and no last error is set here.
std::vector<uint8_t> CxImage::GetPackedDib() const
{
    std::vector<uint8_t> dib;
    if (!IsValid())
        return dib;
    imaging::BitmapInfoHeader h{};
    h.biSize = sizeof h;
    h.biWidth = m_width;
    h.biHeight = m_height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(m_bpp);
    h.biCompression = 0;
    h.biSizeImage = static_cast<uint32_t>(m_pixels.size());
    h.biXPelsPerMeter = imaging::PelsPerMetre(m_dpiX);
    h.biYPelsPerMeter = imaging::PelsPerMetre(m_dpiY);
    h.biClrUsed = static_cast<uint32_t>(m_palette.size());
    h.biClrImportant = 0;
    const size_t paletteBytes = m_palette.size() * sizeof(imaging::RGBQuad);
    try {
        dib.resize(sizeof h + paletteBytes + m_pixels.size());
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::memcpy(dib.data(), &h, sizeof h);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (paletteBytes)
        std::memcpy(dib.data() + sizeof h, m_palette.data(), paletteBytes);
    std::memcpy(dib.data() + sizeof h + paletteBytes, m_pixels.data(), m_pixels.size());
    return dib;
}
