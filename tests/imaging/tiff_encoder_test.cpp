// The imaging kit's TIFF encoder: its YCbCr codes, its failures and what it leaves on disk.
#include "imaging/ximatif.h"
#include "tests/imaging/reader_support.h"
#include "tests/imaging/tiff_reading.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testkit::Rgb;
using tiff_reading::ExpectTiffinfoClean;
using tiff_reading::Near;
using tiff_reading::OpenForReading;
using tiff_reading::Raster;
using tiff_reading::TiffPtr;

constexpr Rgb kRed{255, 0, 0};

// A 24-bit picture of 8 x 8 in one colour.
void FillPicture(CxImage& picture, uint8_t red, uint8_t green, uint8_t blue)
{
    ASSERT_TRUE(picture.Create(8, 8, 24));
    for (int y = 0; y < 8; ++y) {
        uint8_t* p = picture.GetRow(y);
        for (int x = 0; x < 8; ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

}  // namespace

TEST(TiffEncoder, YCbCrCodesOfPureColours)
{
    EXPECT_EQ(CxImageTIF::QuantizeCode(0, 0, 255, 255), 0);
    EXPECT_EQ(CxImageTIF::QuantizeCode(254.4f, 0, 255, 255), 254);
    EXPECT_EQ(CxImageTIF::QuantizeCode(300, 0, 255, 255), 255);
    EXPECT_EQ(CxImageTIF::QuantizeCode(127.5f, 128, 255, 127), 255);  // 256 is limited

    CxImageTIF encoder;
    encoder.InitYCbCr();
    const uint8_t pixels[] = {255, 0, 0, 255, 255, 255, 0, 0, 0};  // red, white, black as R, G, B
    uint8_t out[9] = {};
    encoder.ConvertStrip(out, pixels, 1, 3);
    const uint8_t want[9] = {76, 85, 255, 255, 128, 128, 0, 128, 128};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], want[i]) << "byte " << i;

    // Two rows of a strip: the clumps follow the rows top first.
    const uint8_t twoRows[] = {0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0};
    uint8_t out2[12] = {};
    encoder.ConvertStrip(out2, twoRows, 2, 2);
    const uint8_t want2[12] = {0, 128, 128, 76, 85, 255, 255, 128, 128, 0, 128, 128};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out2[i], want2[i]) << "byte " << i;

    // A strip gives exactly the bytes of its one-pixel clumps, for every kind of colour.
    std::vector<uint8_t> row;
    for (int i = 0; i < 4096; ++i) {
        row.push_back(static_cast<uint8_t>(i * 37));
        row.push_back(static_cast<uint8_t>(i * 11 + 5));
        row.push_back(static_cast<uint8_t>(i >> 4));
    }
    std::vector<uint8_t> strip(row.size()), clumps(row.size());
    encoder.ConvertStrip(strip.data(), row.data(), 1, 4096);
    uint8_t* o = clumps.data();
    for (int i = 0; i < 4096; ++i)
        encoder.ConvertClump(o, row.data() + 3 * i, 1, 1);
    ASSERT_EQ(o, clumps.data() + clumps.size());
    EXPECT_EQ(strip, clumps);
}

// The strip's codes, found without the formula's division, are the formula's own for every
// one of the 2^24 colours.
TEST(TiffEncoder, StripCodesMatchTheFormulaOverEveryColour)
{
    CxImageTIF encoder;
    encoder.InitYCbCr();
    std::vector<uint8_t> row(3 * 256 * 256), strip(row.size()), clumps(row.size());
    for (int blue = 0; blue < 256; ++blue) {
        for (int i = 0; i < 256 * 256; ++i) {
            row[3 * i] = static_cast<uint8_t>(i >> 8);
            row[3 * i + 1] = static_cast<uint8_t>(i);
            row[3 * i + 2] = static_cast<uint8_t>(blue);
        }
        encoder.ConvertStrip(strip.data(), row.data(), 256, 256);
        uint8_t* o = clumps.data();
        for (int i = 0; i < 256 * 256; ++i)
            encoder.ConvertClump(o, row.data() + 3 * i, 1, 1);
        ASSERT_EQ(strip, clumps) << "blue " << blue;
    }

    // Runs of one colour, long and short, starting anywhere in the strip's groups of pixels.
    std::vector<uint8_t> runs;
    for (int colour = 0; colour < 600; ++colour)
        for (int k = 0; k < 1 + colour % 11; ++k) {
            runs.push_back(static_cast<uint8_t>(colour * 37));
            runs.push_back(static_cast<uint8_t>(colour * 11 + 5));
            runs.push_back(static_cast<uint8_t>(colour >> 2));
        }
    const uint32_t pixels = static_cast<uint32_t>(runs.size() / 3);
    std::vector<uint8_t> runStrip(runs.size()), runClumps(runs.size());
    encoder.ConvertStrip(runStrip.data(), runs.data(), 1, pixels);
    uint8_t* o = runClumps.data();
    for (uint32_t i = 0; i < pixels; ++i)
        encoder.ConvertClump(o, runs.data() + 3 * i, 1, 1);
    EXPECT_EQ(runStrip, runClumps);
}

TEST(TiffEncoder, FailuresKeepTheirTextAndAFailedPageLeavesTheFileGoing)
{
    readers::TempFolder dir;
    CxImageTIF encoder;
    EXPECT_FALSE(encoder.Encode(nullptr, true));
    EXPECT_STREQ(encoder.GetLastError(), "null file handler");

    const std::string path = dir.File("pages.tif");
    FILE* file = fopen(path.c_str(), "w+b");
    ASSERT_TRUE(file);
    EXPECT_FALSE(encoder.Encode(file, true));
    EXPECT_STREQ(encoder.GetLastError(), "null image!!!");

    FillPicture(encoder, 255, 0, 0);
    encoder.SetCodecOption(COMPRESSION_LZW, CxImage::FORMAT_TIF);
    ASSERT_TRUE(encoder.Encode(file, true)) << encoder.GetLastError();
    EXPECT_EQ(encoder.GetPageCount(), 1);

    // Group 4 cannot take colour samples: the page fails, the stream is dropped.
    encoder.SetCodecOption(COMPRESSION_CCITTFAX4, CxImage::FORMAT_TIF);
    EXPECT_FALSE(encoder.Encode(file, true));
    EXPECT_STREQ(encoder.GetLastError(), "Error saving TIFF file");
    EXPECT_STRNE(encoder.GetLibraryMessage(), "");
    EXPECT_EQ(encoder.GetPageCount(), 0);

    FillPicture(encoder, 0, 0, 255);
    encoder.SetCodecOption(COMPRESSION_LZW, CxImage::FORMAT_TIF);
    ASSERT_TRUE(encoder.Encode(file, true)) << encoder.GetLastError() << " " << encoder.GetLibraryMessage();
    EXPECT_EQ(encoder.GetPageCount(), 2);
    encoder.CloseStream();
    fclose(file);

    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    ASSERT_EQ(TIFFNumberOfDirectories(t.get()), 2);
    const Rgb colours[2] = {kRed, {0, 0, 255}};
    for (int n = 1; n <= 2; ++n) {
        ASSERT_EQ(TIFFSetDirectory(t.get(), static_cast<tdir_t>(n - 1)), 1);
        char* name = nullptr;
        ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_PAGENAME, &name), 1);
        EXPECT_EQ(std::string(name), "Page " + std::to_string(n));
        Raster raster;
        ASSERT_TRUE(raster.Read(t.get()));
        EXPECT_TRUE(Near(raster.At(3, 3), colours[n - 1], 0)) << n;
    }
    t.reset();
    ExpectTiffinfoClean(path, "page after a failed page");

    // A stream that cannot be started on the file.
    const std::string readOnly = dir.File("read-only.tif");
    std::ofstream(readOnly).close();
    FILE* input = fopen(readOnly.c_str(), "rb");
    ASSERT_TRUE(input);
    EXPECT_FALSE(encoder.Encode(input, false));
    EXPECT_STREQ(encoder.GetLastError(), "initialization fail");
    fclose(input);
}

TEST(TiffEncoder, FailedSinglePageFileIsRemoved)
{
    readers::TempFolder dir;
    const std::string path = dir.File("broken.tif");
    CxImage picture;
    FillPicture(picture, 10, 20, 30);
    picture.SetCodecOption(COMPRESSION_CCITTFAX4, CxImage::FORMAT_TIF);
    EXPECT_FALSE(SaveTiffFile(picture, path.c_str()));
    EXPECT_STREQ(picture.GetLastError(), "Error saving TIFF file");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(picture.IsValid());  // the caller keeps its picture

    picture.SetCodecOption(COMPRESSION_PACKBITS, CxImage::FORMAT_TIF);
    EXPECT_TRUE(SaveTiffFile(picture, path.c_str()));
    ExpectTiffinfoClean(path, "PackBits colour");
}
