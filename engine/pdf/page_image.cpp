#include "engine/pdf/page_image.h"

#include "imaging/pixel_rows.h"

#include <splash/SplashBitmap.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// One stretch of at most kChunk pixels laid on its paper, as the rasteriser's own composite does:
// a pixel of no coverage becomes the paper, a fully covered one stays, the rest are blended.
constexpr int kChunk = 16;

void LayPixels(unsigned char* out, const unsigned char* in, const unsigned char* alpha, int n,
               const unsigned char* paper)
{
    for (int x = 0; x < n; ++x, in += 3, out += 3) {
        const int a = alpha[x];
        if (a == 0) {
            out[0] = paper[0], out[1] = paper[1], out[2] = paper[2];
        } else if (a == 255) {
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
        } else {
            const int rest = 255 - a;
            for (int c = 0; c < 3; ++c) {
                const int v = rest * paper[c] + a * in[c];
                out[c] = static_cast<unsigned char>((v + (v >> 8) + 0x80) >> 8);
            }
        }
    }
}

// The paper colour, and a stretch of kChunk pixels of it.
struct Paper {
    const unsigned char* colour;
    unsigned char stretch[3 * kChunk];
    explicit Paper(const unsigned char* c) : colour(c)
    {
        for (int x = 0; x < kChunk; ++x)
            std::memcpy(stretch + 3 * x, c, 3);
    }
};

#ifdef __SSE2__
inline __m128i Load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// One stretch of kChunk pixels laid on its paper, in registers. A stretch wholly bare or wholly
// covered (most of a page) is decided at once; without a coverage plane (null) it counts as
// covered.
inline void LayChunk(const unsigned char* row, const unsigned char* alpha, const __m128i paperStretch[3],
                     __m128i v[3])
{
    const __m128i full = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i coverage = alpha ? Load16(alpha) : full;
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(coverage, _mm_setzero_si128())) == 0xFFFF) {
        v[0] = paperStretch[0], v[1] = paperStretch[1], v[2] = paperStretch[2];
        return;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(coverage, full)) == 0xFFFF) {
        v[0] = Load16(row), v[1] = Load16(row + 16), v[2] = Load16(row + 32);
        return;
    }
    // The blend of LayPixels for every component at once; at coverage 0 and 255 it gives the
    // paper and the pixel exactly, so no pixel needs a branch.
    alignas(16) unsigned char spread[3 * kChunk];
    for (int x = 0; x < kChunk; ++x)
        spread[3 * x] = spread[3 * x + 1] = spread[3 * x + 2] = alpha[x];
    const __m128i zero = _mm_setzero_si128();
    const __m128i ff = _mm_set1_epi16(255), round = _mm_set1_epi16(0x80);
    auto blend = [&](__m128i a, __m128i in, __m128i p) {
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(a, in), _mm_mullo_epi16(_mm_sub_epi16(ff, a), p));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), round), 8);
    };
    for (int k = 0; k < 3; ++k) {
        const __m128i a = Load16(spread + 16 * k), in = Load16(row + 16 * k), p = paperStretch[k];
        const __m128i lo = blend(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(in, zero), _mm_unpacklo_epi8(p, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(in, zero), _mm_unpackhi_epi8(p, zero));
        v[k] = _mm_packus_epi16(lo, hi);
    }
}

struct PaperStretch {
    __m128i v[3];
    explicit PaperStretch(const unsigned char* stretch)
        : v{Load16(stretch), Load16(stretch + 16), Load16(stretch + 32)}
    {
    }
};
#endif

// n pixels laid one by one (without a coverage plane: copied).
void LayPlain(unsigned char* out, const unsigned char* in, const unsigned char* alpha, int n,
              const unsigned char* paper)
{
    if (alpha)
        LayPixels(out, in, alpha, n, paper);
    else
        std::memcpy(out, in, 3 * static_cast<size_t>(n));
}

// Lays the rows a and b on their paper and exchanges them; without coverage planes (null) every
// pixel counts as covered and the rows are only exchanged.
void LayRowPair(unsigned char* a, const unsigned char* alphaA, unsigned char* b, const unsigned char* alphaB,
                int width, const Paper& paper)
{
    int x = 0;
#ifdef __SSE2__
    const PaperStretch paperV(paper.stretch);
    for (; x + kChunk <= width; x += kChunk) {
        __m128i va[3], vb[3];
        LayChunk(a + 3 * x, alphaA ? alphaA + x : nullptr, paperV.v, va);
        LayChunk(b + 3 * x, alphaB ? alphaB + x : nullptr, paperV.v, vb);
        Store16(a + 3 * x, vb[0]), Store16(a + 3 * x + 16, vb[1]), Store16(a + 3 * x + 32, vb[2]);
        Store16(b + 3 * x, va[0]), Store16(b + 3 * x + 16, va[1]), Store16(b + 3 * x + 32, va[2]);
    }
#endif
    // What is left (all of it without vectors) goes in stretches through buffers.
    for (; x < width; x += kChunk) {
        const int n = std::min(kChunk, width - x);
        unsigned char laidA[3 * kChunk], laidB[3 * kChunk];
        LayPlain(laidA, a + 3 * x, alphaA ? alphaA + x : nullptr, n, paper.colour);
        LayPlain(laidB, b + 3 * x, alphaB ? alphaB + x : nullptr, n, paper.colour);
        std::memcpy(a + 3 * x, laidB, 3 * static_cast<size_t>(n));
        std::memcpy(b + 3 * x, laidA, 3 * static_cast<size_t>(n));
    }
}

// One row laid on its paper into out (3 * width bytes).
void LayRow(unsigned char* out, const unsigned char* in, const unsigned char* alpha, int width, const Paper& paper)
{
    int x = 0;
#ifdef __SSE2__
    const PaperStretch paperV(paper.stretch);
    for (; x + kChunk <= width; x += kChunk) {
        __m128i v[3];
        LayChunk(in + 3 * x, alpha + x, paperV.v, v);
        Store16(out + 3 * x, v[0]), Store16(out + 3 * x + 16, v[1]), Store16(out + 3 * x + 32, v[2]);
    }
#endif
    if (x < width)
        LayPixels(out + 3 * x, in + 3 * x, alpha + x, width - x, paper.colour);
}

// The rows of a blue-green-red bitmap laid on the paper (none given: only turned) and turned
// bottom-up in place, row pairs from the middle out, so the rows a writer reads first (first in
// memory) are the ones last touched. The padding becomes zero.
void LayAndTurn(unsigned char* rows, int64_t stride, int width, int height, const unsigned char* alpha,
                const unsigned char* paper)
{
    static const unsigned char kNoPaper[3] = {};
    const Paper laidOn(alpha ? paper : kNoPaper);
    const size_t rowBytes = static_cast<size_t>(3) * width;
    const size_t padding = static_cast<size_t>(stride) - rowBytes;
    for (int top = (height - 1) / 2; top >= 0; --top) {
        const int bottom = height - 1 - top;
        unsigned char* a = rows + stride * top;
        unsigned char* b = rows + stride * bottom;
        const unsigned char* alphaA = alpha ? alpha + static_cast<int64_t>(width) * top : nullptr;
        const unsigned char* alphaB = alpha ? alpha + static_cast<int64_t>(width) * bottom : nullptr;
        LayRowPair(a, alphaA, b, alphaB, width, laidOn);
        if (padding) {
            std::memset(a + rowBytes, 0, padding);
            std::memset(b + rowBytes, 0, padding);
        }
    }
}

// The rows of a blue-green-red bitmap laid on the paper, each pixel made the grey of its laid
// colour, into grey rows bottom-up (greyStride bytes each, the padding zero). A row is laid into a
// buffer that stays in cache and greyed from there: the colour rows are read once.
void LayGreyAndTurn(const unsigned char* rows, int64_t stride, int width, int height, const unsigned char* alpha,
                    const unsigned char* paper, unsigned char* grey, int64_t greyStride)
{
    const Paper laidOn(paper);
    std::vector<unsigned char> laid(3 * static_cast<size_t>(width));
    const size_t padding = static_cast<size_t>(greyStride - width);
    for (int y = 0; y < height; ++y) {
        unsigned char* out = grey + greyStride * (height - 1 - y);
        LayRow(laid.data(), rows + stride * y, alpha + static_cast<int64_t>(width) * y, width, laidOn);
        imaging::GreyRow(laid.data(), out, width);
        if (padding)
            std::memset(out + width, 0, padding);
    }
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

bool CPageImage::Layable(const SplashBitmap& bitmap)
{
    SplashBitmap& b = const_cast<SplashBitmap&>(bitmap);  // poppler's getters are not const
    const int width = b.getWidth();
    return b.getMode() == splashModeBGR8 && b.getDataPtr() && b.getAlphaPtr() && width >= 1 &&
           b.getHeight() >= 1 && b.getRowSize() == Stride(width);
}

bool CPageImage::LayOnPaperBottomUp(SplashBitmap& bitmap, const unsigned char* paper)
{
    if (!Layable(bitmap))
        return false;
    const int width = bitmap.getWidth();
    LayAndTurn(bitmap.getDataPtr(), Stride(width), width, bitmap.getHeight(), bitmap.getAlphaPtr(), paper);
    return true;
}

bool CPageImage::Build(SplashBitmap& bitmap, bool rowsBottomUp)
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
    WriteHeader(width, height, 24, imageBytes);

    // The rasteriser allocated its rows with malloc; from here they are ours.
    m_rows = imaging::PixelBuffer::Adopt(bitmap.takeData(), static_cast<size_t>(imageBytes));
    m_block.reset();
    m_width = width;
    m_height = height;

    // Rows top-down become bottom-up by exchanging them in pairs, in place; the paper colour the
    // rasteriser cleared the padding to becomes zero on the way.
    if (!rowsBottomUp)
        LayAndTurn(m_rows.data(), stride, width, height, nullptr, nullptr);
    return true;
}

void CPageImage::WriteHeader(int width, int height, int bits, uint32_t imageBytes)
{
    const int colours = bits == 8 ? 256 : 0;
    m_headerSize = kHeaderSize + 4 * colours;
    unsigned char* h = m_header;
    std::memset(h, 0, static_cast<size_t>(m_headerSize));
    h[0] = 'B';
    h[1] = 'M';
    PutU32(h + 2, static_cast<uint32_t>(m_headerSize) + imageBytes);
    PutU32(h + 10, static_cast<uint32_t>(m_headerSize));
    PutU32(h + 14, 40);
    PutU32(h + 18, static_cast<uint32_t>(width));
    PutU32(h + 22, static_cast<uint32_t>(height));
    PutU16(h + 26, 1);
    PutU16(h + 28, static_cast<unsigned>(bits));
    PutU32(h + 34, imageBytes);
    // The identity grey palette, blue-green-red-reserved as in the file.
    for (int i = 0; i < colours; ++i) {
        unsigned char* entry = h + kHeaderSize + 4 * i;
        entry[0] = entry[1] = entry[2] = static_cast<unsigned char>(i);
    }
}

bool CPageImage::BuildGrey(SplashBitmap& bitmap, const unsigned char* paper)
{
    if (!Layable(bitmap))
        return false;
    const int width = bitmap.getWidth();
    const int height = bitmap.getHeight();
    const int64_t stride = Stride(width);
    const unsigned char* rows = bitmap.getDataPtr();
    const unsigned char* alpha = bitmap.getAlphaPtr();
    const int64_t greyStride = GreyStride(width);
    const int64_t imageBytes = greyStride * height;
    if (ImageSize(width, height) > INT_MAX)
        return false;
    imaging::PixelBuffer grey;
    if (!grey.Allocate(static_cast<size_t>(imageBytes), false))
        return false;
    LayGreyAndTurn(rows, stride, width, height, alpha, paper, grey.data(), greyStride);

    WriteHeader(width, height, 8, static_cast<uint32_t>(imageBytes));
    m_rows = std::move(grey);
    m_block.reset();
    m_width = width;
    m_height = height;
    return true;
}

unsigned char* CPageImage::Data()
{
    if (m_rows.empty())
        return nullptr;
    if (!m_block) {
        m_block.reset(new (std::nothrow) unsigned char[static_cast<size_t>(m_headerSize) + m_rows.size()]);
        if (!m_block)
            return nullptr;
        std::memcpy(m_block.get(), m_header, static_cast<size_t>(m_headerSize));
        std::memcpy(m_block.get() + m_headerSize, m_rows.data(), m_rows.size());
    }
    return m_block.get();
}

imaging::PixelBuffer CPageImage::TakeRows()
{
    m_block.reset();
    return std::move(m_rows);
}
