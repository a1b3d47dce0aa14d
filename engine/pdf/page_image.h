// The page image: a rendered page as a 24-bit BMP file image (54-byte header, rows bottom-up in
// blue-green-red order, each padded with zeros to 4 bytes), or, for a writer whose first step
// is grey, an 8-bit grey one (the header with the identity grey palette, a byte a pixel). The
// colour rows are the rasteriser's own block, re-laid in place, and the rows sit apart from the
// header; Data() joins them when a caller wants the file image in one block.
#ifndef TESSALINE_PAGE_IMAGE_H
#define TESSALINE_PAGE_IMAGE_H

#include "imaging/pixel_buffer.h"

#include <cstdint>
#include <memory>

class SplashBitmap;

class CPageImage {
public:
    static constexpr int kHeaderSize = 54;
    // The header of a grey page: with its palette of 256 entries.
    static constexpr int kGreyHeaderSize = kHeaderSize + 4 * 256;

    // Bytes per row: 3 per pixel, rounded up to a multiple of 4.
    static int64_t Stride(int64_t width) { return 4 * ((3 * width + 3) / 4); }
    // Bytes per row of a grey page: 1 per pixel, rounded up to a multiple of 4.
    static int64_t GreyStride(int64_t width) { return 4 * ((width + 3) / 4); }
    // Header and rows, in bytes.
    static int64_t ImageSize(int64_t width, int64_t height)
    {
        return kHeaderSize + height * Stride(width);
    }
    // Bytes the rasteriser holds while it renders a page: colour rows and alpha plane (the page
    // image is made in its rows).
    static int64_t RenderingSize(int64_t width, int64_t height)
    {
        return ImageSize(width, height) + width * height;
    }
    // Whether a page of this size can be rendered and held: its image must fit in 31 bits,
    // and the rasteriser's bitmap with its alpha plane in the memory available.
    static bool Fits(int64_t width, int64_t height);
    // Bytes the kernel could give now without swapping, within the address space limit.
    static int64_t AvailableMemory();

    // Takes the rows of a finished blue-green-red page bitmap (8 bits a component, rows
    // top-down, each padded to 4 bytes) over and turns them bottom-up in place. false when the
    // bitmap is not of that kind; the bitmap keeps its rows then.
    // rowsBottomUp: LayOnPaperBottomUp already turned them (and zeroed the padding).
    bool Build(SplashBitmap& bitmap, bool rowsBottomUp = false);
    // Lays a finished blue-green-red bitmap with its coverage plane on the paper colour, giving
    // the rasteriser's own composite byte for byte, and turns its rows bottom-up on the way.
    // false when the bitmap is not of that kind; nothing is changed then. The coverage plane is
    // left as it was.
    static bool LayOnPaperBottomUp(SplashBitmap& bitmap, const unsigned char* paper);
    // Whether the bitmap is of the kind LayOnPaperBottomUp and BuildGrey take: blue-green-red
    // rows padded to 4 bytes, with a coverage plane.
    static bool Layable(const SplashBitmap& bitmap);
    // Lays a finished blue-green-red bitmap (rows top-down) with its coverage plane on the paper
    // colour and makes the grey page of it: each pixel the grey the imaging kit's grey step gives
    // the laid colour, so that a writer greying the colour page would write the same bytes. The
    // bitmap is left as it was. false when the bitmap is not of that kind or there is no memory
    // for the grey rows; nothing is changed then.
    bool BuildGrey(SplashBitmap& bitmap, const unsigned char* paper);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The header (HeaderSize() bytes); its info header starts 14 bytes in.
    unsigned char* Header() { return m_header; }
    int HeaderSize() const { return m_headerSize; }
    // 24, or 8 for a grey page.
    int Bits() const { return m_headerSize == kHeaderSize ? 24 : 8; }
    // The rows, bottom row first; null once given up.
    unsigned char* Rows() { return m_rows.data(); }
    int64_t RowsSize() const { return static_cast<int64_t>(m_rows.size()); }
    // Header and rows, in bytes; 0 while there is no page.
    int Size() const { return m_rows.empty() ? 0 : static_cast<int>(m_headerSize + m_rows.size()); }
    // The page image as one block, made on the first call; null when there are no rows or no
    // memory for the block.
    unsigned char* Data();
    // Gives the rows up to a new owner; the page image is empty afterwards.
    imaging::PixelBuffer TakeRows();

private:
    void WriteHeader(int width, int height, int bits, uint32_t imageBytes);

    unsigned char m_header[kGreyHeaderSize] = {};
    int m_headerSize = kHeaderSize;
    imaging::PixelBuffer m_rows;
    std::unique_ptr<unsigned char[]> m_block;
    int m_width = 0;
    int m_height = 0;
};

#endif
