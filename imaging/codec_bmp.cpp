// BMP: BITMAPFILEHEADER + BITMAPINFOHEADER, the palette and the rows as the
// picture stores them (bottom-up, padded to 4 bytes), so the rows go out in one write.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <limits>

namespace imaging {

bool EncodeBmp(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int bpp = picture.GetBpp();
    const int colours = bpp <= 8 ? 1 << bpp : 0;
    const int64_t stride = DibStride(picture.GetWidth(), bpp);
    const int64_t imageBytes = stride * picture.GetHeight();
    // Where the rows start: 14 + 40 + 4 * 256 = 1078 at 8 bits, 54 at 24 bits, which has no
    // palette.
    const int64_t offset = 14 + 40 + 4 * static_cast<int64_t>(colours);
    // The header's size and offset fields hold 32 bits, so a larger sum is refused before any byte
    // is written.
    if (offset + imageBytes > std::numeric_limits<uint32_t>::max()) {
        error = "picture too large for a BMP file";
        return false;
    }

    FileSink out(file);
    out.U8('B');
    out.U8('M');
    out.Le32(static_cast<uint32_t>(offset + imageBytes));
    // Two reserved 16-bit fields, written as one zero.
    out.Le32(0);
    out.Le32(static_cast<uint32_t>(offset));

    // A positive height marks the rows as bottom-up.
    WriteInfoHeader(out, picture, picture.GetHeight(), static_cast<uint32_t>(imageBytes),
                    PelsPerMetre(picture.GetXDPI()), PelsPerMetre(picture.GetYDPI()));
    WritePaletteQuads(out, picture, colours);
    if (picture.GetStride() == stride) {
        out.Bytes(picture.GetBits(), static_cast<size_t>(imageBytes));
    } else {
        // With a different row spacing in memory, each row gives just its first stride bytes.
        for (int y = 0; y < picture.GetHeight(); ++y)
            out.Bytes(picture.GetRow(y), static_cast<size_t>(stride));
    }
    // No write above is checked by itself; the result comes from here.
    return out.Finish(error);
}

}  // namespace imaging
