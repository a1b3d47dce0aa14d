// The kit's LZW strips against libtiff's own coder, byte for byte: single strips at the edges of
// the code table, and whole files over a table of pictures.
#include "imaging/tiff_lzw.h"
#include "imaging/ximatif.h"
#include "tests/imaging/reader_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Noise {
    uint32_t state = 2463534242u;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// libtiff's codes of each strip: every strip the only strip of its own 8-bit page.
std::vector<Bytes> LibraryStrips(const std::vector<Bytes>& strips, const std::string& path)
{
    std::vector<Bytes> coded;
    TIFF* out = TIFFOpen(path.c_str(), "w");
    if (!out)
        return coded;
    for (const Bytes& strip : strips) {
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(strip.size()));
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1u);
        TIFFWriteEncodedStrip(out, 0, const_cast<uint8_t*>(strip.data()), static_cast<tmsize_t>(strip.size()));
        TIFFWriteDirectory(out);
    }
    TIFFClose(out);

    TIFF* in = TIFFOpen(path.c_str(), "r");
    if (!in)
        return coded;
    do {
        uint64_t* sizes = nullptr;
        TIFFGetField(in, TIFFTAG_STRIPBYTECOUNTS, &sizes);
        Bytes raw(sizes ? sizes[0] : 0);
        TIFFReadRawStrip(in, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
        coded.push_back(std::move(raw));
    } while (TIFFReadDirectory(in));
    TIFFClose(in);
    return coded;
}

// Codes every strip with one coder, as pages do one after another.
void ExpectLibraryCodes(const std::vector<Bytes>& strips, const std::vector<std::string>& names)
{
    readers::TempFolder dir;
    const std::vector<Bytes> want = LibraryStrips(strips, dir.File("strips.tif"));
    ASSERT_EQ(want.size(), strips.size());
    imaging::TiffLzwCoder coder;
    ASSERT_TRUE(coder.IsReady());
    for (size_t i = 0; i < strips.size(); ++i) {
        Bytes got(imaging::TiffLzwCoder::CodedSizeBound(strips[i].size()));
        got.resize(coder.CodeStrip(strips[i].data(), strips[i].size(), got.data()));
        ASSERT_EQ(got, want[i]) << names[i];
    }
}

void AppendRun(Bytes& bytes, size_t length, uint8_t value)
{
    bytes.insert(bytes.end(), length, value);
}

void AppendNoise(Bytes& bytes, size_t length, Noise& noise, uint32_t mask = 0xFF)
{
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(static_cast<uint8_t>(noise.Next() & mask));
}

}  // namespace

// Noise makes a new code of nearly every byte: the strips of 1 to 4400 bytes end on each side
// of every code-width change and of the full table (whose clear may also fall just before the
// end of the strip).
TEST(TiffLzwCoder, StripsOfEveryLengthAcrossTheCodeTable)
{
    Noise noise;
    Bytes source;
    AppendNoise(source, 4400, noise);
    std::vector<Bytes> strips;
    std::vector<std::string> names;
    for (size_t n = 1; n <= source.size(); ++n) {
        strips.emplace_back(source.begin(), source.begin() + static_cast<ptrdiff_t>(n));
        names.push_back("noise of " + std::to_string(n) + " bytes");
    }
    ExpectLibraryCodes(strips, names);
}

// Runs of one byte go by their longest known string at once; these are the strips where that
// could part from a step per byte.
TEST(TiffLzwCoder, RunsClearsAndTheRatioCheckpoint)
{
    Noise noise;
    std::vector<Bytes> strips;
    std::vector<std::string> names;

    // Long runs learnt, then cut short, run into the strip's end, and broken by other bytes.
    Bytes runs;
    for (size_t length = 1; length < 400; length += 7) {
        AppendRun(runs, length, 0);
        AppendRun(runs, length % 5, 0xFF);
        runs.push_back(static_cast<uint8_t>(length));
    }
    AppendRun(runs, 2000, 0);
    strips.push_back(runs);
    names.push_back("runs growing, then one past all known");

    // Tables filled by noise between runs: what a run knew must go with each clear.
    Bytes cleared;
    for (int k = 0; k < 12; ++k) {
        AppendRun(cleared, 300 + 40 * static_cast<size_t>(k), 0);
        AppendNoise(cleared, 4000 + 500 * static_cast<size_t>(k), noise);
        AppendRun(cleared, 60, 0);
        AppendRun(cleared, 60, 7);
    }
    strips.push_back(cleared);
    names.push_back("runs between clears of a full table");

    // One run long enough to fill the table by itself.
    strips.emplace_back(7500000, 0);
    names.push_back("a run that fills the table");

    // Past 10000 bytes the coder clears when the ratio stops improving: a compressible start,
    // then noise of two bits that keeps the table from filling before the next look.
    Bytes slipping;
    AppendRun(slipping, 6000, 0);
    for (int k = 0; k < 200; ++k)
        AppendRun(slipping, 30, static_cast<uint8_t>(k));
    AppendNoise(slipping, 40000, noise, 0x03);
    strips.push_back(slipping);
    names.push_back("ratio falling after a compressible start");

    strips.push_back(Bytes{0x5A});
    names.push_back("one byte");
    strips.push_back(Bytes{0, 0});
    names.push_back("a run of two");
    ExpectLibraryCodes(strips, names);
}

namespace {

enum class Content { Blank, Text, Gradient, Noise, Runs };

const char* ContentName(Content c)
{
    switch (c) {
    case Content::Blank: return "blank";
    case Content::Text: return "text";
    case Content::Gradient: return "gradient";
    case Content::Noise: return "noise";
    case Content::Runs: return "runs";
    }
    return "?";
}

struct PictureKind {
    int bpp;
    bool colourPalette;
    const char* name;
};

// A sample value from 0 to 255 at x, y (from the top), channel 0..2.
uint8_t SampleOf(Content content, int x, int y, int channel, Noise& noise, uint32_t& runLeft, uint8_t& runValue)
{
    switch (content) {
    case Content::Blank:
        return 255;
    case Content::Text: {
        const bool stroke = (x % 23 < 3 && y % 40 < 30) || (y % 40 >= 12 && y % 40 < 15 && x % 23 < 16);
        return stroke ? static_cast<uint8_t>(40 + channel * 10) : static_cast<uint8_t>(x % 23 == 3 ? 160 : 255);
    }
    case Content::Gradient:
        return static_cast<uint8_t>(x * 3 + y * 5 + channel * 40);
    case Content::Noise:
        return static_cast<uint8_t>(noise.Next());
    case Content::Runs:
        if (runLeft == 0) {
            runLeft = 1 + noise.Next() % 300;
            runValue = static_cast<uint8_t>(noise.Next() % 3 == 0 ? noise.Next() : 255);
        }
        --runLeft;
        return runValue;
    }
    return 0;
}

void FillPicture(CxImage& picture, const PictureKind& kind, Content content, int width, int height)
{
    ASSERT_TRUE(picture.Create(width, height, kind.bpp));
    if (kind.colourPalette) {
        std::vector<imaging::RGBQuad> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = imaging::RGBQuad{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                          static_cast<uint8_t>(i * 7), 0};
        picture.SetPalette(palette.data(), 256);
    }
    Noise noise;
    uint32_t runLeft = 0;
    uint8_t runValue = 0;
    const int levels = kind.bpp == 24 ? 256 : 1 << kind.bpp;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.GetRow(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (kind.bpp == 24) {
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = SampleOf(content, x, y, c, noise, runLeft, runValue);
                continue;
            }
            const uint32_t value = SampleOf(content, x, y, 0, noise, runLeft, runValue) * levels / 256;
            if (kind.bpp == 8) {
                row[x] = static_cast<uint8_t>(value);
            } else {
                const int bit = x * kind.bpp;
                const int shift = 8 - kind.bpp - bit % 8;
                row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~((levels - 1) << shift)) | value << shift);
            }
        }
    }
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes the pictures as the pages of one file (a single page when there is one) with coder.
Bytes WritePages(CxImageTIF::StripCoder coder, const std::vector<std::function<void(CxImage&)>>& pages,
                 const std::string& path)
{
    FILE* file = fopen(path.c_str(), "w+b");
    if (!file)
        return {};
    CxImageTIF encoder;
    encoder.SetStripCoder(coder);
    const bool multipage = pages.size() > 1;
    for (const auto& fill : pages) {
        CxImage picture;
        fill(picture);
        encoder.TransferPictureFrom(picture);
        encoder.SetCodecOption(COMPRESSION_LZW, CxImage::FORMAT_TIF);
        EXPECT_TRUE(encoder.Encode(file, multipage)) << encoder.GetLastError();
    }
    encoder.CloseStream();
    fclose(file);
    return ReadFile(path);
}

}  // namespace

// Every depth LZW is written at, with and without the predictor, over widths that leave partial
// vectors and partial bytes, rows split over strips with a partial last strip, and contents
// from blank to noise (which fills the table).
TEST(TiffLzwFiles, SameFilesAsLibtiffCoder)
{
    const PictureKind kinds[] = {
        {1, false, "1-bit"}, {4, false, "4-bit grey"}, {8, false, "8-bit grey"},
        {8, true, "8-bit palette"}, {24, false, "24-bit"},
    };
    const int widths[] = {1, 2, 3, 17, 19, 37, 2480, 4000};
    const Content contents[] = {Content::Blank, Content::Text, Content::Gradient, Content::Noise, Content::Runs};
    readers::TempFolder dir;
    for (const PictureKind& kind : kinds)
        for (const int width : widths)
            for (const Content content : contents) {
                // libtiff's strips hold about 8 KiB of rows; two and a bit of them.
                const size_t rowBytes = (static_cast<size_t>(width) * kind.bpp + 7) / 8;
                const int rowsPerStrip = static_cast<int>(std::max<size_t>(1, 8192 / rowBytes));
                const int height = 2 * rowsPerStrip + 1;
                const std::string label = std::string(kind.name) + ", " + std::to_string(width) + " x " +
                                          std::to_string(height) + ", " + ContentName(content);
                auto fill = [&](CxImage& p) { FillPicture(p, kind, content, width, height); };
                const Bytes kit = WritePages(CxImageTIF::StripCoder::Kit, {fill}, dir.File("kit.tif"));
                const Bytes library = WritePages(CxImageTIF::StripCoder::Library, {fill}, dir.File("library.tif"));
                ASSERT_FALSE(library.empty()) << label;
                ASSERT_TRUE(kit == library) << label;
            }
}

TEST(TiffLzwFiles, SameMultipageFileAsLibtiffCoder)
{
    readers::TempFolder dir;
    std::vector<std::function<void(CxImage&)>> pages;
    pages.push_back([](CxImage& p) { FillPicture(p, {8, false, ""}, Content::Text, 300, 200); });
    pages.push_back([](CxImage& p) { FillPicture(p, {24, false, ""}, Content::Noise, 129, 70); });
    pages.push_back([](CxImage& p) { FillPicture(p, {1, false, ""}, Content::Runs, 2480, 40); });
    pages.push_back([](CxImage& p) { FillPicture(p, {4, false, ""}, Content::Gradient, 61, 33); });
    const Bytes kit = WritePages(CxImageTIF::StripCoder::Kit, pages, dir.File("kit.tif"));
    const Bytes library = WritePages(CxImageTIF::StripCoder::Library, pages, dir.File("library.tif"));
    ASSERT_FALSE(library.empty());
    EXPECT_TRUE(kit == library);

    // libtiff's decoder gives the pictures back: the comparison above is not of two kit files.
    TIFF* t = TIFFOpen(dir.File("kit.tif").c_str(), "r");
    ASSERT_TRUE(t);
    EXPECT_EQ(TIFFNumberOfDirectories(t), 4);
    for (tdir_t page = 0; page < 2; ++page) {
        ASSERT_EQ(TIFFSetDirectory(t, page), 1);
        CxImage picture;
        pages[page](picture);
        const int width = picture.GetWidth(), samples = picture.GetBpp() / 8;
        Bytes row(static_cast<size_t>(TIFFScanlineSize(t)));
        ASSERT_EQ(row.size(), static_cast<size_t>(width * samples));
        for (int y = 0; y < picture.GetHeight(); ++y) {
            ASSERT_EQ(TIFFReadScanline(t, row.data(), static_cast<uint32_t>(y), 0), 1);
            const uint8_t* want = picture.GetRow(picture.GetHeight() - 1 - y);
            for (int i = 0; i < width * samples; ++i) {
                const int from = samples == 3 ? i - i % 3 + 2 - i % 3 : i;  // blue-green-red in the picture
                ASSERT_EQ(row[i], want[from]) << "page " << page + 1 << ", row " << y << ", byte " << i;
            }
        }
    }
    TIFFClose(t);
}
