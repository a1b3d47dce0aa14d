// PGX, the JPEG 2000 test format: "PG ML + 8 width height", then one unsigned
// byte per pixel. Colour pictures are written as their grey levels.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <vector>

namespace imaging {

bool EncodePgx(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    FileSink out(file);
    out.Text("PG ML + 8 " + std::to_string(picture.GetWidth()) + " " +
             std::to_string(picture.GetHeight()) + "\n");
    const std::vector<uint8_t> levels = PaletteGreys(picture);
    std::vector<uint8_t> row(static_cast<size_t>(picture.GetWidth()));
    for (int y = 0; y < picture.GetHeight() && out.Ok(); ++y) {
        RowToGrey(picture, y, levels, row.data());
        out.Bytes(row.data(), row.size());
    }
    return out.Finish(error);
}

}  // namespace imaging
