/*
 * Gives the encoders their shared output and pixel conversion. FileSink remembers the first failed
 * write and skips the later ones, so an encoder can write a whole file and ask Finish once at the
 * end. The row functions take y from the top and turn any accepted depth into RGB, grey or bilevel
 * pixels, using tables that PaletteGreys and DarkEntries build once per picture. CheckPicture has
 * to pass first, since the others rely on its depths and sizes. Indices past the end of the
 * palette count as black throughout.
 */
#include "imaging/codec_support.h"

#include <cstring>

namespace imaging {

void FileSink::Bytes(const void* data, size_t size)
{
    if (m_ok && size > 0 && std::fwrite(data, 1, size, m_file) != size)
        m_ok = false;
}

void FileSink::U8(unsigned value)
{
    const uint8_t b = static_cast<uint8_t>(value);
    Bytes(&b, 1);
}

// Splitting by shifts gives the same file on any host: 0x1234 is written as 34 12. Higher bits are
// dropped.
void FileSink::Le16(unsigned value)
{
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Bytes(b, 2);
}

void FileSink::Le32(uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Bytes(b, 4);
}

void FileSink::Be32(uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    Bytes(b, 4);
}

// Writes in blocks of up to 256 bytes: 600 goes out as 256, 256 and 88.
void FileSink::Zeros(size_t count)
{
    static const uint8_t zeros[256] = {};
    while (count > 0) {
        const size_t n = count < sizeof zeros ? count : sizeof zeros;
        Bytes(zeros, n);
        count -= n;
    }
}

// ferror also catches failed writes made past this sink, as when openjpeg or jbigkit wrote to the
// same file. The file is neither flushed nor closed.
bool FileSink::Finish(std::string& error) const
{
    if (m_ok && std::ferror(m_file) == 0)
        return true;
    error = "cannot write the file";
    return false;
}

// Rounds up to whole bytes without further padding: 10 pixels take 2 bytes at 1 bit and 30 at 24
// bits. The product is 64-bit, so wide rows don't overflow.
int64_t PackedRowBytes(int width, int bpp)
{
    return (static_cast<int64_t>(width) * bpp + 7) / 8;
}

// A palette may be shorter than the depth allows, while the palette writers ask for a fixed count
// of entries; the missing ones come out black.
RGBQuad PaletteColour(const CxImage& picture, unsigned index)
{
    if (index < static_cast<unsigned>(picture.GetPaletteSize()))
        return picture.GetPalette()[index];
    return RGBQuad{0, 0, 0, 0};
}

// Writes one byte per pixel, so out needs room for width bytes.
void UnpackIndices(const uint8_t* row, int bpp, int width, uint8_t* out)
{
    if (bpp == 8) {
        std::memcpy(out, row, static_cast<size_t>(width));
        return;
    }
    for (int x = 0; x < width; ++x)
        out[x] = GetIndex(row, x, bpp);
}

// Has 256 entries whatever the palette size, so any index of up to 8 bits can be looked up
// unchecked.
std::vector<uint8_t> PaletteGreys(const CxImage& picture)
{
    std::vector<uint8_t> levels(256, 0);
    for (int i = 0; i < picture.GetPaletteSize() && i < 256; ++i)
        levels[i] = GreyLevel(picture.GetPalette()[i]);  // a grey entry keeps its own level
    return levels;
}

void RowToRgb(const CxImage& picture, int y, uint8_t* rgb)
{
    const int width = picture.GetWidth();
    const int bpp = picture.GetBpp();
    const uint8_t* row = TopRow(picture, y);
    if (bpp == 24) {
        for (int x = 0; x < width; ++x, row += 3, rgb += 3) {
            // Pixels are stored blue, green, red.
            rgb[0] = row[2];
            rgb[1] = row[1];
            rgb[2] = row[0];
        }
        return;
    }
    for (int x = 0; x < width; ++x, rgb += 3) {
        const RGBQuad q = PaletteColour(picture, GetIndex(row, x, bpp));
        rgb[0] = q.rgbRed;
        rgb[1] = q.rgbGreen;
        rgb[2] = q.rgbBlue;
    }
}

// levels must come from PaletteGreys for the same picture; 24-bit pixels ignore it.
void RowToGrey(const CxImage& picture, int y, const std::vector<uint8_t>& levels, uint8_t* grey)
{
    const int width = picture.GetWidth();
    const int bpp = picture.GetBpp();
    const uint8_t* row = TopRow(picture, y);
    if (bpp == 24) {
        for (int x = 0; x < width; ++x, row += 3)
            grey[x] = GreyLevel(row[2], row[1], row[0]);
        return;
    }
    for (int x = 0; x < width; ++x)
        grey[x] = levels[GetIndex(row, x, bpp)];
}

// Every entry is tested, including those no pixel uses, so one coloured entry makes the whole
// picture count as colour.
bool HasGreyPalette(const CxImage& picture)
{
    if (picture.GetBpp() > 8 || picture.GetPaletteSize() == 0)
        return false;
    for (int i = 0; i < picture.GetPaletteSize(); ++i) {
        const RGBQuad q = picture.GetPalette()[i];
        if (q.rgbRed != q.rgbGreen || q.rgbRed != q.rgbBlue)
            return false;
    }
    return true;
}

std::vector<uint8_t> DarkEntries(const CxImage& picture)
{
    // Starts as dark to match the black of missing entries. Level 127 is dark, 128 is light.
    std::vector<uint8_t> dark(256, 1);
    const std::vector<uint8_t> levels = PaletteGreys(picture);
    for (int i = 0; i < picture.GetPaletteSize() && i < 256; ++i)
        dark[i] = levels[i] < 128 ? 1 : 0;
    return dark;
}

void RowToBilevel(const CxImage& picture, int y, const std::vector<uint8_t>& dark,
                  bool darkIsOne, uint8_t* out)
{
    const int width = picture.GetWidth();
    const int bpp = picture.GetBpp();
    const uint8_t* row = TopRow(picture, y);
    // Only one bits are set below, so the row must start clear; unused bits at its end stay 0.
    std::memset(out, 0, static_cast<size_t>((width + 7) / 8));
    for (int x = 0; x < width; ++x) {
        const bool isDark = bpp == 24 ? GreyLevel(row[3 * x + 2], row[3 * x + 1], row[3 * x]) < 128
                                      : dark[GetIndex(row, x, bpp)] != 0;
        // Leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1.
        if (isDark == darkIsOne)
            out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
}

// The height is passed separately because an icon declares twice the picture's: a 32-row icon
// passes 64.
void WriteInfoHeader(FileSink& out, const CxImage& picture, int32_t height, uint32_t imageBytes,
                     int32_t pelsPerMetreX, int32_t pelsPerMetreY)
{
    const int bpp = picture.GetBpp();
    out.Le32(40);
    out.Le32(static_cast<uint32_t>(picture.GetWidth()));
    out.Le32(static_cast<uint32_t>(height));
    out.Le16(1);  // planes
    out.Le16(static_cast<unsigned>(bpp));
    out.Le32(0);  // BI_RGB
    out.Le32(imageBytes);
    out.Le32(static_cast<uint32_t>(pelsPerMetreX));
    out.Le32(static_cast<uint32_t>(pelsPerMetreY));
    // Declares the full palette for the depth, so the caller must write that many quads after the
    // header, such as 16 (64 bytes) at 4 bits.
    out.Le32(bpp <= 8 ? 1u << bpp : 0u);  // colours used
    out.Le32(0);
}

void WritePaletteQuads(FileSink& out, const CxImage& picture, int count)
{
    for (int i = 0; i < count; ++i) {
        const RGBQuad q = PaletteColour(picture, static_cast<unsigned>(i));
        const uint8_t entry[4] = {q.rgbBlue, q.rgbGreen, q.rgbRed, 0};
        out.Bytes(entry, 4);
    }
}

void WritePaletteTriples(FileSink& out, const CxImage& picture, int count, bool blueFirst)
{
    for (int i = 0; i < count; ++i) {
        const RGBQuad q = PaletteColour(picture, static_cast<unsigned>(i));
        const uint8_t entry[3] = {blueFirst ? q.rgbBlue : q.rgbRed, q.rgbGreen,
                                  blueFirst ? q.rgbRed : q.rgbBlue};
        out.Bytes(entry, 3);
    }
}

bool CheckPicture(const CxImage& picture, std::string& error)
{
    if (!picture.IsValid() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0) {
        error = "no picture";
        return false;
    }
    const int bpp = picture.GetBpp();
    // GetIndex and the table sizes are used for 1, 4 and 8 bits only; everything else is handled
    // as 24-bit.
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
        error = "unsupported bits per pixel";
        return false;
    }
    return true;
}

}  // namespace imaging
