// The picture object of our imaging kit: 1, 4, 8 or 24 bits per pixel,
// an optional palette, rows stored bottom-up and padded to 4 bytes (the DIB
// layout), and a resolution. Operations return false on failure and leave a
// short text in GetLastError(); they never print.
#pragma once

#include "imaging/dib.h"
#include "imaging/pixel_buffer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CxImage {
public:
    // The kit's codec ids, for Save and the codec options.
    enum Format {
        FORMAT_UNKNOWN = 0, FORMAT_BMP = 1, FORMAT_GIF = 2, FORMAT_JPG = 3, FORMAT_PNG = 4,
        FORMAT_ICO = 5, FORMAT_TIF = 6, FORMAT_TGA = 7, FORMAT_PCX = 8, FORMAT_WBMP = 9,
        FORMAT_JP2 = 11, FORMAT_JPC = 12, FORMAT_PGX = 13, FORMAT_PNM = 14, FORMAT_RAS = 15,
        FORMAT_JBG = 16, FORMAT_SKA = 18,
        FORMAT_COUNT = 19
    };
    // JPEG codec option bits.
    enum : uint32_t { JPEG_OPTIMIZE = 0x08, JPEG_PROGRESSIVE = 0x10 };
    // Resample modes.
    enum { RESAMPLE_BILINEAR = 0, RESAMPLE_NEAREST = 1 };

    explicit CxImage(int formatTag = FORMAT_UNKNOWN);
    virtual ~CxImage();
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    // --- picture -----------------------------------------------------------
    // A blank picture; a palette of 2^bpp entries (grey ramp) for 1, 4 and 8 bits.
    bool Create(int width, int height, int bpp);
    void Destroy();
    bool IsValid() const { return !m_pixels.empty(); }
    // Moves the picture, palette, resolution, codec options and JPEG quality
    // out of other (which is left empty).
    void TransferPictureFrom(CxImage& other);

    // Builds the picture from a DIB in memory (the page image's info header,
    // followed by the rows). Accepts 24-bit uncompressed bottom-up DIBs;
    // the header and the sizes are checked in 64 bits. The size argument is
    // the number of bytes available from the header on (0: trust the header).
    bool CreateFromDib(const imaging::BitmapInfoHeader* header, int64_t size);
    // As CreateFromDib, but takes the rows over instead of copying them; header describes them.
    // An 8-bit header takes its palette (at most 256 entries) apart.
    bool AdoptDib(const imaging::BitmapInfoHeader* header, imaging::PixelBuffer rows,
                  const std::vector<imaging::RGBQuad>& palette = {});
    // Reads a BMP file (as written by the page image spill).
    bool LoadBmpFile(const char* path);
    // The same from an open file, read from where it stands.
    bool LoadBmpFile(FILE* file);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBpp() const { return m_bpp; }
    int64_t GetStride() const { return m_stride; }
    // Row y of the storage, 0 being the BOTTOM row of the picture.
    uint8_t* GetRow(int y) { return m_pixels.data() + static_cast<int64_t>(y) * m_stride; }
    const uint8_t* GetRow(int y) const { return m_pixels.data() + static_cast<int64_t>(y) * m_stride; }
    uint8_t* GetBits() { return m_pixels.data(); }
    const uint8_t* GetBits() const { return m_pixels.data(); }

    // Palette (1, 4 and 8 bits); entries beyond the count are black.
    int GetPaletteSize() const { return static_cast<int>(m_palette.size()); }
    const imaging::RGBQuad* GetPalette() const { return m_palette.data(); }
    imaging::RGBQuad* GetPalette() { return m_palette.data(); }
    void SetPalette(const imaging::RGBQuad* entries, int count);
    // True when the palette is the identity grey ramp (entry i = i, i, i for 8 bits).
    bool IsGrayScale() const;

    // Pixel access in picture coordinates (x from the left, y from the TOP):
    // the palette index for 1/4/8 bits, 0x00RRGGBB for 24 bits.
    uint32_t GetPixelIndexOrColour(int x, int y) const;
    // Colour of a pixel whatever the depth.
    imaging::RGBQuad GetPixelColour(int x, int y) const;

    // --- resolution ----------------------------------------------------------
    void SetXDPI(int dpi) { m_dpiX = dpi; }
    void SetYDPI(int dpi) { m_dpiY = dpi; }
    int GetXDPI() const { return m_dpiX; }
    int GetYDPI() const { return m_dpiY; }

    // --- operations --------------------------------------------------------
    // 8-bit grey with the identity grey palette; grey = (306 R + 601 G + 117 B) >> 10.
    bool GrayScale();
    // Octree quantiser over the picture: fills palette (room for maxColours
    // entries) with at most maxColours colours; returns the number found, 0 on failure.
    int QuantizeOctree(int maxColours, int colourBits, imaging::RGBQuad* palette);
    // Reduces to bits per pixel (0 is taken as 1) by nearest palette colour
    // (least sum of squared differences), no dithering. Without a palette the
    // standard one is used (1 bit: black, white). An 8-bit grey picture reduced
    // to 8 bits keeps its identity grey palette.
    bool DecreaseBpp(int bits, const imaging::RGBQuad* palette, int colours);
    bool RotateRight();  // exact 90 degrees clockwise
    bool RotateLeft();   // exact 90 degrees counter-clockwise
    // Free rotation clockwise by degrees; the picture grows to hold the turned
    // page, new area white; keeps depth and palette.
    bool Rotate(float degrees);
    // Exactly newWidth x newHeight; keeps depth and palette.
    bool Resample(int newWidth, int newHeight, int mode);
    // Adds the amounts to each pixel's red, green and blue, limited to 0..255.
    bool ShiftRGB(int red, int green, int blue);
    // Info header, palette and rows in one block.
    std::vector<uint8_t> GetPackedDib() const;

    // --- codec settings ----------------------------------------------------
    void SetCodecOption(uint32_t value, int format);
    uint32_t GetCodecOption(int format) const;
    bool HasCodecOption(int format) const;
    void SetJpegQuality(uint8_t quality) { m_jpegQuality = quality; }
    uint8_t GetJpegQuality() const { return m_jpegQuality; }

    // Creates the file and writes the picture in that format. On failure no
    // file is left behind and GetLastError() says why.
    bool Save(const char* path, int format);

    const char* GetLastError() const { return m_lastError.c_str(); }
    void SetLastError(const std::string& text);  // kept to 255 characters

    int GetFormatTag() const { return m_formatTag; }

protected:
    bool QuarterTurn(bool clockwise);
    // paletteEntries: the palette an 8-bit DIB comes with; 0 accepts 24 bits only.
    bool CheckDibBlock(const imaging::BitmapInfoHeader* header, int64_t size, int64_t& rowsSize,
                       size_t paletteEntries = 0);
    void TakeDibFields(const imaging::BitmapInfoHeader& header);
    // 8 bits a pixel with rows of stride bytes and the identity grey palette.
    void SetGreyPalette(int64_t stride);

    int m_formatTag;
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    int64_t m_stride = 0;
    imaging::PixelBuffer m_pixels;
    std::vector<imaging::RGBQuad> m_palette;
    int m_dpiX = 72;
    int m_dpiY = 72;
    uint32_t m_codecOptions[FORMAT_COUNT] = {};
    bool m_hasCodecOption[FORMAT_COUNT] = {};
    uint8_t m_jpegQuality = 75;
    std::string m_lastError;
};
