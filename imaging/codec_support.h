// Pieces the encoders share: buffered output with byte-order helpers, and
// top-down row access that unpacks palette indices or expands to RGB or grey.
#pragma once

#include "imaging/ximage.h"
#include "imaging/ximage_pixels.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace imaging {

// Writes through stdio, remembers the first failure so callers check once.
class FileSink {
public:
    explicit FileSink(FILE* file) : m_file(file) {}
    void Bytes(const void* data, size_t size);
    void U8(unsigned value);
    void Le16(unsigned value);
    void Le32(uint32_t value);
    void Be32(uint32_t value);
    void Zeros(size_t count);
    void Text(const std::string& text) { Bytes(text.data(), text.size()); }
    bool Ok() const { return m_ok; }
    // True when every write so far succeeded; sets error otherwise.
    bool Finish(std::string& error) const;

private:
    FILE* m_file;
    bool m_ok = true;
};

// Bytes of a packed row without padding: (width * bpp + 7) / 8.
int64_t PackedRowBytes(int width, int bpp);

// Storage row of picture row y counted from the top.
inline const uint8_t* TopRow(const CxImage& picture, int y)
{
    return picture.GetRow(picture.GetHeight() - 1 - y);
}

// Palette entry of an index; indices beyond the palette are black.
RGBQuad PaletteColour(const CxImage& picture, unsigned index);

// One palette index per byte from a packed 1, 4 or 8-bit row.
void UnpackIndices(const uint8_t* row, int bpp, int width, uint8_t* out);

// Row y from the top as red, green, blue bytes (3 * width), whatever the depth.
void RowToRgb(const CxImage& picture, int y, uint8_t* rgb);

// Grey level of each of 256 palette entries, (306 R + 601 G + 117 B) >> 10;
// entries beyond the palette are 0.
std::vector<uint8_t> PaletteGreys(const CxImage& picture);

// Row y from the top as grey levels: by levels (from PaletteGreys) for palette
// pictures, (306 R + 601 G + 117 B) >> 10 for 24-bit ones.
void RowToGrey(const CxImage& picture, int y, const std::vector<uint8_t>& levels, uint8_t* grey);

// True for a palette picture whose every entry is a grey (red = green = blue).
bool HasGreyPalette(const CxImage& picture);

// Per palette entry: whether it counts as dark (grey level below 128).
std::vector<uint8_t> DarkEntries(const CxImage& picture);

// Row y from the top as a packed bilevel row (MSB first), a bit set for a dark
// pixel when darkIsOne, for a light one otherwise. out holds (width + 7) / 8 bytes.
void RowToBilevel(const CxImage& picture, int y, const std::vector<uint8_t>& dark,
                  bool darkIsOne, uint8_t* out);

// The 40-byte BITMAPINFOHEADER of the picture's rows, as BMP and ICO files hold it.
void WriteInfoHeader(FileSink& out, const CxImage& picture, int32_t height, uint32_t imageBytes,
                     int32_t pelsPerMetreX, int32_t pelsPerMetreY);

// count palette entries as blue, green, red, 0.
void WritePaletteQuads(FileSink& out, const CxImage& picture, int count);

// count palette entries as three bytes: red, green, blue, or blue, green, red when blueFirst.
void WritePaletteTriples(FileSink& out, const CxImage& picture, int count, bool blueFirst);

// Fills error and returns false when the picture is empty or of an unsupported depth.
bool CheckPicture(const CxImage& picture, std::string& error);

}  // namespace imaging
