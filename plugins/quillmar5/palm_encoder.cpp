// Palm OS bitmap (version 2), from the published layout: a 16-byte header, an optional colour
// table, the direct-colour description of 16-bit bitmaps, then the rows, each padded to a
// 16-bit boundary and optionally compressed.
#include "plugins/quillmar5/raster.h"

#include <strings.h>

namespace quillmar5 {

namespace {

constexpr unsigned kFlagCompressed = 0x8000, kFlagColourTable = 0x4000, kFlagDirectColour = 0x0400;
constexpr unsigned kScanline = 0, kRle = 1, kUncompressed = 0xFF;
constexpr int kMaxSide = 65535;

// Each row as run pairs (count 1..255, byte).
void CompressRle(const std::vector<uint8_t>& rows, size_t rowBytes, std::vector<uint8_t>& out)
{
    for (size_t start = 0; start < rows.size(); start += rowBytes) {
        size_t i = 0;
        while (i < rowBytes) {
            const uint8_t value = rows[start + i];
            size_t run = 1;
            while (i + run < rowBytes && run < 255 && rows[start + i + run] == value)
                ++run;
            PutU8(out, static_cast<unsigned>(run));
            PutU8(out, value);
            i += run;
        }
    }
}

// Each group of eight bytes of a row: a mask of the bytes that differ from the row above (all of
// them in the first row), then those bytes.
void CompressScanline(const std::vector<uint8_t>& rows, size_t rowBytes, std::vector<uint8_t>& out)
{
    for (size_t start = 0; start < rows.size(); start += rowBytes) {
        for (size_t group = 0; group < rowBytes; group += 8) {
            const size_t count = rowBytes - group < 8 ? rowBytes - group : 8;
            unsigned mask = 0;
            for (size_t k = 0; k < count; ++k) {
                const size_t at = start + group + k;
                if (start == 0 || rows[at] != rows[at - rowBytes])
                    mask |= 0x80u >> k;
            }
            PutU8(out, mask);
            for (size_t k = 0; k < count; ++k) {
                if (mask & (0x80u >> k))
                    PutU8(out, rows[start + group + k]);
            }
        }
    }
}

}  // namespace

bool EncodePalm(const Raster& raster, const std::string& compress, std::vector<uint8_t>& out)
{
    if (raster.width < 1 || raster.height < 1 || raster.width > kMaxSide || raster.height > kMaxSide)
        return false;
    const size_t width = static_cast<size_t>(raster.width);
    const size_t height = static_cast<size_t>(raster.height);
    if (raster.samples.size() != width * height * static_cast<size_t>(raster.Channels()))
        return false;

    unsigned bits;
    size_t rowBytes;
    switch (raster.kind) {
    case Raster::Kind::kBilevel: bits = 1; rowBytes = (width + 15) / 16 * 2; break;
    case Raster::Kind::kGrey: bits = 8; rowBytes = (width + 1) / 2 * 2; break;
    default: bits = 16; rowBytes = width * 2; break;
    }
    if (rowBytes > 0xFFFF)
        return false;

    std::vector<uint8_t> rows(rowBytes * height, 0);
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = rows.data() + y * rowBytes;
        const uint8_t* in = raster.samples.data() + y * width * static_cast<size_t>(raster.Channels());
        for (size_t x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                if (in[x] < 128)  // 1 is black
                    row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
                break;
            case 8: row[x] = in[x]; break;
            default: {
                const unsigned r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
                const unsigned pixel = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                row[2 * x] = static_cast<uint8_t>(pixel >> 8);
                row[2 * x + 1] = static_cast<uint8_t>(pixel);
                break;
            }
            }
        }
    }

    unsigned compression = kUncompressed;
    std::vector<uint8_t> packed;
    if (strcasecmp(compress.c_str(), "RLE") == 0) {
        compression = kRle;
        CompressRle(rows, rowBytes, packed);
    } else if (strcasecmp(compress.c_str(), "Fax") == 0) {
        compression = kScanline;
        CompressScanline(rows, rowBytes, packed);
    }
    // A version 2 bitmap gives the compressed size in 16 bits (the size word included); larger
    // pages are stored uncompressed.
    if (compression != kUncompressed && packed.size() + 2 > 0xFFFF)
        compression = kUncompressed;

    unsigned flags = 0;
    if (compression != kUncompressed)
        flags |= kFlagCompressed;
    if (bits == 8)
        flags |= kFlagColourTable;
    if (bits == 16)
        flags |= kFlagDirectColour;

    out.clear();
    PutU16(out, static_cast<unsigned>(width));
    PutU16(out, static_cast<unsigned>(height));
    PutU16(out, static_cast<unsigned>(rowBytes));
    PutU16(out, flags);
    PutU8(out, bits);
    PutU8(out, 2);   // version
    PutU16(out, 0);  // no further depth follows
    PutU8(out, 0);   // transparent index (unused)
    PutU8(out, compression);
    PutU16(out, 0);
    if (bits == 8) {
        PutU16(out, 256);
        for (unsigned i = 0; i < 256; ++i) {
            PutU8(out, i);
            PutU8(out, i);
            PutU8(out, i);
            PutU8(out, i);
        }
    }
    if (bits == 16) {
        out.insert(out.end(), {5, 6, 5, 0});
        PutU32(out, 0);  // no transparent colour
    }
    if (compression != kUncompressed) {
        PutU16(out, static_cast<unsigned>(packed.size() + 2));
        out.insert(out.end(), packed.begin(), packed.end());
    } else {
        out.insert(out.end(), rows.begin(), rows.end());
    }
    return true;
}

}  // namespace quillmar5
