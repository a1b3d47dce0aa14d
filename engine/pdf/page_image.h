// The page image: a rendered page as a complete 24-bit BMP file image in memory (54-byte
// header, rows bottom-up in blue-green-red order, each padded with zeros to 4 bytes).
#ifndef TESSALINE_PAGE_IMAGE_H
#define TESSALINE_PAGE_IMAGE_H

#include <cstdint>
#include <memory>

class SplashBitmap;

class CPageImage {
public:
    static constexpr int kHeaderSize = 54;

    // Bytes per row: 3 per pixel, rounded up to a multiple of 4.
    static int64_t Stride(int64_t width) { return 4 * ((3 * width + 3) / 4); }
    // Header and rows, in bytes.
    static int64_t ImageSize(int64_t width, int64_t height)
    {
        return kHeaderSize + height * Stride(width);
    }
    // Whether a page of this size can be rendered and held: its image must fit in 31 bits,
    // and the rasteriser's bitmap with its alpha plane plus the image in the memory available.
    static bool Fits(int64_t width, int64_t height);

    // Copies a finished blue-green-red page bitmap (8 bits a component, rows top-down).
    // false when the bitmap is not of that kind or the image cannot be allocated.
    bool Build(const SplashBitmap& bitmap);

    unsigned char* Data() { return m_data.get(); }
    const unsigned char* Data() const { return m_data.get(); }
    int Size() const { return m_size; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    int m_size = 0;
};

#endif
