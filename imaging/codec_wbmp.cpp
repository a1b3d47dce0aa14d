// WBMP type 0: multi-byte width and height, packed rows with 1 = white.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <vector>

namespace imaging {
namespace {

// Seven-bit groups come off lowest first, so they are held and sent in reverse, each but the last
// with its high bit set: 300 splits into 0x2C and 0x02 and goes out as 0x82 0x2C.
void MultiByte(FileSink& out, uint32_t value)
{
    // Five groups of seven bits cover all 32.
    uint8_t bytes[5];
    int n = 0;
    // Runs at least once, so 0 still yields one byte.
    do {
        bytes[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.U8(bytes[--n] | 0x80u);
    out.U8(bytes[0]);
}

}  // namespace

bool EncodeWbmp(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    FileSink out(file);
    out.U8(0);  // type 0: bilevel, no compression
    out.U8(0);  // fixed header
    MultiByte(out, static_cast<uint32_t>(picture.GetWidth()));
    MultiByte(out, static_cast<uint32_t>(picture.GetHeight()));
    const std::vector<uint8_t> dark = DarkEntries(picture);
    std::vector<uint8_t> row(static_cast<size_t>((picture.GetWidth() + 7) / 8));
    // A failed write ends the loop early, and Finish turns it into the error.
    for (int y = 0; y < picture.GetHeight() && out.Ok(); ++y) {
        RowToBilevel(picture, y, dark, false, row.data());
        out.Bytes(row.data(), row.size());
    }
    return out.Finish(error);
}

}  // namespace imaging
