// TGA, uncompressed, rows bottom-up as the picture stores them: an 8-bit
// identity grey picture as grey (type 3), other palette pictures as 8-bit
// colour-mapped (type 1, 24-bit map), 24-bit pictures as true colour (type 2).
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <vector>

namespace imaging {

bool EncodeTga(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const int bpp = picture.GetBpp();
    const bool grey = bpp == 8 && picture.IsGrayScale();
    const bool mapped = bpp <= 8 && !grey;
    const int mapLength = mapped ? 1 << bpp : 0;

    FileSink out(file);
    out.U8(0);                       // no image id
    out.U8(mapped ? 1u : 0u);        // colour map type
    out.U8(mapped ? 1u : grey ? 3u : 2u);
    out.Le16(0);                     // first map entry
    out.Le16(static_cast<unsigned>(mapLength));
    out.U8(mapped ? 24u : 0u);
    out.Le16(0);                     // x origin
    out.Le16(0);                     // y origin
    out.Le16(static_cast<unsigned>(width));
    out.Le16(static_cast<unsigned>(height));
    out.U8(bpp == 24 ? 24u : 8u);
    out.U8(0);                       // bottom-left origin, no alpha
    WritePaletteTriples(out, picture, mapLength, true);
    const size_t rowBytes = static_cast<size_t>(width) * (bpp == 24 ? 3 : 1);
    std::vector<uint8_t> indices(bpp < 8 ? static_cast<size_t>(width) : 0);
    for (int y = 0; y < height && out.Ok(); ++y) {
        if (bpp < 8) {
            UnpackIndices(picture.GetRow(y), bpp, width, indices.data());
            out.Bytes(indices.data(), rowBytes);
        } else {
            out.Bytes(picture.GetRow(y), rowBytes);
        }
    }
    return out.Finish(error);
}

}  // namespace imaging
