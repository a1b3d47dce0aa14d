#include "engine/pdf/page_image.h"

#include <splash/SplashBitmap.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Exchanges n bytes at a with n bytes at b (apart), 64 at a time through registers. Stretches
// that are the same in both (blank paper, mostly) are left unwritten, so their memory stays clean.
void SwapRows(unsigned char* a, unsigned char* b, size_t n)
{
    size_t i = 0;
#ifdef __SSE2__
    auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto store = [](unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    for (; i + 64 <= n; i += 64) {
        const __m128i a0 = load(a + i), a1 = load(a + i + 16), a2 = load(a + i + 32), a3 = load(a + i + 48);
        const __m128i b0 = load(b + i), b1 = load(b + i + 16), b2 = load(b + i + 32), b3 = load(b + i + 48);
        const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a0, b0), _mm_cmpeq_epi8(a1, b1)),
                                           _mm_and_si128(_mm_cmpeq_epi8(a2, b2), _mm_cmpeq_epi8(a3, b3)));
        if (_mm_movemask_epi8(same) == 0xFFFF)
            continue;
        store(a + i, b0), store(a + i + 16, b1), store(a + i + 32, b2), store(a + i + 48, b3);
        store(b + i, a0), store(b + i + 16, a1), store(b + i + 32, a2), store(b + i + 48, a3);
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        std::memcpy(a + i, &y, 8);
        std::memcpy(b + i, &x, 8);
    }
    for (; i < n; ++i)
        std::swap(a[i], b[i]);
}

} // namespace

namespace {

// Address space still free under the process's limit (the engine's helper runs under one);
// INT64_MAX without a limit.
int64_t AddressSpaceLeft()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return INT64_MAX;
    long long sizePages = -1;
    if (FILE* f = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(f, "%lld", &sizePages) != 1)
            sizePages = -1;
        std::fclose(f);
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (sizePages < 0 || pageSize <= 0)
        return INT64_MAX;
    const int64_t used = static_cast<int64_t>(sizePages) * pageSize;
    const int64_t cap = static_cast<int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX));
    return cap > used ? cap - used : 0;
}

}  // namespace

// The whole of physical memory when the kernel does not say; never more than the address space
// the process may still map.
int64_t CPageImage::AvailableMemory()
{
    int64_t available = INT64_MAX;
    if (FILE* f = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        long long kib = -1;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1)
                break;
        }
        std::fclose(f);
        if (kib >= 0)
            available = static_cast<int64_t>(kib) * 1024;
    }
    if (available == INT64_MAX) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = static_cast<int64_t>(pages) * pageSize;
    }
    return std::min(available, AddressSpaceLeft());
}

bool CPageImage::Fits(int64_t width, int64_t height)
{
    if (width < 1 || height < 1)
        return false;
    const int64_t image = ImageSize(width, height);
    if (image > INT_MAX)
        return false;
    return RenderingSize(width, height) <= AvailableMemory();
}

bool CPageImage::Build(SplashBitmap& bitmap)
{
    const int width = bitmap.getWidth();
    const int height = bitmap.getHeight();
    const int64_t stride = Stride(width);
    if (bitmap.getMode() != splashModeBGR8 || !bitmap.getDataPtr() || width < 1 || height < 1 ||
        bitmap.getRowSize() != stride)
        return false;
    const int64_t total = ImageSize(width, height);
    if (total > INT_MAX)
        return false;

    const uint32_t imageBytes = static_cast<uint32_t>(total - kHeaderSize);
    unsigned char* h = m_header;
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

    // The rasteriser allocated its rows with malloc; from here they are ours.
    m_rows = imaging::PixelBuffer::Adopt(bitmap.takeData(), static_cast<size_t>(imageBytes));
    m_block.reset();
    m_width = width;
    m_height = height;

    // Rows top-down become bottom-up by exchanging them in pairs, in place; the paper colour the
    // rasteriser cleared the padding to becomes zero on the way. The pairs go from the middle
    // out, so the rows a writer reads first (first in memory) are the ones last touched.
    const size_t rowBytes = static_cast<size_t>(3) * width;
    const size_t padding = static_cast<size_t>(stride) - rowBytes;
    unsigned char* rows = m_rows.data();
    auto clearPadding = [rowBytes, padding](unsigned char* row) {
        if (padding)
            std::memset(row + rowBytes, 0, padding);
    };
    if (height % 2)
        clearPadding(rows + stride * (height / 2));
    for (int top = height / 2 - 1; top >= 0; --top) {
        unsigned char* a = rows + stride * top;
        unsigned char* b = rows + stride * (height - 1 - top);
        SwapRows(a, b, rowBytes);
        clearPadding(a);
        clearPadding(b);
    }
    return true;
}

unsigned char* CPageImage::Data()
{
    if (m_rows.empty())
        return nullptr;
    if (!m_block) {
        m_block.reset(new (std::nothrow) unsigned char[kHeaderSize + m_rows.size()]);
        if (!m_block)
            return nullptr;
        std::memcpy(m_block.get(), m_header, kHeaderSize);
        std::memcpy(m_block.get() + kHeaderSize, m_rows.data(), m_rows.size());
    }
    return m_block.get();
}

imaging::PixelBuffer CPageImage::TakeRows()
{
    m_block.reset();
    return std::move(m_rows);
}
