#include "imaging/pixel_rows.h"

#include <cstring>

// Plain loops that the compiler turns into vector code; on x86-64 a second build for AVX2 is
// picked on first use when the processor has it. Chosen by a pointer rather than an ifunc,
// whose resolver runs before the sanitizers' run-time is ready.
#if defined(__GNUC__) && !defined(__clang__)
#define TESS_VECTORISE __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define TESS_VECTORISE
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define TESS_AVX2 1
#endif

namespace imaging {

namespace {

inline __attribute__((always_inline)) void GreyLoop(const uint8_t* bgr, uint8_t* grey, int width)
{
    for (int x = 0; x < width; ++x) {
        const unsigned v = 117u * bgr[3 * x] + 601u * bgr[3 * x + 1] + 306u * bgr[3 * x + 2];
        grey[x] = static_cast<uint8_t>(v >> 10);
    }
}

inline __attribute__((always_inline)) void MaskLoop(const uint8_t* bgr, uint8_t* mask, int width, int kr,
                                                    int kg, int kb, int k0)
{
    for (int x = 0; x < width; ++x)
        mask[x] = (kb * bgr[3 * x] + kg * bgr[3 * x + 1] + kr * bgr[3 * x + 2] > k0) ? 1 : 0;
}

using GreyFunction = void (*)(const uint8_t*, uint8_t*, int);
using MaskFunction = void (*)(const uint8_t*, uint8_t*, int, int, int, int, int);

TESS_VECTORISE void GreyPlain(const uint8_t* bgr, uint8_t* grey, int width) { GreyLoop(bgr, grey, width); }
TESS_VECTORISE void MaskPlain(const uint8_t* bgr, uint8_t* mask, int width, int kr, int kg, int kb, int k0)
{
    MaskLoop(bgr, mask, width, kr, kg, kb, k0);
}

#ifdef TESS_AVX2
__attribute__((target("avx2"))) TESS_VECTORISE void GreyAvx2(const uint8_t* bgr, uint8_t* grey, int width)
{
    GreyLoop(bgr, grey, width);
}
__attribute__((target("avx2"))) TESS_VECTORISE void MaskAvx2(const uint8_t* bgr, uint8_t* mask, int width,
                                                             int kr, int kg, int kb, int k0)
{
    MaskLoop(bgr, mask, width, kr, kg, kb, k0);
}

bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

GreyFunction PickGrey()
{
#ifdef TESS_AVX2
    if (HasAvx2())
        return GreyAvx2;
#endif
    return GreyPlain;
}

MaskFunction PickMask()
{
#ifdef TESS_AVX2
    if (HasAvx2())
        return MaskAvx2;
#endif
    return MaskPlain;
}

}  // namespace

void GreyRow(const uint8_t* bgr, uint8_t* grey, int width)
{
    static const GreyFunction convert = PickGrey();
    convert(bgr, grey, width);
}

void BilevelRow(const uint8_t* bgr, uint8_t* bits, int width, int kr, int kg, int kb, int k0, uint8_t* mask)
{
    static const MaskFunction decide = PickMask();
    decide(bgr, mask, width, kr, kg, kb, k0);
    int x = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; x + 8 <= width; x += 8) {
        // Eight bytes of 0 or 1 (first pixel lowest) gathered into one byte, first pixel highest.
        uint64_t v;
        std::memcpy(&v, mask + x, sizeof v);
        bits[x >> 3] = static_cast<uint8_t>((v * 0x8040201008040201ull) >> 56);
    }
#endif
    for (; x < width; x += 8) {
        unsigned byte = 0;
        for (int k = 0; k < 8 && x + k < width; ++k)
            byte |= static_cast<unsigned>(mask[x + k]) << (7 - k);
        bits[x >> 3] = static_cast<uint8_t>(byte);
    }
}

}  // namespace imaging
