// Adobe Photoshop file format, from the published layout: header, empty colour mode data, one
// ResolutionInfo resource, empty layer section, then the planar composite image.
#include "plugins/quillmar5/raster.h"

#include <cmath>

namespace quillmar5 {

namespace {

constexpr int kMaxSide = 30000;
constexpr unsigned kModeGrey = 1, kModeRgb = 3;
constexpr unsigned kResolutionInfo = 0x03ED;

// 16.16 fixed point pixels per inch.
uint32_t Fixed(double dpi)
{
    const double value = std::floor(dpi * 65536.0 + 0.5);
    return value < 0 ? 0 : value > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

}  // namespace

bool EncodePsd(const Raster& raster, std::vector<uint8_t>& out)
{
    if (raster.width < 1 || raster.height < 1 || raster.width > kMaxSide || raster.height > kMaxSide)
        return false;
    const int channels = raster.Channels();
    const size_t pixels = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height);
    if (raster.samples.size() != pixels * static_cast<size_t>(channels))
        return false;

    out.clear();
    out.reserve(64 + pixels * static_cast<size_t>(channels));
    out.insert(out.end(), {'8', 'B', 'P', 'S'});
    PutU16(out, 1);  // version
    out.insert(out.end(), 6, 0);
    PutU16(out, static_cast<unsigned>(channels));
    PutU32(out, static_cast<uint32_t>(raster.height));
    PutU32(out, static_cast<uint32_t>(raster.width));
    PutU16(out, 8);
    PutU16(out, channels == 3 ? kModeRgb : kModeGrey);

    PutU32(out, 0);  // colour mode data

    // Image resources: one block of 12 bytes' head and 16 bytes' data.
    PutU32(out, 28);
    out.insert(out.end(), {'8', 'B', 'I', 'M'});
    PutU16(out, kResolutionInfo);
    PutU16(out, 0);  // empty name, padded to an even length
    PutU32(out, 16);
    PutU32(out, Fixed(raster.dpiX));
    PutU16(out, 1);  // shown in pixels per inch
    PutU16(out, 1);  // width shown in inches
    PutU32(out, Fixed(raster.dpiY));
    PutU16(out, 1);
    PutU16(out, 1);

    PutU32(out, 0);  // layer and mask information

    PutU16(out, 0);  // raw image data
    for (int c = 0; c < channels; ++c) {
        for (size_t i = 0; i < pixels; ++i)
            out.push_back(raster.samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
    }
    return true;
}

}  // namespace quillmar5
