// Row conversions from blue-green-red pixels, built for the machine's vector unit where it has
// one, picked at run time. Integer formulas only, so every build gives the same bytes.
#pragma once

#include <cstdint>

namespace imaging {

// grey[x] = (306 red + 601 green + 117 blue) >> 10. grey may be bgr itself (converted in place).
void GreyRow(const uint8_t* bgr, uint8_t* grey, int width);

// One bit a pixel, first pixel in the high bit: 1 where kr red + kg green + kb blue > k0.
// mask holds width bytes of scratch; the bits after the last pixel of the last byte are 0.
void BilevelRow(const uint8_t* bgr, uint8_t* bits, int width, int kr, int kg, int kb, int k0, uint8_t* mask);

}  // namespace imaging
