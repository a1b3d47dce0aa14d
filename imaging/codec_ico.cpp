// ICO: one image in the icon directory, stored as a DIB of twice the height
// (the colour rows, then an all-clear AND mask), at most 256 x 256.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

namespace imaging {

bool EncodeIco(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int width = picture.GetWidth();  // at most 256, checked by Save
    const int height = picture.GetHeight();
    const int bpp = picture.GetBpp();
    const int colours = bpp <= 8 ? 1 << bpp : 0;
    const int64_t stride = DibStride(width, bpp);
    const int64_t maskStride = DibStride(width, 1);
    const uint32_t bytes = static_cast<uint32_t>(40 + 4 * colours + (stride + maskStride) * height);

    FileSink out(file);
    out.Le16(0);
    out.Le16(1);  // icon
    out.Le16(1);  // one image
    out.U8(width == 256 ? 0u : static_cast<unsigned>(width));
    out.U8(height == 256 ? 0u : static_cast<unsigned>(height));
    out.U8(colours > 0 && colours < 256 ? static_cast<unsigned>(colours) : 0u);
    out.U8(0);
    out.Le16(1);  // planes
    out.Le16(static_cast<unsigned>(bpp));
    out.Le32(bytes);
    out.Le32(6 + 16);

    WriteInfoHeader(out, picture, height * 2, static_cast<uint32_t>((stride + maskStride) * height), 0, 0);
    WritePaletteQuads(out, picture, colours);
    for (int y = 0; y < height; ++y)
        out.Bytes(picture.GetRow(y), static_cast<size_t>(stride));
    out.Zeros(static_cast<size_t>(maskStride * height));
    return out.Finish(error);
}

}  // namespace imaging
