// The page-image builder on rasteriser bitmaps of any small size, mode and
// content: a BGR page becomes a BMP image of the size its header says.
#include "engine/pdf/page_image.h"
#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <cstring>
#include <splash/SplashBitmap.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int width = in.Pick(1, 64);
    const int height = in.Pick(1, 64);
    const SplashColorMode modes[] = {splashModeMono1, splashModeMono8, splashModeRGB8, splashModeBGR8,
                                     splashModeXBGR8};
    const SplashColorMode mode = modes[in.Pick(0, 4)];
    const int rowPad = 1 << in.Pick(0, 3);
    const bool alpha = in.Byte() & 1;
    SplashBitmap bitmap(width, height, rowPad, mode, alpha, true);
    unsigned char* rows = bitmap.getDataPtr();
    const size_t bytes = static_cast<size_t>(bitmap.getRowSize()) * height;
    for (size_t i = 0; i < bytes && in.RestSize() > 0; ++i)
        rows[i] = in.Byte();

    CPageImage image;
    if (!image.Build(bitmap))
        return 0;
    if (mode != splashModeBGR8 || image.Size() != CPageImage::ImageSize(width, height))
        std::abort();
    int32_t w = 0, h = 0;
    std::memcpy(&w, image.Data() + 18, 4);
    std::memcpy(&h, image.Data() + 22, 4);
    if (w != width || h != height)
        std::abort();
    return 0;
}
