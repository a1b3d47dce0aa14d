// JPEG 2000 through openjpeg: the JP2 file format and the bare J2K code stream
// (JPC). Grey pictures give one component, everything else three (RGB).
//
// Quality to compression: 100 is lossless (reversible 5/3 wavelet). Below that
// the irreversible 9/7 wavelet codes one layer at a compression ratio of
// 2^((100 - quality) / 10) : 1, so each 10 points down halves the size:
// 90 gives 2:1, 75 about 5.7:1, 50 32:1, 25 181:1 (and no further than 1000:1).
//
// The number of resolution levels follows the smaller side (1 + log2 of it, at
// most 6), since each wavelet level halves the picture; a 1 x 1 page has one.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <openjpeg.h>

namespace imaging {
namespace {

// The library calls this with the data pointer given to opj_set_error_handler, here the message
// string in Encode. Only the first text is kept, since later calls find the string filled, and
// trailing newlines and blanks are cut so that it can be returned as the error.
void OnError(const char* text, void* data)
{
    std::string* message = static_cast<std::string*>(data);
    if (message->empty() && text != nullptr) {
        *message = text;
        while (!message->empty() && (message->back() == '\n' || message->back() == ' '))
            message->pop_back();
    }
}

void OnQuiet(const char*, void*) {}

OPJ_SIZE_T WriteToFile(void* buffer, OPJ_SIZE_T size, void* data)
{
    // A short write must come back as (OPJ_SIZE_T)-1, which is how openjpeg learns of the failure;
    // a smaller count would not stop it.
    const size_t written = std::fwrite(buffer, 1, size, static_cast<FILE*>(data));
    return written == size ? written : static_cast<OPJ_SIZE_T>(-1);
}

// Returns the distance moved, or -1 on failure, as openjpeg expects. The file has to be seekable,
// because the JP2 writer goes back to fill in the length of the code stream box.
OPJ_OFF_T SkipInFile(OPJ_OFF_T count, void* data)
{
    return fseeko(static_cast<FILE*>(data), count, SEEK_CUR) == 0 ? count : -1;
}

OPJ_BOOL SeekInFile(OPJ_OFF_T position, void* data)
{
    // Positions count from the start of the file, so the picture has to begin at byte 0 of it.
    return fseeko(static_cast<FILE*>(data), position, SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

struct ImageFree {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
struct CodecFree {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFree {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};

// Halves the smaller side, rounding down, until it reaches 1 or six levels are counted. A 5 x 9
// page goes 5, 2, 1 and gets 3 levels; a 2480 x 3508 page stops at the limit of 6.
int ResolutionLevels(int width, int height)
{
    int side = std::min(width, height);
    int levels = 1;
    while (side >= 2 && levels < 6) {
        side /= 2;
        ++levels;
    }
    return levels;
}

bool Encode(const CxImage& picture, FILE* file, OPJ_CODEC_FORMAT format, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    // A 24-bit picture never counts as grey here, even if all its pixels are, so it gets three
    // components.
    const bool grey = HasGreyPalette(picture);
    const int components = grey ? 1 : 3;

    opj_image_cmptparm_t parameters[3];
    std::memset(parameters, 0, sizeof parameters);
    for (int c = 0; c < components; ++c) {
        // A step of 1 both ways means no subsampling, so each component holds exactly width x
        // height samples and the row offsets below fit.
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = static_cast<OPJ_UINT32>(width);
        parameters[c].h = static_cast<OPJ_UINT32>(height);
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    // The unique_ptr wrappers release the openjpeg objects on every early return below.
    std::unique_ptr<opj_image_t, ImageFree> image(
        opj_image_create(static_cast<OPJ_UINT32>(components), parameters,
                         grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) {
        error = "not enough memory for the JPEG 2000 picture";
        return false;
    }
    // opj_image_create leaves the picture's area on the reference grid to the caller, and the
    // encoder takes its tile size from it.
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);

    const std::vector<uint8_t> levels = grey ? PaletteGreys(picture) : std::vector<uint8_t>();
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        // Multiplied as size_t, since width * height can exceed the range of int. Component
        // samples lie top row first without padding.
        const size_t base = static_cast<size_t>(y) * static_cast<size_t>(width);
        if (grey) {
            RowToGrey(picture, y, levels, row.data());
            OPJ_INT32* target = image->comps[0].data + base;
            for (int x = 0; x < width; ++x)
                target[x] = row[x];
        } else {
            RowToRgb(picture, y, row.data());
            for (int c = 0; c < 3; ++c) {
                OPJ_INT32* target = image->comps[c].data + base;
                for (int x = 0; x < width; ++x)
                    target[x] = row[3 * static_cast<size_t>(x) + c];
            }
        }
    }

    opj_cparameters_t setup;
    opj_set_default_encoder_parameters(&setup);
    setup.numresolution = ResolutionLevels(width, height);
    setup.tcp_numlayers = 1;
    // Makes openjpeg share out the data by the ratios in tcp_rates; without it the quality setting
    // would have no effect on the size.
    setup.cp_disto_alloc = 1;
    const int quality = std::clamp(static_cast<int>(picture.GetJpegQuality()), 1, 100);
    if (quality >= 100) {
        setup.irreversible = 0;
        setup.tcp_rates[0] = 0;  // lossless
    } else {
        setup.irreversible = 1;
        // Quality 80 gives 2^2 = 4:1; quality 1, the lowest after the clamp, gives 2^9.9, about
        // 955:1.
        setup.tcp_rates[0] = static_cast<float>(std::min(1000.0, std::pow(2.0, (100 - quality) / 10.0)));
    }
    // The colour transform mixes three components into brightness and colour differences, so it is
    // turned on for RGB only.
    setup.tcp_mct = components == 3 ? 1 : 0;

    std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_compress(format));
    if (!codec) {
        error = "cannot start the JPEG 2000 encoder";
        return false;
    }
    std::string message;
    // Installed before opj_setup_encoder so that a rejected parameter already leaves its text in
    // message.
    opj_set_error_handler(codec.get(), OnError, &message);
    opj_set_warning_handler(codec.get(), OnQuiet, nullptr);
    opj_set_info_handler(codec.get(), OnQuiet, nullptr);
    if (!opj_setup_encoder(codec.get(), &setup, image.get())) {
        error = message.empty() ? "JPEG 2000 encoder set-up failed" : message;
        return false;
    }
    std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream) {
        error = "cannot start the JPEG 2000 output";
        return false;
    }
    // The null free function leaves the file open when the stream is destroyed; it still belongs
    // to the caller and is used again by FileSink below.
    opj_stream_set_user_data(stream.get(), file, nullptr);
    opj_stream_set_write_function(stream.get(), WriteToFile);
    opj_stream_set_skip_function(stream.get(), SkipInFile);
    opj_stream_set_seek_function(stream.get(), SeekInFile);

    // The three calls must run in this order, and the first failure skips the rest.
    const bool ok = opj_start_compress(codec.get(), image.get(), stream.get()) &&
                    opj_encode(codec.get(), stream.get()) &&
                    opj_end_compress(codec.get(), stream.get());
    if (!ok) {
        error = message.empty() ? "JPEG 2000 encoding failed" : message;
        return false;
    }
    // The stream goes first so that openjpeg is done with the file before its error state is read.
    // The sink writes nothing itself; Finish looks at the file's own error flag.
    stream.reset();
    FileSink out(file);
    return out.Finish(error);
}

}  // namespace

bool EncodeJp2(const CxImage& picture, FILE* file, std::string& error)
{
    return Encode(picture, file, OPJ_CODEC_JP2, error);
}

bool EncodeJpc(const CxImage& picture, FILE* file, std::string& error)
{
    return Encode(picture, file, OPJ_CODEC_J2K, error);
}

}  // namespace imaging
