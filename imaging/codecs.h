// The kit's encoders, one per format family. Each writes the picture into an
// open file and returns false with a short reason in error when it cannot.
// CxImage::Save creates the file after checking the header limits (maxSide
// below), on which the encoders rely, and removes what a failed encoder left.
#pragma once

#include <cstdio>
#include <string>

class CxImage;

namespace imaging {

using Encoder = bool (*)(const CxImage& picture, FILE* file, std::string& error);

bool EncodeBmp(const CxImage& picture, FILE* file, std::string& error);
bool EncodeGif(const CxImage& picture, FILE* file, std::string& error);
bool EncodeJpeg(const CxImage& picture, FILE* file, std::string& error);
bool EncodePng(const CxImage& picture, FILE* file, std::string& error);
bool EncodeIco(const CxImage& picture, FILE* file, std::string& error);
bool EncodeTga(const CxImage& picture, FILE* file, std::string& error);
bool EncodePcx(const CxImage& picture, FILE* file, std::string& error);
bool EncodeWbmp(const CxImage& picture, FILE* file, std::string& error);
bool EncodeJp2(const CxImage& picture, FILE* file, std::string& error);
bool EncodeJpc(const CxImage& picture, FILE* file, std::string& error);
bool EncodePgx(const CxImage& picture, FILE* file, std::string& error);
bool EncodePnm(const CxImage& picture, FILE* file, std::string& error);
bool EncodeRas(const CxImage& picture, FILE* file, std::string& error);
bool EncodeJbig(const CxImage& picture, FILE* file, std::string& error);
bool EncodeSka(const CxImage& picture, FILE* file, std::string& error);

// GIF codec option values.
enum GifCompression : unsigned { GIF_LZW = 0, GIF_UNCOMPRESSED = 1, GIF_RLE = 2 };

struct CodecEntry {
    int format;          // CxImage format id
    Encoder encode;
    int maxSide;         // largest width or height the header can hold; 0: no limit of its own
    const char* name;
};

// The encoder of a format id, or null when the kit has none (TIFF has its own path).
const CodecEntry* FindCodec(int format);

}  // namespace imaging
