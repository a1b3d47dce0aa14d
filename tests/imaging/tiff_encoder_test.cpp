// The imaging kit's TIFF encoder: its YCbCr codes, its failures and what it leaves on disk.
#include "imaging/ximatif.h"
#include "tests/imaging/reader_support.h"
#include "tests/imaging/tiff_reading.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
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

using Lanes = CxImageTIF::YCbCrLanes;

std::vector<Lanes> UsableLanes()
{
    std::vector<Lanes> usable;
    for (const Lanes lanes : {Lanes::Plain, Lanes::Sse2, Lanes::Avx2})
        if (CxImageTIF::CanUse(lanes))
            usable.push_back(lanes);
    return usable;
}

const char* LanesName(Lanes lanes)
{
    return lanes == Lanes::Plain ? "plain" : lanes == Lanes::Sse2 ? "SSE2" : "AVX2";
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
    for (const Lanes lanes : UsableLanes()) {
        SCOPED_TRACE(LanesName(lanes));
        const uint8_t pixels[] = {0, 0, 255, 255, 255, 255, 0, 0, 0};  // red, white, black as B, G, R
        uint8_t out[9] = {};
        encoder.ConvertStrip(out, pixels, 9, 1, 3, lanes);
        const uint8_t want[9] = {76, 85, 255, 255, 128, 128, 0, 128, 128};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(out[i], want[i]) << "byte " << i;

        // Two rows of a strip, read bottom-up as in the picture: the clumps follow the rows top first.
        const uint8_t bottomUp[] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255};
        uint8_t out2[12] = {};
        encoder.ConvertStrip(out2, bottomUp + 6, -6, 2, 2, lanes);
        const uint8_t want2[12] = {0, 128, 128, 76, 85, 255, 255, 128, 128, 0, 128, 128};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(out2[i], want2[i]) << "byte " << i;
    }
}

// Each way of finding the strip's codes gives the formula's own for every one of the 2^24
// colours, alone and in runs of one colour (which reuse codes found before), and on rows whose
// width leaves pixels beyond the last whole group of lanes; woven together and as planes.
TEST(TiffEncoder, StripCodesMatchTheFormulaOverEveryColour)
{
    CxImageTIF encoder;
    encoder.InitYCbCr();
    // The formula's codes, one-pixel clumps of ConvertClump, of every colour (blue highest).
    std::vector<uint8_t> formula(3u << 24);
    {
        uint8_t* o = formula.data();
        for (uint32_t colour = 0; colour < (1u << 24); ++colour) {
            const uint8_t bgr[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                    static_cast<uint8_t>(colour)};
            encoder.ConvertClump(o, bgr, 1, 1);
        }
    }

    // Runs of 16 pixels from a multiple of 16 on: each colour is found once and then reused.
    constexpr uint32_t kRun = 16;
    const std::vector<Lanes> usable = UsableLanes();
    std::vector<uint8_t> row(3 * 256 * 256), strip(row.size());
    std::vector<uint8_t> runs(kRun * row.size()), runStrip(runs.size()), runWant(runs.size());
    for (uint32_t blue = 0; blue < 256; ++blue) {
        const uint8_t* want = formula.data() + 3 * (blue << 16);
        for (uint32_t i = 0; i < 256 * 256; ++i) {
            row[3 * i] = static_cast<uint8_t>(blue);
            row[3 * i + 1] = static_cast<uint8_t>(i >> 8);
            row[3 * i + 2] = static_cast<uint8_t>(i);
        }
        uint8_t* run = runs.data();
        uint8_t* runCodes = runWant.data();
        for (uint32_t i = 0; i < 3 * 256 * 256; i += 3)
            for (uint32_t k = 0; k < kRun; ++k, run += 3, runCodes += 3) {
                run[0] = row[i], run[1] = row[i + 1], run[2] = row[i + 2];
                runCodes[0] = want[i], runCodes[1] = want[i + 1], runCodes[2] = want[i + 2];
            }
        for (const Lanes lanes : usable) {
            encoder.ConvertStrip(strip.data(), row.data(), 3 * 256, 256, 256, lanes);
            ASSERT_EQ(0, memcmp(strip.data(), want, strip.size())) << LanesName(lanes) << ", blue " << blue;
            if (lanes == Lanes::Plain)
                continue;
            const uint32_t pixels = static_cast<uint32_t>(runs.size() / 3);
            encoder.ConvertStrip(runStrip.data(), runs.data(), 3 * pixels, 1, pixels, lanes);
            ASSERT_EQ(0, memcmp(runStrip.data(), runWant.data(), runs.size()))
                << LanesName(lanes) << ", runs of blue " << blue;
        }
    }

    for (const Lanes lanes : usable) {
        SCOPED_TRACE(LanesName(lanes));
        // Runs of one colour, long and short, starting anywhere in the groups of lanes.
        std::vector<uint8_t> mixed;
        for (int colour = 0; colour < 600; ++colour)
            for (int k = 0; k < 1 + colour % 37; ++k) {
                mixed.push_back(static_cast<uint8_t>(colour >> 2));
                mixed.push_back(static_cast<uint8_t>(colour * 11 + 5));
                mixed.push_back(static_cast<uint8_t>(colour * 37));
            }
        const uint32_t pixels = static_cast<uint32_t>(mixed.size() / 3);
        std::vector<uint8_t> mixedStrip(mixed.size()), mixedClumps(mixed.size());
        encoder.ConvertStrip(mixedStrip.data(), mixed.data(), 3 * pixels, 1, pixels, lanes);
        uint8_t* o = mixedClumps.data();
        for (uint32_t i = 0; i < pixels; ++i)
            encoder.ConvertClump(o, mixed.data() + 3 * i, 1, 1);
        EXPECT_EQ(mixedStrip, mixedClumps);

        // Widths of every remainder against eight and four lanes, bottom-up rows; one colour but
        // for every ninth pixel, which differs in one byte, a different one each time.
        for (uint32_t width = 1; width <= 41; ++width) {
            constexpr uint32_t kRows = 3;
            std::vector<uint8_t> picture(3 * width * kRows), got(picture.size(), 0xAA), wantRows(picture.size());
            for (size_t i = 0; i < picture.size(); ++i) {
                const size_t pixel = i / 3, channel = i % 3;
                const bool odd = pixel % 9 == 8 && (pixel / 9) % 3 == channel;
                picture[i] = static_cast<uint8_t>(200 + channel + (odd ? 1 : 0));
            }
            const int64_t stride = 3 * static_cast<int64_t>(width);
            const uint8_t* top = picture.data() + (kRows - 1) * stride;
            encoder.ConvertStrip(got.data(), top, -stride, kRows, width, lanes);
            o = wantRows.data();
            for (uint32_t r = 0; r < kRows; ++r)
                for (uint32_t x = 0; x < width; ++x)
                    encoder.ConvertClump(o, top - r * stride + 3 * x, 1, 1);
            EXPECT_EQ(got, wantRows) << "width " << width;

            // The same codes as planes whose rows are longer than the picture's: the samples past
            // the last pixel stay as they were.
            const size_t planeStride = width + 5;
            std::vector<uint8_t> planes(3 * planeStride * kRows, 0xAA);
            encoder.ConvertStripToPlanes(planes.data(), planes.data() + planeStride * kRows,
                                         planes.data() + 2 * planeStride * kRows, planeStride, top, -stride, kRows,
                                         width, lanes);
            std::vector<uint8_t> wantPlanes(planes.size(), 0xAA);
            for (uint32_t r = 0; r < kRows; ++r)
                for (uint32_t x = 0; x < width; ++x)
                    for (uint32_t c = 0; c < 3; ++c)
                        wantPlanes[(c * kRows + r) * planeStride + x] = wantRows[3 * (r * width + x) + c];
            EXPECT_EQ(planes, wantPlanes) << "planes, width " << width;
        }
    }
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
