// A picture made from any bitmap header and rows: made whole or refused.
#include "fuzz/fuzz_input.h"
#include "imaging/ximage.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(imaging::BitmapInfoHeader))
        return 0;
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    CxImage image;
    if (image.CreateFromDib(reinterpret_cast<const imaging::BitmapInfoHeader*>(block.data()),
                            static_cast<int64_t>(block.size()))) {
        image.GetPixelIndexOrColour(0, 0);
        image.GetPixelIndexOrColour(image.GetWidth() - 1, image.GetHeight() - 1);
    }
    return 0;
}
