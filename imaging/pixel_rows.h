// Row conversions from blue-green-red pixels, built for the machine's vector unit where it has
// one, picked at run time. Integer formulas only, so every build gives the same bytes.
#pragma once

#include <cstdint>

namespace imaging {

// grey[x] = (306 red + 601 green + 117 blue) >> 10. grey may be bgr itself (converted in place).
void GreyRow(const uint8_t* bgr, uint8_t* grey, int width);

// One bit a pixel, first pixel in the high bit: 1 where kr red + kg green + kb blue > k0.
// The bits after the last pixel of the last byte are 0; no byte after it is written.
void BilevelRow(const uint8_t* bgr, uint8_t* bits, int width, int kr, int kg, int kb, int k0);

// The builds of the conversions above, for tests and benchmarks that hold each to the same
// bytes. Plain is portable C++; the others exist on x86-64 when the processor runs them.
enum class RowKernel { Plain, Sse2, Avx2 };
// Whether this processor runs code built for kernel (the other pixel passes of the kit pick
// their builds by it too).
bool ProcessorRuns(RowKernel kernel);
bool RowKernelAvailable(RowKernel kernel);
// As above with the given build; false (nothing written) when it is not available.
bool GreyRowWith(RowKernel kernel, const uint8_t* bgr, uint8_t* grey, int width);
bool BilevelRowWith(RowKernel kernel, const uint8_t* bgr, uint8_t* bits, int width, int kr, int kg, int kb,
                    int k0);

}  // namespace imaging
