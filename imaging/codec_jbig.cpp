// JBIG (T.82) through jbigkit: one bit plane, a single resolution layer.
// In JBIG a set bit is black, so every pixel whose colour is dark (grey level
// below 128) becomes 1, whatever palette order the picture has.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <new>
#include <vector>

extern "C" {
#include <jbig.h>
}

namespace imaging {
namespace {

struct Output {
    FILE* file;
    bool ok;
};

void WriteOut(unsigned char* start, size_t length, void* data)
{
    Output* output = static_cast<Output*>(data);
    if (output->ok && std::fwrite(start, 1, length, output->file) != length)
        output->ok = false;
}

}  // namespace

bool EncodeJbig(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    std::vector<uint8_t> plane;
    try {
        plane.resize(rowBytes * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the JBIG plane";
        return false;
    }
    const std::vector<uint8_t> dark = DarkEntries(picture);
    for (int y = 0; y < height; ++y)
        RowToBilevel(picture, y, dark, true, plane.data() + rowBytes * static_cast<size_t>(y));

    Output output{file, true};
    unsigned char* planes[1] = {plane.data()};
    jbg_enc_state state;
    jbg_enc_init(&state, static_cast<unsigned long>(width), static_cast<unsigned long>(height), 1,
                 planes, WriteOut, &output);
    jbg_enc_out(&state);
    jbg_enc_free(&state);
    if (!output.ok) {
        error = "cannot write the file";
        return false;
    }
    FileSink out(file);
    return out.Finish(error);
}

}  // namespace imaging
