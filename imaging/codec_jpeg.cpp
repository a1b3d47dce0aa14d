// JPEG through libjpeg-turbo: 8-bit grey for grey pictures, 24-bit colour
// otherwise (palette pictures are expanded), JFIF density from the resolution,
// progressive and optimised Huffman tables from the codec option bits.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace imaging {
namespace {

// base must stay the first member: libjpeg knows only the address of base, and OnError casts it
// back to the whole structure.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit never returns, so this jumps back to the setjmp in Compress.
// The text is formatted first, while the compressor still exists.
void OnError(j_common_ptr info)
{
    ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

// Fits the resolution into the 16-bit JFIF field and avoids zero: 0 becomes 1, 70000 becomes
// 65535.
unsigned Density(int dpi)
{
    return dpi < 1 ? 1u : dpi > 65535 ? 65535u : static_cast<unsigned>(dpi);
}

// Everything that needs a destructor lives outside the setjmp frame.
bool Compress(const CxImage& picture, FILE* file, bool grey, const std::vector<uint8_t>& levels,
              std::vector<uint8_t>& row, std::string& error)
{
    jpeg_compress_struct info;
    ErrorManager manager;
    // Cleared before err is set, so that jpeg_destroy_compress finds no memory manager to release
    // if jpeg_create_compress itself fails.
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnMessage;
    manager.message[0] = '\0';
    // Any libjpeg error below lands here with a nonzero value, so this must come before the first
    // library call that can fail.
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&info);
        error = manager.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.GetWidth());
    info.image_height = static_cast<JDIMENSION>(picture.GetHeight());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so that is set first, and overwrites the other settings, so quality,
    // progression and density must follow.
    jpeg_set_defaults(&info);
    int quality = picture.GetJpegQuality();
    if (quality < 1)
        quality = 1;
    if (quality > 100)
        quality = 100;
    jpeg_set_quality(&info, quality, TRUE);
    const uint32_t options = picture.GetCodecOption(CxImage::FORMAT_JPG);
    info.optimize_coding = (options & CxImage::JPEG_OPTIMIZE) ? TRUE : FALSE;
    if (options & CxImage::JPEG_PROGRESSIVE)
        jpeg_simple_progression(&info);
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;  // dots per inch
    info.X_density = static_cast<UINT16>(Density(picture.GetXDPI()));
    info.Y_density = static_cast<UINT16>(Density(picture.GetYDPI()));

    jpeg_start_compress(&info, TRUE);
    // In this case the stored bytes go to libjpeg as they are, which is right only because index i
    // then means grey level i. Other grey palettes, such as an inverted one, go through levels.
    const bool direct = grey && picture.GetBpp() == 8 && picture.IsGrayScale();
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which is the loop's only counter.
        const int y = static_cast<int>(info.next_scanline);
        JSAMPROW line;
        if (direct) {
            line = const_cast<JSAMPROW>(TopRow(picture, y));
        } else {
            if (grey)
                RowToGrey(picture, y, levels, row.data());
            else
                RowToRgb(picture, y, row.data());
            line = row.data();
        }
        jpeg_write_scanlines(&info, &line, 1);
    }
    // Writes out what is still buffered, so a full disk can still take the error path above from
    // here.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool EncodeJpeg(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    if (picture.GetWidth() > JPEG_MAX_DIMENSION || picture.GetHeight() > JPEG_MAX_DIMENSION) {
        error = "page too large for JPEG";
        return false;
    }
    const bool grey = HasGreyPalette(picture);
    const std::vector<uint8_t> levels = grey ? PaletteGreys(picture) : std::vector<uint8_t>();
    // Sized for RGB; grey rows use the first third.
    std::vector<uint8_t> row(static_cast<size_t>(picture.GetWidth()) * 3);
    if (!Compress(picture, file, grey, levels, row, error))
        return false;
    FileSink out(file);
    return out.Finish(error);
}

}  // namespace imaging
