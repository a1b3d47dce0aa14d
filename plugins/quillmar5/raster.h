// A page as our own encoders take it: 8-bit samples, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmar5 {

struct Raster {
    enum class Kind { kBilevel, kGrey, kRgb };
    Kind kind = Kind::kRgb;
    int width = 0;
    int height = 0;
    // One byte per pixel (bilevel: 0 black, 255 white; grey: the level) or red, green, blue.
    std::vector<uint8_t> samples;
    double dpiX = 72;
    double dpiY = 72;

    int Channels() const { return kind == Kind::kRgb ? 3 : 1; }
};

// Big-endian writers for the encoders' headers.
inline void PutU8(std::vector<uint8_t>& out, unsigned value) { out.push_back(static_cast<uint8_t>(value)); }
inline void PutU16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

// Adobe Photoshop file: the composite image only, grey or RGB, 8 bits, uncompressed, with the
// resolution. False when the page exceeds the format's 30000 pixels.
bool EncodePsd(const Raster& raster, std::vector<uint8_t>& out);

// Palm OS bitmap, version 2: bilevel pages in 1 bit, grey ones in 8 bits with a grey colour
// table, colour ones in 16-bit direct colour (5-6-5). compress is "None", "RLE" or "Fax" (the
// format's scanline compression). False when the page exceeds the format's limits.
bool EncodePalm(const Raster& raster, const std::string& compress, std::vector<uint8_t>& out);

}  // namespace quillmar5
