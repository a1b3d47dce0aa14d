#include "engine/pdf/page_image.h"

#include <splash/SplashBitmap.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

void PutU16(unsigned char* p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Memory the kernel could give us now without swapping; the whole of physical memory when the
// kernel does not say.
int64_t AvailableMemory()
{
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        long long kib = -1;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1)
                break;
        }
        std::fclose(f);
        if (kib >= 0)
            return static_cast<int64_t>(kib) * 1024;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<int64_t>(pages) * pageSize;
    return INT64_MAX;
}

} // namespace

bool CPageImage::Fits(int64_t width, int64_t height)
{
    if (width < 1 || height < 1)
        return false;
    const int64_t image = ImageSize(width, height);
    if (image > INT_MAX)
        return false;
    // Colour rows and alpha plane of the rasteriser's bitmap, then the image beside them.
    const int64_t rendering = 4 * width * height + image;
    return rendering <= AvailableMemory();
}

bool CPageImage::Build(const SplashBitmap& bitmap)
{
    const int width = bitmap.getWidth();
    const int height = bitmap.getHeight();
    const unsigned char* rows = bitmap.getDataPtr();
    if (bitmap.getMode() != splashModeBGR8 || !rows || width < 1 || height < 1)
        return false;
    const int64_t total = ImageSize(width, height);
    if (total > INT_MAX)
        return false;

    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[total]);
    if (!data)
        return false;

    const int64_t stride = Stride(width);
    const uint32_t imageBytes = static_cast<uint32_t>(total - kHeaderSize);
    unsigned char* h = data.get();
    std::memset(h, 0, kHeaderSize);
    h[0] = 'B';
    h[1] = 'M';
    PutU32(h + 2, static_cast<uint32_t>(total));
    PutU32(h + 10, kHeaderSize);
    PutU32(h + 14, 40);
    PutU32(h + 18, static_cast<uint32_t>(width));
    PutU32(h + 22, static_cast<uint32_t>(height));
    PutU16(h + 26, 1);
    PutU16(h + 28, 24);
    PutU32(h + 34, imageBytes);

    // The rasteriser's row size may be negative for a bottom-up bitmap; the top row is at
    // the data pointer either way.
    const int64_t srcStride = bitmap.getRowSize();
    const size_t rowBytes = static_cast<size_t>(3) * width;
    const size_t padding = static_cast<size_t>(stride) - rowBytes;
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = rows + srcStride * y;
        unsigned char* dst = data.get() + kHeaderSize + stride * (height - 1 - y);
        std::memcpy(dst, src, rowBytes);
        if (padding)
            std::memset(dst + rowBytes, 0, padding);
    }
    m_data = std::move(data);
    m_size = static_cast<int>(total);
    return true;
}
