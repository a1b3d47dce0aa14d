#include "imaging/pixel_rows.h"

#include <cstring>
#include <initializer_list>

#include "imaging/simd_target.h"

// The plain loops are left to the compiler's vectoriser; on x86-64 hand-written SSE2 and AVX2
// builds sit beside them, the AVX2 one picked on first use when the processor has it. Chosen by
// a pointer rather than an ifunc, whose resolver runs before the sanitizers' run-time is ready.
#if defined(__GNUC__) && !defined(__clang__)
#define TESS_VECTORISE __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define TESS_VECTORISE
#endif

namespace imaging {

namespace {

struct Form {
    int kr, kg, kb, k0;
    bool operator()(const uint8_t* p) const { return kb * p[0] + kg * p[1] + kr * p[2] > k0; }
};

// Pixels from x on, one bit each, into whole bytes (x is a multiple of 8); the last byte is
// filled with zeros.
void BilevelTail(const uint8_t* bgr, uint8_t* bits, int x, int width, const Form& form)
{
    for (; x < width; x += 8) {
        unsigned byte = 0;
        for (int k = 0; k < 8 && x + k < width; ++k)
            byte |= (form(bgr + 3 * (x + k)) ? 1u : 0u) << (7 - k);
        bits[x >> 3] = static_cast<uint8_t>(byte);
    }
}

// Eight bytes of 0 or 1 (first pixel lowest in memory) gathered into one, first pixel highest.
inline uint8_t PackEight(const uint8_t* mask)
{
    uint64_t v;
    std::memcpy(&v, mask, sizeof v);
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return static_cast<uint8_t>((v * 0x8040201008040201ull) >> 56);
}

// The decisions of n pixels (a multiple of 8) as bytes, then packed.
template <int n>
inline __attribute__((always_inline)) void BilevelBlock(const uint8_t* bgr, uint8_t* bits, const Form& form)
{
    uint8_t mask[n];
    for (int x = 0; x < n; ++x)
        mask[x] = (form.kb * bgr[3 * x] + form.kg * bgr[3 * x + 1] + form.kr * bgr[3 * x + 2] > form.k0) ? 1 : 0;
    for (int x = 0; x < n; x += 8)
        bits[x >> 3] = PackEight(mask + x);
}

inline uint8_t GreyOf(const uint8_t* p) { return static_cast<uint8_t>((117u * p[0] + 601u * p[1] + 306u * p[2]) >> 10); }

TESS_VECTORISE void GreyPlain(const uint8_t* bgr, uint8_t* grey, int width)
{
    for (int x = 0; x < width; ++x) {
        const unsigned v = 117u * bgr[3 * x] + 601u * bgr[3 * x + 1] + 306u * bgr[3 * x + 2];
        grey[x] = static_cast<uint8_t>(v >> 10);
    }
}

TESS_VECTORISE void BilevelPlain(const uint8_t* bgr, uint8_t* bits, int width, const Form& form)
{
    int x = 0;
    for (; x + 64 <= width; x += 64)
        BilevelBlock<64>(bgr + 3 * x, bits + (x >> 3), form);
    BilevelTail(bgr, bits, x, width, form);
}

#ifdef TESS_X86

// Pages are mostly long runs of one colour: 32 pixels that all repeat the first are decided
// once. True when the 96 bytes at p are one pixel 32 times (each byte equals the one 3 on).
inline bool UniformSse2(const uint8_t* p)
{
    auto same = [p](int at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 3)));
    };
    const __m128i eq = _mm_and_si128(_mm_and_si128(_mm_and_si128(same(0), same(16)), _mm_and_si128(same(32), same(48))),
                                     _mm_and_si128(same(64), same(77)));
    return _mm_movemask_epi8(eq) == 0xFFFF;
}

TESS_VECTORISE void BilevelSse2(const uint8_t* bgr, uint8_t* bits, int width, const Form& form)
{
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const uint8_t* p = bgr + 3 * x;
        if (UniformSse2(p)) {
            std::memset(bits + (x >> 3), form(p) ? 0xFF : 0, 4);
            continue;
        }
        BilevelBlock<32>(p, bits + (x >> 3), form);
    }
    BilevelTail(bgr, bits, x, width, form);
}

TESS_VECTORISE void GreySse2(const uint8_t* bgr, uint8_t* grey, int width)
{
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const uint8_t* p = bgr + 3 * x;
        if (UniformSse2(p)) {
            std::memset(grey + x, GreyOf(p), 32);
            continue;
        }
        // Through a block of its own, so that in place no store can meet a byte still to be read.
        uint8_t block[32];
        for (int k = 0; k < 32; ++k)
            block[k] = static_cast<uint8_t>((117u * p[3 * k] + 601u * p[3 * k + 1] + 306u * p[3 * k + 2]) >> 10);
        std::memcpy(grey + x, block, sizeof block);
    }
    for (; x < width; ++x)
        grey[x] = GreyOf(bgr + 3 * x);
}

// pshufb masks that gather one channel of 16 pixels (48 bytes) from the 16 bytes at 16 * chunk.
struct ChannelMasks {
    alignas(32) uint8_t m[3][3][32];  // [channel][chunk], repeated for both 128-bit lanes
    constexpr ChannelMasks() : m()
    {
        for (int ch = 0; ch < 3; ++ch)
            for (int chunk = 0; chunk < 3; ++chunk)
                for (int i = 0; i < 32; ++i) {
                    const int source = 3 * (i % 16) + ch;
                    m[ch][chunk][i] = source / 16 == chunk ? static_cast<uint8_t>(source % 16) : 0x80;
                }
    }
};
constexpr ChannelMasks kChannelMasks;

// Blue, green and red of 32 pixels, one byte each: pixels 0-15 in the low lane, 16-31 in the high.
struct Channels {
    __m256i b, g, r;
};

// The 16 bytes at p in the low lane and the 16 at p + 48 in the high one.
TESS_AVX2_INLINE __m256i LoadPair(const uint8_t* p)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 1);
}

TESS_AVX2_INLINE __m256i Gather(const __m256i c[3], int ch)
{
    const __m256i* m = reinterpret_cast<const __m256i*>(kChannelMasks.m[ch]);
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(c[0], _mm256_load_si256(m)), _mm256_shuffle_epi8(c[1], _mm256_load_si256(m + 1))),
        _mm256_shuffle_epi8(c[2], _mm256_load_si256(m + 2)));
}

TESS_AVX2_INLINE Channels Split(const uint8_t* p)
{
    const __m256i c[3] = {LoadPair(p), LoadPair(p + 16), LoadPair(p + 32)};
    return {Gather(c, 0), Gather(c, 1), Gather(c, 2)};
}

// weightBG holds (blue weight, green weight) and weightR (red weight, 0) as 16-bit pairs; the
// four results hold pixels 0-3, 4-7, 8-11 and 12-15 of each lane, as 32-bit sums.
struct Sums {
    __m256i s[4];
};

TESS_AVX2_INLINE Sums Weigh(const Channels& c, __m256i weightBG, __m256i weightR)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i b[2] = {_mm256_unpacklo_epi8(c.b, zero), _mm256_unpackhi_epi8(c.b, zero)};
    const __m256i g[2] = {_mm256_unpacklo_epi8(c.g, zero), _mm256_unpackhi_epi8(c.g, zero)};
    const __m256i r[2] = {_mm256_unpacklo_epi8(c.r, zero), _mm256_unpackhi_epi8(c.r, zero)};
    Sums out;
    for (int half = 0; half < 2; ++half) {
        out.s[2 * half] = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(b[half], g[half]), weightBG),
                                           _mm256_madd_epi16(_mm256_unpacklo_epi16(r[half], zero), weightR));
        out.s[2 * half + 1] = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(b[half], g[half]), weightBG),
                                               _mm256_madd_epi16(_mm256_unpackhi_epi16(r[half], zero), weightR));
    }
    return out;
}

// The 32-bit weights of a pair: low half for the first 16-bit value, high half for the second.
inline int WeightPair(int first, int second)
{
    return static_cast<int>((static_cast<uint32_t>(second) << 16) | (static_cast<uint32_t>(first) & 0xFFFFu));
}

TESS_AVX2_INLINE __m256i SameAsThreeOn(const uint8_t* p)
{
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3)));
}

TESS_AVX2_INLINE bool UniformAvx2(const uint8_t* p)
{
    return _mm256_movemask_epi8(_mm256_and_si256(_mm256_and_si256(SameAsThreeOn(p), SameAsThreeOn(p + 32)),
                                                 SameAsThreeOn(p + 61))) == -1;
}

TESS_AVX2 void GreyAvx2(const uint8_t* bgr, uint8_t* grey, int width)
{
    const __m256i weightBG = _mm256_set1_epi32(WeightPair(117, 601));
    const __m256i weightR = _mm256_set1_epi32(WeightPair(306, 0));
    int x = 0;
    // Each block is read whole before its 32 bytes are stored, which in place lie at or before it.
    for (; x + 32 <= width; x += 32) {
        const uint8_t* p = bgr + 3 * x;
        if (UniformAvx2(p)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(grey + x), _mm256_set1_epi8(static_cast<char>(GreyOf(p))));
            continue;
        }
        const Sums v = Weigh(Split(p), weightBG, weightR);
        const __m256i lo = _mm256_packs_epi32(_mm256_srli_epi32(v.s[0], 10), _mm256_srli_epi32(v.s[1], 10));
        const __m256i hi = _mm256_packs_epi32(_mm256_srli_epi32(v.s[2], 10), _mm256_srli_epi32(v.s[3], 10));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(grey + x), _mm256_packus_epi16(lo, hi));
    }
    for (; x < width; ++x)
        grey[x] = GreyOf(bgr + 3 * x);
}

// Puts each group of 8 pixels last to first, so that the byte mask's bit 7 is the first.
alignas(32) constexpr uint8_t kReverseEights[32] = {7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                                    7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8};

// The bits of the 32 pixels at p as they go into the row: byte 0 (lowest) holds pixels 0-7.
TESS_AVX2_INLINE uint32_t DecideBlock(const uint8_t* p, __m256i weightBG, __m256i weightR, __m256i k0)
{
    const Sums v = Weigh(Split(p), weightBG, weightR);
    const __m256i lo = _mm256_packs_epi32(_mm256_cmpgt_epi32(v.s[0], k0), _mm256_cmpgt_epi32(v.s[1], k0));
    const __m256i hi = _mm256_packs_epi32(_mm256_cmpgt_epi32(v.s[2], k0), _mm256_cmpgt_epi32(v.s[3], k0));
    const __m256i reverse = _mm256_load_si256(reinterpret_cast<const __m256i*>(kReverseEights));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_shuffle_epi8(_mm256_packs_epi16(lo, hi), reverse)));
}

TESS_AVX2 void BilevelAvx2(const uint8_t* bgr, uint8_t* bits, int width, const Form& form)
{
    const __m256i weightBG = _mm256_set1_epi32(WeightPair(form.kb, form.kg));
    const __m256i weightR = _mm256_set1_epi32(WeightPair(form.kr, 0));
    const __m256i k0 = _mm256_set1_epi32(form.k0);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const uint8_t* p = bgr + 3 * x;
        const uint32_t word = UniformAvx2(p) ? (form(p) ? 0xFFFFFFFFu : 0) : DecideBlock(p, weightBG, weightR, k0);
        std::memcpy(bits + (x >> 3), &word, sizeof word);
    }
    if (x == width)
        return;
    if (width < 32) {
        BilevelTail(bgr, bits, x, width, form);
        return;
    }
    // The last 32 pixels of the row, decided again from where they overlap the blocks before;
    // as one stream, first pixel highest, the rest of the row is its low bits.
    const int rest = width - x;
    const uint32_t stream = __builtin_bswap32(DecideBlock(bgr + 3 * (width - 32), weightBG, weightR, k0)) << (32 - rest);
    for (int i = 0; 8 * i < rest; ++i)
        bits[(x >> 3) + i] = static_cast<uint8_t>(stream >> (24 - 8 * i));
}

#endif  // TESS_X86

using GreyFunction = void (*)(const uint8_t*, uint8_t*, int);
using BilevelFunction = void (*)(const uint8_t*, uint8_t*, int, const Form&);

GreyFunction GreyBuild(RowKernel kernel)
{
    switch (kernel) {
    case RowKernel::Plain:
        return GreyPlain;
#ifdef TESS_X86
    case RowKernel::Sse2:
        return GreySse2;
    case RowKernel::Avx2:
        return ProcessorRuns(RowKernel::Avx2) ? GreyAvx2 : nullptr;
#endif
    default:
        return nullptr;
    }
}

BilevelFunction BilevelBuild(RowKernel kernel)
{
    switch (kernel) {
    case RowKernel::Plain:
        return BilevelPlain;
#ifdef TESS_X86
    case RowKernel::Sse2:
        return BilevelSse2;
    case RowKernel::Avx2:
        return ProcessorRuns(RowKernel::Avx2) ? BilevelAvx2 : nullptr;
#endif
    default:
        return nullptr;
    }
}

template <typename F>
F Best(F (*of)(RowKernel))
{
    for (RowKernel k : {RowKernel::Avx2, RowKernel::Sse2})
        if (F f = of(k))
            return f;
    return of(RowKernel::Plain);
}

// The vector builds multiply 16-bit halves; wider weights take the plain loop.
bool VectorWeights(const Form& form)
{
    auto fits = [](int k) { return k >= -32767 && k <= 32767; };
    return fits(form.kr) && fits(form.kg) && fits(form.kb);
}

}  // namespace

void GreyRow(const uint8_t* bgr, uint8_t* grey, int width)
{
    static const GreyFunction convert = Best(GreyBuild);
    convert(bgr, grey, width);
}

void BilevelRow(const uint8_t* bgr, uint8_t* bits, int width, int kr, int kg, int kb, int k0)
{
    static const BilevelFunction decide = Best(BilevelBuild);
    const Form form{kr, kg, kb, k0};
    (VectorWeights(form) ? decide : BilevelPlain)(bgr, bits, width, form);
}

bool ProcessorRuns(RowKernel kernel)
{
    switch (kernel) {
    case RowKernel::Plain:
        return true;
#if defined(__x86_64__)
    case RowKernel::Sse2:
        return true;  // part of x86-64 itself
    case RowKernel::Avx2: {
        static const bool avx2 = [] {
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") != 0;
        }();
        return avx2;
    }
#endif
    default:
        return false;
    }
}

bool RowKernelAvailable(RowKernel kernel) { return GreyBuild(kernel) && BilevelBuild(kernel); }

bool GreyRowWith(RowKernel kernel, const uint8_t* bgr, uint8_t* grey, int width)
{
    const GreyFunction convert = GreyBuild(kernel);
    if (!convert)
        return false;
    convert(bgr, grey, width);
    return true;
}

bool BilevelRowWith(RowKernel kernel, const uint8_t* bgr, uint8_t* bits, int width, int kr, int kg, int kb, int k0)
{
    const BilevelFunction decide = BilevelBuild(kernel);
    if (!decide)
        return false;
    const Form form{kr, kg, kb, k0};
    (VectorWeights(form) ? decide : BilevelPlain)(bgr, bits, width, form);
    return true;
}

}  // namespace imaging
