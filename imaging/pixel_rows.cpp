#include "imaging/pixel_rows.h"

#include <cstring>

// Plain loops that the compiler turns into vector code; on x86-64 a second build for AVX2 is
// picked at run time when the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESS_VECTOR_ROW __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize", "vect-cost-model=dynamic")))
#elif defined(__x86_64__) && defined(__clang__)
#define TESS_VECTOR_ROW __attribute__((target_clones("avx2", "default")))
#else
#define TESS_VECTOR_ROW
#endif

namespace imaging {

TESS_VECTOR_ROW
void GreyRow(const uint8_t* bgr, uint8_t* grey, int width)
{
    for (int x = 0; x < width; ++x) {
        const unsigned v = 117u * bgr[3 * x] + 601u * bgr[3 * x + 1] + 306u * bgr[3 * x + 2];
        grey[x] = static_cast<uint8_t>(v >> 10);
    }
}

namespace {

TESS_VECTOR_ROW
void MaskRow(const uint8_t* bgr, uint8_t* mask, int width, int kr, int kg, int kb, int k0)
{
    for (int x = 0; x < width; ++x)
        mask[x] = (kb * bgr[3 * x] + kg * bgr[3 * x + 1] + kr * bgr[3 * x + 2] > k0) ? 1 : 0;
}

}  // namespace

void BilevelRow(const uint8_t* bgr, uint8_t* bits, int width, int kr, int kg, int kb, int k0, uint8_t* mask)
{
    MaskRow(bgr, mask, width, kr, kg, kb, k0);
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
