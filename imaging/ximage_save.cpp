// Save by format id: creates the file and hands it to the format's encoder.
#include "imaging/ximage.h"

#include "imaging/codecs.h"
#include "imaging/ximatif.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace imaging {

const CodecEntry* FindCodec(int format)
{
    // Side limits are those of the formats' 16-bit size fields (JPEG's own
    // encoder stops at 65500, ICO's directory byte at 256).
    static const CodecEntry codecs[] = {
        {CxImage::FORMAT_BMP, EncodeBmp, 0, "BMP"},
        {CxImage::FORMAT_GIF, EncodeGif, 65535, "GIF"},
        {CxImage::FORMAT_JPG, EncodeJpeg, 65500, "JPEG"},
        {CxImage::FORMAT_PNG, EncodePng, 0, "PNG"},
        {CxImage::FORMAT_ICO, EncodeIco, 256, "ICO"},
        {CxImage::FORMAT_TGA, EncodeTga, 65535, "TGA"},
        {CxImage::FORMAT_PCX, EncodePcx, 65535, "PCX"},
        {CxImage::FORMAT_WBMP, EncodeWbmp, 0, "WBMP"},
        {CxImage::FORMAT_JP2, EncodeJp2, 0, "JP2"},
        {CxImage::FORMAT_JPC, EncodeJpc, 0, "JPC"},
        {CxImage::FORMAT_PGX, EncodePgx, 0, "PGX"},
        {CxImage::FORMAT_PNM, EncodePnm, 0, "PNM"},
        {CxImage::FORMAT_RAS, EncodeRas, 0, "Sun raster"},
        {CxImage::FORMAT_JBG, EncodeJbig, 0, "JBIG"},
        {CxImage::FORMAT_SKA, EncodeSka, 65535, "SKA"},
    };
    for (const CodecEntry& entry : codecs)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

}  // namespace imaging

bool CxImage::Save(const char* path, int format)
{
    if (path == nullptr || *path == '\0') {
        SetLastError("no output path");
        return false;
    }
    if (format == FORMAT_TIF)
        return SaveTiffFile(*this, path);

    const imaging::CodecEntry* codec = imaging::FindCodec(format);
    if (codec == nullptr) {
        SetLastError("unknown format id " + std::to_string(format));
        return false;
    }
    if (!IsValid()) {
        SetLastError("no picture");
        return false;
    }
    // Refused before the file is touched, so an existing file is not lost to a page that cannot fit.
    if (codec->maxSide > 0 && (m_width > codec->maxSide || m_height > codec->maxSide)) {
        SetLastError(std::string(codec->name) + " cannot hold a page of " + std::to_string(m_width) +
                     " x " + std::to_string(m_height) + " pixels (at most " +
                     std::to_string(codec->maxSide) + ")");
        return false;
    }

    FILE* file = std::fopen(path, "wbe");
    if (file == nullptr) {
        SetLastError(std::string("cannot create the file: ") + std::strerror(errno));
        return false;
    }
    std::string error;
    bool ok = codec->encode(*this, file, error);
    if (ok && std::ferror(file) != 0) {
        ok = false;
        error = "cannot write the file";
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = "cannot finish writing the file";
    }
    if (!ok) {
        std::remove(path);
        SetLastError(std::string(codec->name) + ": " + (error.empty() ? "encoder failed" : error));
    }
    return ok;
}
