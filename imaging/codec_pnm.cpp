// Binary PNM: PBM (P4) for 1-bit pictures, PGM (P5) for grey palettes, PPM (P6)
// for the rest.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <vector>

namespace imaging {

bool EncodePnm(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const bool bilevel = picture.GetBpp() == 1;
    // Bilevel is ruled out first, so a black and white 1-bit picture becomes PBM and not PGM. A
    // 24-bit picture goes to PPM even if all its pixels are grey.
    const bool grey = !bilevel && HasGreyPalette(picture);
    const std::string size = std::to_string(width) + " " + std::to_string(height) + "\n";

    FileSink out(file);
    // PBM has no maximum value line; the other two need the 255.
    if (bilevel)
        out.Text("P4\n" + size);
    else
        out.Text((grey ? "P5\n" : "P6\n") + size + "255\n");

    // The palette's colours decide which index is black, so either palette order gives the same
    // picture.
    const std::vector<uint8_t> dark = bilevel ? DarkEntries(picture) : std::vector<uint8_t>();
    const std::vector<uint8_t> levels = grey ? PaletteGreys(picture) : std::vector<uint8_t>();
    // Sized for the widest case, RGB: at 10 pixels that is 30 bytes, of which a bilevel row uses
    // 2.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height && out.Ok(); ++y) {
        if (bilevel) {
            RowToBilevel(picture, y, dark, true, row.data());  // 1 is black
            out.Bytes(row.data(), static_cast<size_t>((width + 7) / 8));
        } else if (grey) {
            RowToGrey(picture, y, levels, row.data());
            out.Bytes(row.data(), static_cast<size_t>(width));
        } else {
            RowToRgb(picture, y, row.data());
            out.Bytes(row.data(), static_cast<size_t>(width) * 3);
        }
    }
    return out.Finish(error);
}

}  // namespace imaging
