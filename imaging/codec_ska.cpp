// SKA. No published description of this format could be found, so the layout
// is ours, kept as plain as the palette formats it sits beside (all numbers
// little-endian):
//
//   offset  size  field
//   0       2     width in pixels (1..65535)
//   2       2     height in pixels (1..65535)
//   4       1     bits per pixel as a power of two: 0 = 1 bit, 2 = 4 bits, 3 = 8 bits
//   5       4     reserved, 0
//   9       4*N   palette of N = 2^bits entries: blue, green, red, 0
//   ...           rows top-down, pixels packed most significant bits first,
//                 each row ceil(width * bits / 8) bytes with no padding
//
// Only palette pictures can be written; the writer always reduces SKA pages to
// 16 or 256 colours.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

namespace imaging {

bool EncodeSka(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int bpp = picture.GetBpp();
    if (bpp > 8) {
        error = "SKA holds palette pictures only (1, 4 or 8 bits)";
        return false;
    }
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    FileSink out(file);
    out.Le16(static_cast<unsigned>(width));
    out.Le16(static_cast<unsigned>(height));
    out.U8(bpp == 1 ? 0u : bpp == 4 ? 2u : 3u);
    out.Le32(0);
    WritePaletteQuads(out, picture, 1 << bpp);
    const size_t rowBytes = static_cast<size_t>(PackedRowBytes(width, bpp));
    for (int y = 0; y < height && out.Ok(); ++y)
        out.Bytes(TopRow(picture, y), rowBytes);
    return out.Finish(error);
}

}  // namespace imaging
