#include "imaging/jpeg_fdct.h"

#include "imaging/pixel_rows.h"
#include "imaging/simd_target.h"

#include <cstring>

namespace imaging {

namespace {

// The transform's fixed-point rotations, 13 fractional bits, and the 2 bits of headroom the
// first pass keeps for the second.
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr int32_t k0_298631336 = 2446;
constexpr int32_t k0_390180644 = 3196;
constexpr int32_t k0_541196100 = 4433;
constexpr int32_t k0_765366865 = 6270;
constexpr int32_t k0_899976223 = 7373;
constexpr int32_t k1_175875602 = 9633;
constexpr int32_t k1_501321110 = 12299;
constexpr int32_t k1_847759065 = 15137;
constexpr int32_t k1_961570560 = 16069;
constexpr int32_t k2_053119869 = 16819;
constexpr int32_t k2_562915447 = 20995;
constexpr int32_t k3_072711026 = 25172;

inline int32_t Descale(int32_t x, int n) { return (x + (1 << (n - 1))) >> n; }

// One 8-point pass over d[0], d[step], ... d[7 step], in place. Every sum fits 32 bits: the
// samples are centred on 0, and the first pass leaves its outputs within 13 bits.
template <int kPass>
inline void Butterfly(int32_t* d, int step)
{
    constexpr int odd = kPass == 1 ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    int32_t tmp0 = d[0] + d[7 * step], tmp7 = d[0] - d[7 * step];
    int32_t tmp1 = d[step] + d[6 * step], tmp6 = d[step] - d[6 * step];
    int32_t tmp2 = d[2 * step] + d[5 * step], tmp5 = d[2 * step] - d[5 * step];
    int32_t tmp3 = d[3 * step] + d[4 * step], tmp4 = d[3 * step] - d[4 * step];

    const int32_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const int32_t tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    if (kPass == 1) {
        d[0] = (tmp10 + tmp11) * (1 << kPass1Bits);
        d[4 * step] = (tmp10 - tmp11) * (1 << kPass1Bits);
    } else {
        d[0] = Descale(tmp10 + tmp11, kPass1Bits);
        d[4 * step] = Descale(tmp10 - tmp11, kPass1Bits);
    }
    int32_t z1 = (tmp12 + tmp13) * k0_541196100;
    d[2 * step] = Descale(z1 + tmp13 * k0_765366865, odd);
    d[6 * step] = Descale(z1 - tmp12 * k1_847759065, odd);

    z1 = tmp4 + tmp7;
    int32_t z2 = tmp5 + tmp6, z3 = tmp4 + tmp6, z4 = tmp5 + tmp7;
    const int32_t z5 = (z3 + z4) * k1_175875602;
    tmp4 *= k0_298631336;
    tmp5 *= k2_053119869;
    tmp6 *= k3_072711026;
    tmp7 *= k1_501321110;
    z1 *= -k0_899976223;
    z2 *= -k2_562915447;
    z3 = z3 * -k1_961570560 + z5;
    z4 = z4 * -k0_390180644 + z5;
    d[7 * step] = Descale(tmp4 + z1 + z3, odd);
    d[5 * step] = Descale(tmp5 + z2 + z4, odd);
    d[3 * step] = Descale(tmp6 + z2 + z3, odd);
    d[step] = Descale(tmp7 + z1 + z4, odd);
}

inline int16_t QuantiseOne(int32_t c, const JpegQuantiser& q, int i)
{
    const uint32_t magnitude = static_cast<uint32_t>(c < 0 ? -c : c);
    const uint32_t level = ((magnitude + q.correction[i]) * q.reciprocal[i]) >> (16 + q.shift[i]);
    return static_cast<int16_t>(c < 0 ? -static_cast<int32_t>(level) : static_cast<int32_t>(level));
}

void TransformPlain(const uint8_t* const rows[8], size_t at, const JpegQuantiser& q, int16_t* out)
{
    int32_t d[64];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            d[8 * r + c] = rows[r][at + c] - 128;
    for (int r = 0; r < 8; ++r)
        Butterfly<1>(d + 8 * r, 1);
    for (int c = 0; c < 8; ++c)
        Butterfly<2>(d + c, 8);
    for (int i = 0; i < 64; ++i)
        out[i] = QuantiseOne(d[i], q, i);
}

using TransformFunction = void (*)(const uint8_t* const rows[8], size_t at, const JpegQuantiser& q,
                                   int16_t* out);

#ifdef TESS_X86

// v times c, v within 16 bits in each 32-bit lane: the lane's high half meets a 0 in the
// constant. The largest value multiplied sums eight first-pass outputs, which lie within
// [-4096, 4080]: at most 32704.
TESS_AVX2_INLINE __m256i Mul(__m256i v, int32_t c)
{
    return _mm256_madd_epi16(v, _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(c))));
}

template <int n>
TESS_AVX2_INLINE __m256i DescaleLanes(__m256i x)
{
    return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1 << (n - 1))), n);
}

// The plain Butterfly on eight rows (or columns) at once: lane i of d[k] is value k of the i-th.
template <int kPass>
TESS_AVX2_INLINE void ButterflyLanes(__m256i d[8])
{
    constexpr int odd = kPass == 1 ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    const __m256i tmp0 = _mm256_add_epi32(d[0], d[7]), tmp7 = _mm256_sub_epi32(d[0], d[7]);
    const __m256i tmp1 = _mm256_add_epi32(d[1], d[6]), tmp6 = _mm256_sub_epi32(d[1], d[6]);
    const __m256i tmp2 = _mm256_add_epi32(d[2], d[5]), tmp5 = _mm256_sub_epi32(d[2], d[5]);
    const __m256i tmp3 = _mm256_add_epi32(d[3], d[4]), tmp4 = _mm256_sub_epi32(d[3], d[4]);

    const __m256i tmp10 = _mm256_add_epi32(tmp0, tmp3), tmp13 = _mm256_sub_epi32(tmp0, tmp3);
    const __m256i tmp11 = _mm256_add_epi32(tmp1, tmp2), tmp12 = _mm256_sub_epi32(tmp1, tmp2);
    if (kPass == 1) {
        d[0] = _mm256_slli_epi32(_mm256_add_epi32(tmp10, tmp11), kPass1Bits);
        d[4] = _mm256_slli_epi32(_mm256_sub_epi32(tmp10, tmp11), kPass1Bits);
    } else {
        d[0] = DescaleLanes<kPass1Bits>(_mm256_add_epi32(tmp10, tmp11));
        d[4] = DescaleLanes<kPass1Bits>(_mm256_sub_epi32(tmp10, tmp11));
    }
    __m256i z1 = Mul(_mm256_add_epi32(tmp12, tmp13), k0_541196100);
    d[2] = DescaleLanes<odd>(_mm256_add_epi32(z1, Mul(tmp13, k0_765366865)));
    d[6] = DescaleLanes<odd>(_mm256_add_epi32(z1, Mul(tmp12, -k1_847759065)));

    z1 = Mul(_mm256_add_epi32(tmp4, tmp7), -k0_899976223);
    const __m256i z2 = Mul(_mm256_add_epi32(tmp5, tmp6), -k2_562915447);
    const __m256i s3 = _mm256_add_epi32(tmp4, tmp6), s4 = _mm256_add_epi32(tmp5, tmp7);
    const __m256i z5 = Mul(_mm256_add_epi32(s3, s4), k1_175875602);
    const __m256i z3 = _mm256_add_epi32(Mul(s3, -k1_961570560), z5);
    const __m256i z4 = _mm256_add_epi32(Mul(s4, -k0_390180644), z5);
    d[7] = DescaleLanes<odd>(_mm256_add_epi32(_mm256_add_epi32(Mul(tmp4, k0_298631336), z1), z3));
    d[5] = DescaleLanes<odd>(_mm256_add_epi32(_mm256_add_epi32(Mul(tmp5, k2_053119869), z2), z4));
    d[3] = DescaleLanes<odd>(_mm256_add_epi32(_mm256_add_epi32(Mul(tmp6, k3_072711026), z2), z3));
    d[1] = DescaleLanes<odd>(_mm256_add_epi32(_mm256_add_epi32(Mul(tmp7, k1_501321110), z1), z4));
}

// Rows into columns, 32-bit lanes.
TESS_AVX2_INLINE void Transpose(__m256i d[8])
{
    const __m256i t0 = _mm256_unpacklo_epi32(d[0], d[1]), t1 = _mm256_unpackhi_epi32(d[0], d[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(d[2], d[3]), t3 = _mm256_unpackhi_epi32(d[2], d[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(d[4], d[5]), t5 = _mm256_unpackhi_epi32(d[4], d[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(d[6], d[7]), t7 = _mm256_unpackhi_epi32(d[6], d[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    d[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    d[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    d[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    d[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    d[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    d[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    d[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    d[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

TESS_AVX2_INLINE __m256i Load16(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

TESS_AVX2 void TransformAvx2(const uint8_t* const rows[8], size_t at, const JpegQuantiser& q, int16_t* out)
{
    const __m256i centre = _mm256_set1_epi32(128);
    __m256i d[8];
    for (int r = 0; r < 8; ++r) {
        const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[r] + at));
        d[r] = _mm256_sub_epi32(_mm256_cvtepu8_epi32(samples), centre);
    }
    Transpose(d);
    ButterflyLanes<1>(d);
    Transpose(d);
    ButterflyLanes<2>(d);
    // d[v] is row v of the coefficients. The quantiser's sums stay within 16 bits unsigned and
    // the shift is at least 2, so it runs as two high-half multiplies, 16 coefficients at a time.
    for (int v = 0; v < 8; v += 2) {
        const __m256i c = _mm256_permute4x64_epi64(_mm256_packs_epi32(d[v], d[v + 1]), 0xD8);
        __m256i level = _mm256_add_epi16(_mm256_abs_epi16(c), Load16(q.correction + 8 * v));
        level = _mm256_mulhi_epu16(level, Load16(q.reciprocal + 8 * v));
        level = _mm256_mulhi_epu16(level, Load16(q.scale + 8 * v));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * v), _mm256_sign_epi16(level, c));
    }
}

#endif  // TESS_X86

TransformFunction Build(FdctKernel kernel)
{
    switch (kernel) {
    case FdctKernel::Plain:
        return TransformPlain;
#ifdef TESS_X86
    case FdctKernel::Avx2:
        return ProcessorRuns(RowKernel::Avx2) ? TransformAvx2 : nullptr;
#endif
    default:
        return nullptr;
    }
}

// Whether the block's 64 samples are one value, and which.
inline bool Flat(const uint8_t* const rows[8], size_t at, uint8_t& value)
{
    uint64_t first;
    std::memcpy(&first, rows[0] + at, sizeof first);
    if (first != (first & 0xff) * 0x0101010101010101ull)
        return false;
    for (int r = 1; r < 8; ++r) {
        uint64_t row;
        std::memcpy(&row, rows[r] + at, sizeof row);
        if (row != first)
            return false;
    }
    value = static_cast<uint8_t>(first);
    return true;
}

// A block of zeros but its DC, in plain stores: a call to memset costs more than the 128 bytes.
inline void FlatBlock(int16_t* coefficients, int16_t dc)
{
#ifdef TESS_X86
    // Written out: as a loop the compiler makes it the memset again.
    const __m128i zero = _mm_setzero_si128();
    auto* to = reinterpret_cast<__m128i*>(coefficients);
    _mm_storeu_si128(to, zero);
    _mm_storeu_si128(to + 1, zero);
    _mm_storeu_si128(to + 2, zero);
    _mm_storeu_si128(to + 3, zero);
    _mm_storeu_si128(to + 4, zero);
    _mm_storeu_si128(to + 5, zero);
    _mm_storeu_si128(to + 6, zero);
    _mm_storeu_si128(to + 7, zero);
#else
    std::memset(coefficients, 0, 64 * sizeof *coefficients);
#endif
    coefficients[0] = dc;
}

}  // namespace

void JpegQuantiser::Set(const uint16_t steps[64])
{
    for (int i = 0; i < 64; ++i) {
        // The transform leaves its coefficients 8 times too large; the divisor takes that out.
        const uint32_t divisor = static_cast<uint32_t>(steps[i]) << 3;
        // A reciprocal with 16 significant bits, rounded to the nearer side, and a correction
        // that makes the truncated product round halves up as a division would.
        int r = 16 + (31 - __builtin_clz(divisor));
        uint32_t fq = (1u << r) / divisor;
        const uint32_t fr = (1u << r) % divisor;
        uint32_t c = divisor / 2;
        if (fr == 0) {  // a power of two: the reciprocal would need 17 bits
            fq >>= 1;
            --r;
        } else if (fr <= divisor / 2) {
            ++c;
        } else {
            ++fq;
        }
        reciprocal[i] = static_cast<uint16_t>(fq);
        correction[i] = static_cast<uint16_t>(c);
        scale[i] = static_cast<uint16_t>(1u << (32 - r));
        shift[i] = static_cast<uint16_t>(r - 16);
    }
    // A flat block's transform is 64 (v - 128) at DC and exactly 0 elsewhere.
    for (int v = 0; v < 256; ++v)
        flatDc[v] = QuantiseOne(64 * (v - 128), *this, 0);
}

void QuantiseBlocks(const uint8_t* const rows[8], size_t blocks, const JpegQuantiser& quantiser,
                    int16_t* coefficients)
{
    static const TransformFunction transform = [] {
        const TransformFunction avx2 = Build(FdctKernel::Avx2);
        return avx2 ? avx2 : Build(FdctKernel::Plain);
    }();
    for (size_t b = 0; b < blocks; ++b, coefficients += 64) {
        uint8_t value;
        if (Flat(rows, 8 * b, value)) {
            FlatBlock(coefficients, quantiser.flatDc[value]);
        } else {
            transform(rows, 8 * b, quantiser, coefficients);
        }
    }
}

bool FdctKernelAvailable(FdctKernel kernel) { return Build(kernel) != nullptr; }

bool TransformBlockWith(FdctKernel kernel, const uint8_t* const rows[8], const JpegQuantiser& quantiser,
                        int16_t coefficients[64])
{
    const TransformFunction transform = Build(kernel);
    if (!transform)
        return false;
    transform(rows, 0, quantiser, coefficients);
    return true;
}

}  // namespace imaging
