// Sun raster, standard (uncompressed) type: 1, 8 or 24 bits with rows padded
// to 16 bits. 1 and 8-bit pictures carry their palette as an RGB colour map
// (4-bit pictures are widened to 8 bits); 24-bit pixels are stored blue, green, red.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <cstring>
#include <limits>
#include <vector>

namespace imaging {

bool EncodeRas(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const int bpp = picture.GetBpp();
    const int depth = bpp == 4 ? 8 : bpp;
    int64_t rowBytes = PackedRowBytes(width, depth);
    rowBytes += rowBytes & 1;
    const int64_t imageBytes = rowBytes * height;
    if (imageBytes > std::numeric_limits<uint32_t>::max()) {
        error = "picture too large for a Sun raster file";
        return false;
    }
    const int mapEntries = depth <= 8 ? 1 << depth : 0;

    FileSink out(file);
    out.Be32(0x59A66A95u);
    out.Be32(static_cast<uint32_t>(width));
    out.Be32(static_cast<uint32_t>(height));
    out.Be32(static_cast<uint32_t>(depth));
    out.Be32(static_cast<uint32_t>(imageBytes));
    out.Be32(1);  // standard type
    out.Be32(mapEntries > 0 ? 1u : 0u);  // equal-length RGB map
    out.Be32(static_cast<uint32_t>(mapEntries * 3));
    for (int channel = 0; channel < 3 && mapEntries > 0; ++channel)
        for (int i = 0; i < mapEntries; ++i) {
            const RGBQuad q = PaletteColour(picture, static_cast<unsigned>(i));
            out.U8(channel == 0 ? q.rgbRed : channel == 1 ? q.rgbGreen : q.rgbBlue);
        }

    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int y = 0; y < height && out.Ok(); ++y) {
        if (bpp == 4)
            UnpackIndices(TopRow(picture, y), 4, width, row.data());
        else
            std::memcpy(row.data(), TopRow(picture, y), static_cast<size_t>(PackedRowBytes(width, bpp)));
        out.Bytes(row.data(), row.size());
    }
    return out.Finish(error);
}

}  // namespace imaging
