// The forward transform and quantisation of 8x8 blocks of 8-bit samples, coefficient for
// coefficient as libjpeg's integer ("islow") transform and its reciprocal quantiser make them, so
// that the kit can hand libjpeg finished coefficients. Most blocks of a page are paper of one
// sample throughout; those take their coefficients in closed form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// One quantisation table as the quantiser divides by it: a coefficient c becomes
// sign(c) * (((|c| + correction) * reciprocal) >> (16 + shift)).
struct JpegQuantiser {
    uint16_t reciprocal[64];
    uint16_t correction[64];
    uint16_t scale[64];  // 1 << (16 - shift): the shift as a high-half multiply
    uint16_t shift[64];
    // The DC of a block whose 64 samples are all v; its other coefficients are 0.
    int16_t flatDc[256];

    // steps: the table's 64 quantisation steps in natural order, each below 8192 (as every
    // quality's table is).
    void Set(const uint16_t steps[64]);
};

// Coefficients, in natural order, of blocks blocks side by side: row r of block b is the 8
// samples at rows[r] + 8 b.
void QuantiseBlocks(const uint8_t* const rows[8], size_t blocks, const JpegQuantiser& quantiser,
                    int16_t* coefficients);

// The builds of the transform, for tests and benchmarks that hold each to the same coefficients.
// Plain is portable C++; Avx2 exists on x86-64 when the processor runs it.
enum class FdctKernel { Plain, Avx2 };
bool FdctKernelAvailable(FdctKernel kernel);
// One block always through the transform of the given build (a flat block too); false (nothing
// written) when the build is not available.
bool TransformBlockWith(FdctKernel kernel, const uint8_t* const rows[8], const JpegQuantiser& quantiser,
                        int16_t coefficients[64]);

}  // namespace imaging
