// TIFF pages written by the page writer and the kit's TIFF object, read back with libtiff
// and checked with libtiff's own tools.
#include "engine/image_writer.h"
#include "tests/imaging/page_image_builder.h"
#include "tests/support/run_program.h"
#include "tests/engine/session_support.h"
#include "imaging/ximatif.h"

#include <gtest/gtest.h>
#include <tiffio.h>


#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>


namespace {

using session_test::TempFolder;
using testkit::MakePageImage;
using testkit::Rgb;

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0};

// 64 x 48: a band of black strokes on white, then red, white and black blocks of 16 x 16
// (on JPEG block bounds), then white.
constexpr int kPageW = 64, kPageH = 48;
Rgb TestPageColour(int x, int y)
{
    if (y < 16) {
        const bool stroke = (x >= 8 && x < 12) || (y >= 4 && y < 6 && x >= 16 && x < 48);
        return stroke ? kBlack : kWhite;
    }
    if (y < 32) {
        if (x < 16)
            return kRed;
        if (x >= 32 && x < 48)
            return kBlack;
        return kWhite;
    }
    return kWhite;
}

struct PageSettings {
    int depth = 24;
    int compression = 19999;
    int grey = 0;
    int multipage = 0;
    int plate = 0;
    int quality = 90;
    int shift[3] = {0, 0, 0};
};

// Configures writer as the session does and writes one page; Write's result.
int WritePage(CImageWriter& writer, std::vector<uint8_t>& page, int width, int height,
              const std::string& path, const PageSettings& s)
{
    writer.Configure(width, height, s.depth, s.grey, 6, page.data(),
                     static_cast<int64_t>(page.size()), s.multipage, s.plate);
    writer.SetCompression(s.compression);
    writer.SetQuality(s.quality);
    writer.SetDpiX(150);
    writer.SetDpiY(150);
    writer.SetColourShift(s.shift[0], s.shift[1], s.shift[2]);
    writer.SetRotation(0);
    return writer.Write(path.c_str());
}

int WriteTestPage(const std::string& path, const PageSettings& s)
{
    std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
    CImageWriter writer;
    return WritePage(writer, page, kPageW, kPageH, path, s);
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr OpenForReading(const std::string& path)
{
    return TiffPtr(TIFFOpen(path.c_str(), "r"));
}

uint16_t Tag16(TIFF* t, uint32_t tag)
{
    uint16_t v = 0;
    TIFFGetField(t, tag, &v);
    return v;
}

bool HasTag(TIFF* t, uint32_t tag)
{
    uint16_t a = 0, b = 0;  // room for the two values of PageNumber
    return TIFFGetField(t, tag, &a, &b) == 1;
}

// The current directory as top-down RGBA pixels.
struct Raster {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    bool Read(TIFF* t)
    {
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        pixels.assign(static_cast<size_t>(width) * height, 0);
        return TIFFReadRGBAImageOriented(t, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    Rgb At(int x, int y) const
    {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        return {static_cast<uint8_t>(TIFFGetR(p)), static_cast<uint8_t>(TIFFGetG(p)), static_cast<uint8_t>(TIFFGetB(p))};
    }
};

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance)
{
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << "," << got.g << "," << got.b << ") instead of ("
                                         << want.r << "," << want.g << "," << want.b << ")";
}

// Runs tiffinfo -D (which decodes every strip) on path: its exit status and what it printed on stderr.
struct ToolResult {
    int status = -1;
    std::string errors;
};
ToolResult RunTiffinfo(const std::string& path)
{
    const testsupport::ProgramResult r = testsupport::RunProgram({"tiffinfo", "-D", path});
    return {r.status, r.err};
}

void ExpectTiffinfoClean(const std::string& path, const std::string& label)
{
    const ToolResult r = RunTiffinfo(path);
    EXPECT_EQ(r.status, 0) << label << ": tiffinfo missing or failed";
    EXPECT_EQ(r.errors, "") << label;
}

// ---------------------------------------------------------------------------

struct TableCase {
    int depth, compression, grey;
    uint16_t wantCompression, wantPhotometric, wantBits, wantSamples;
    bool wantPredictor;
};

const TableCase kTable[] = {
    // bilevel: Group 4 by default, also for JPEG and PackBits; always 0 = white
    {1, 0, 0, 1, 0, 1, 1, false},      {1, 1, 0, 5, 0, 1, 1, false},
    {1, 2, 0, 4, 0, 1, 1, false},      {1, 3, 0, 4, 0, 1, 1, false},
    {1, 4, 0, 4, 0, 1, 1, false},      {1, 5, 0, 3, 0, 1, 1, false},
    {1, 6, 0, 2, 0, 1, 1, false},      {1, 7, 0, 4, 0, 1, 1, false},
    {1, 19999, 0, 4, 0, 1, 1, false},  {1, 8, 0, 4, 0, 1, 1, false},
    // 16 colours: JPEG skips the reduction, so the page stays colour with LZW
    {4, 0, 0, 1, 3, 4, 1, false},      {4, 1, 0, 5, 3, 4, 1, false},
    {4, 2, 0, 5, 2, 8, 3, true},       {4, 3, 0, 32773, 3, 4, 1, false},
    {4, 4, 0, 5, 3, 4, 1, false},      {4, 5, 0, 5, 3, 4, 1, false},
    {4, 6, 0, 5, 3, 4, 1, false},      {4, 7, 0, 5, 3, 4, 1, false},
    {4, 19999, 0, 5, 3, 4, 1, false},  {4, 8, 0, 5, 3, 4, 1, false},
    {4, 2, 1, 5, 1, 8, 1, true},
    // 256 colours: JPEG is always grey
    {8, 0, 0, 1, 3, 8, 1, false},      {8, 1, 0, 5, 3, 8, 1, true},
    {8, 2, 0, 7, 1, 8, 1, false},      {8, 3, 0, 32773, 3, 8, 1, false},
    {8, 4, 0, 5, 3, 8, 1, true},       {8, 5, 0, 5, 3, 8, 1, true},
    {8, 6, 0, 5, 3, 8, 1, true},       {8, 7, 0, 5, 3, 8, 1, true},
    {8, 19999, 0, 5, 3, 8, 1, true},   {8, 8, 0, 5, 3, 8, 1, true},
    {8, 1, 1, 5, 1, 8, 1, true},
    // colour: JPEG with YCbCr unless none, LZW or PackBits
    {24, 0, 0, 1, 2, 8, 3, false},     {24, 1, 0, 5, 2, 8, 3, true},
    {24, 2, 0, 7, 6, 8, 3, false},     {24, 3, 0, 32773, 2, 8, 3, false},
    {24, 4, 0, 7, 6, 8, 3, false},     {24, 5, 0, 7, 6, 8, 3, false},
    {24, 6, 0, 7, 6, 8, 3, false},     {24, 7, 0, 7, 6, 8, 3, false},
    {24, 19999, 0, 7, 6, 8, 3, false}, {24, 8, 0, 7, 6, 8, 3, false},
};

// The colour a reader should see for a page colour, and how far off it may be.
void ExpectColours(const Raster& raster, const TableCase& c, const std::string& label)
{
    const bool bilevel = c.wantBits == 1;
    const bool grey = c.wantPhotometric == 1;
    const int tolerance = c.wantCompression == 7 ? 6 : 1;
    const Rgb redSeen = bilevel ? kBlack : grey ? Rgb{76, 76, 76} : kRed;
    EXPECT_TRUE(Near(raster.At(9, 1), kBlack, tolerance)) << label << " vertical stroke";
    EXPECT_TRUE(Near(raster.At(30, 4), kBlack, tolerance)) << label << " horizontal stroke";
    EXPECT_TRUE(Near(raster.At(30, 1), kWhite, tolerance)) << label << " paper";
    EXPECT_TRUE(Near(raster.At(8, 24), redSeen, tolerance)) << label << " red block";
    EXPECT_TRUE(Near(raster.At(24, 24), kWhite, tolerance)) << label << " white block";
    EXPECT_TRUE(Near(raster.At(40, 24), kBlack, tolerance)) << label << " black block";
    EXPECT_TRUE(Near(raster.At(60, 44), kWhite, tolerance)) << label << " bottom corner";
}

TEST(TiffWriter, DepthByCompressionTable)
{
    TempFolder dir;
    for (const TableCase& c : kTable) {
        const std::string label = "depth " + std::to_string(c.depth) + " compression " +
                                  std::to_string(c.compression) + (c.grey ? " grey" : "");
        const std::string path = dir.Path("d" + std::to_string(c.depth) + "_c" +
                                          std::to_string(c.compression) + "_g" + std::to_string(c.grey) + ".tif");
        PageSettings s;
        s.depth = c.depth;
        s.compression = c.compression;
        s.grey = c.grey;
        ASSERT_EQ(WriteTestPage(path, s), 1) << label;

        TiffPtr t = OpenForReading(path);
        ASSERT_TRUE(t) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_COMPRESSION), c.wantCompression) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_PHOTOMETRIC), c.wantPhotometric) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_BITSPERSAMPLE), c.wantBits) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_SAMPLESPERPIXEL), c.wantSamples) << label;
        EXPECT_EQ(HasTag(t.get(), TIFFTAG_PREDICTOR), c.wantPredictor) << label;
        if (c.wantPredictor) {
            EXPECT_EQ(Tag16(t.get(), TIFFTAG_PREDICTOR), PREDICTOR_HORIZONTAL) << label;
        }
        float xres = 0, yres = 0;
        TIFFGetField(t.get(), TIFFTAG_XRESOLUTION, &xres);
        TIFFGetField(t.get(), TIFFTAG_YRESOLUTION, &yres);
        EXPECT_EQ(xres, 150.0f) << label;
        EXPECT_EQ(yres, 150.0f) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH) << label;

        if (c.wantPhotometric == PHOTOMETRIC_PALETTE) {
            uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
            ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_COLORMAP, &red, &green, &blue), 1) << label;
            bool sawRed = false;
            for (int i = 0; i < (1 << c.wantBits); ++i) {
                EXPECT_EQ(red[i] % 257, 0) << label << " entry " << i;
                EXPECT_EQ(green[i] % 257, 0) << label << " entry " << i;
                EXPECT_EQ(blue[i] % 257, 0) << label << " entry " << i;
                sawRed |= red[i] == 65535 && green[i] == 0 && blue[i] == 0;
            }
            EXPECT_TRUE(sawRed) << label;
        }
        if (c.wantPhotometric == PHOTOMETRIC_YCBCR) {
            uint16_t h = 0, v = 0;
            TIFFGetField(t.get(), TIFFTAG_YCBCRSUBSAMPLING, &h, &v);
            EXPECT_EQ(h, 1) << label;
            EXPECT_EQ(v, 1) << label;
            EXPECT_EQ(Tag16(t.get(), TIFFTAG_YCBCRPOSITIONING), YCBCRPOSITION_CENTERED) << label;
            float* ref = nullptr;
            ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_REFERENCEBLACKWHITE, &ref), 1) << label;
            const float wantRef[6] = {0, 255, 128, 255, 128, 255};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(ref[i], wantRef[i]) << label << " reference " << i;
        }

        Raster raster;
        ASSERT_TRUE(raster.Read(t.get())) << label;
        ASSERT_EQ(raster.width, static_cast<uint32_t>(kPageW)) << label;
        ASSERT_EQ(raster.height, static_cast<uint32_t>(kPageH)) << label;
        ExpectColours(raster, c, label);
        t.reset();
        ExpectTiffinfoClean(path, label);
    }
}

TEST(TiffWriter, BilevelPagesStoreZeroAsWhite)
{
    TempFolder dir;
    const std::string path = dir.Path("bilevel.tif");
    PageSettings s;
    s.depth = 1;
    s.compression = 0;  // uncompressed, so the stored bits can be read as they are
    ASSERT_EQ(WriteTestPage(path, s), 1);
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(t.get())));
    ASSERT_EQ(TIFFReadScanline(t.get(), row.data(), 1, 0), 1);
    // Row 1: x 8..11 black, the rest white.
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[1], 0xF0);
    for (size_t i = 2; i < row.size(); ++i)
        EXPECT_EQ(row[i], 0x00) << "byte " << i;
}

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

// The strip's codes, found without the formula's division, are the formula's own over a large
// sample of colours: every red and green with a spread of blues (checked once over all 2^24).
TEST(TiffEncoder, StripCodesMatchTheFormulaOverManyColours)
{
    constexpr int kBlueStep = 7;
    CxImageTIF encoder;
    encoder.InitYCbCr();
    std::vector<uint8_t> row(3 * 256 * 256), strip(row.size()), clumps(row.size());
    for (int blue = 0; blue < 256; blue += kBlueStep) {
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

// The decoded samples of the colour page are the YCbCr codes, within JPEG's loss.
TEST(TiffWriter, ColourJpegCarriesRawYCbCr)
{
    TempFolder dir;
    const std::string path = dir.Path("ycbcr.tif");
    PageSettings s;
    s.quality = 100;
    ASSERT_EQ(WriteTestPage(path, s), 1);
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    ASSERT_EQ(Tag16(t.get(), TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_YCBCR);
    TIFFSetField(t.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RAW);
    ASSERT_EQ(TIFFScanlineSize(t.get()), 3 * kPageW);
    std::vector<uint8_t> row(3 * kPageW);
    for (uint32_t y = 0; y <= 24; ++y)
        ASSERT_EQ(TIFFReadScanline(t.get(), row.data(), y, 0), 1) << y;
    const struct {
        int x;
        Rgb ycbcr;
    } spots[] = {{8, {76, 85, 255}}, {24, {255, 128, 128}}, {40, {0, 128, 128}}};
    for (const auto& spot : spots) {
        const uint8_t* p = row.data() + 3 * spot.x;
        EXPECT_TRUE(Near({p[0], p[1], p[2]}, spot.ycbcr, 2)) << "x " << spot.x;
    }
}

TEST(TiffWriter, MultipageFileNumbersItsPages)
{
    TempFolder dir;
    const std::string path = dir.Path("book.tif");
    auto writer = std::make_unique<CImageWriter>();
    std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
    PageSettings s;
    s.multipage = 1;
    const int depths[3] = {1, 8, 24};
    for (int depth : depths) {
        s.depth = depth;
        ASSERT_EQ(WritePage(*writer, page, kPageW, kPageH, path, s), 1) << depth;
    }
    // Every finished page is in the file before the session ends.
    {
        TiffPtr t = OpenForReading(path);
        ASSERT_TRUE(t);
        EXPECT_EQ(TIFFNumberOfDirectories(t.get()), 3);
    }
    writer.reset();

    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    ASSERT_EQ(TIFFNumberOfDirectories(t.get()), 3);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(TIFFSetDirectory(t.get(), static_cast<tdir_t>(n - 1)), 1);
        uint32_t subfile = 99;
        ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_SUBFILETYPE, &subfile), 1);
        EXPECT_EQ(subfile, static_cast<uint32_t>(FILETYPE_PAGE)) << n;
        uint16_t number = 0, count = 0;
        ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_PAGENUMBER, &number, &count), 1);
        EXPECT_EQ(number, n);
        EXPECT_EQ(count, n);
        char* name = nullptr;
        ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_PAGENAME, &name), 1);
        EXPECT_EQ(std::string(name), "Page " + std::to_string(n));
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_BITSPERSAMPLE), n == 1 ? 1 : 8) << n;
        Raster raster;
        ASSERT_TRUE(raster.Read(t.get())) << n;
        EXPECT_TRUE(Near(raster.At(9, 1), kBlack, 6)) << n;
        EXPECT_TRUE(Near(raster.At(30, 1), kWhite, 6)) << n;
    }
    t.reset();
    ExpectTiffinfoClean(path, "three pages");
}

TEST(TiffWriter, SinglePageHasNoPageTags)
{
    TempFolder dir;
    const std::string path = dir.Path("single.tif");
    ASSERT_EQ(WriteTestPage(path, PageSettings{}), 1);
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(TIFFNumberOfDirectories(t.get()), 1);
    uint32_t subfile = 99;
    ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_SUBFILETYPE, &subfile), 1);
    EXPECT_EQ(subfile, 0u);
    EXPECT_FALSE(HasTag(t.get(), TIFFTAG_PAGENUMBER));
    EXPECT_FALSE(HasTag(t.get(), TIFFTAG_PAGENAME));
}

TEST(TiffWriter, PlatesAreBilevelLzwAndShiftOnlyWhenNoComponentIsNegative)
{
    TempFolder dir;
    struct Case {
        int shift[3];
        bool strokesStay;
    } cases[] = {{{0, 0, 0}, true}, {{200, 200, 200}, false}, {{-1, 200, 200}, true}, {{200, 200, -5}, true}};
    int i = 0;
    for (const Case& c : cases) {
        const std::string label = "shift " + std::to_string(c.shift[0]) + "," + std::to_string(c.shift[1]) +
                                  "," + std::to_string(c.shift[2]);
        const std::string path = dir.Path("plate" + std::to_string(i++) + ".tif");
        PageSettings s;
        s.depth = 24;
        s.compression = 2;  // ignored: plates are LZW
        s.plate = 1;
        s.multipage = 1;  // ignored: plates are single files
        std::copy(c.shift, c.shift + 3, s.shift);
        ASSERT_EQ(WriteTestPage(path, s), 1) << label;
        TiffPtr t = OpenForReading(path);
        ASSERT_TRUE(t) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_BITSPERSAMPLE), 1) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_COMPRESSION), COMPRESSION_LZW) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_MINISWHITE) << label;
        EXPECT_FALSE(HasTag(t.get(), TIFFTAG_PAGENUMBER)) << label;
        Raster raster;
        ASSERT_TRUE(raster.Read(t.get())) << label;
        EXPECT_TRUE(Near(raster.At(9, 1), c.strokesStay ? kBlack : kWhite, 0)) << label;
        EXPECT_TRUE(Near(raster.At(30, 1), kWhite, 0)) << label;
        t.reset();
        ExpectTiffinfoClean(path, label);
    }
}

TEST(TiffWriter, OutputSizeAndRotationApply)
{
    TempFolder dir;
    const std::string path = dir.Path("sized.tif");
    std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
    CImageWriter writer;
    writer.Configure(kPageW, kPageH, 24, 0, 6, page.data(), static_cast<int64_t>(page.size()), 0, 0);
    writer.SetCompression(1);
    writer.SetRotation(90);
    writer.SetOutputSize(30, 20);
    ASSERT_EQ(writer.Write(path.c_str()), 1);
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    uint32_t w = 0, h = 0;
    TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h);
    EXPECT_EQ(w, 30u);
    EXPECT_EQ(h, 20u);
}

// A size whose picture cannot be made fails the page instead of writing it at its own size.
TEST(TiffWriter, OutputSizeThatCannotBeMadeFailsThePage)
{
    TempFolder dir;
    const struct Case {
        const char* label;
        int multipage, plate;
    } cases[] = {{"single page", 0, 0}, {"multi-page", 1, 0}, {"plate", 0, 1}};
    for (const Case& c : cases) {
        const std::string path = dir.Path("huge.tif");
        std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
        auto writer = std::make_unique<CImageWriter>();
        writer->Configure(kPageW, kPageH, 24, 0, 6, page.data(),
                          static_cast<int64_t>(page.size()), c.multipage, c.plate);
        writer->SetCompression(1);
        writer->SetOutputSize(2147483647, 2147483647);
        EXPECT_EQ(writer->Write(path.c_str()), 0) << c.label;
        writer.reset();
        EXPECT_EQ(dir.Listing(), "") << c.label;
    }
}

TEST(TiffWriter, UnwritablePathFailsAndLeavesNothing)
{
    TempFolder dir;
    const std::string blocker = dir.Path("plain-file");
    std::ofstream(blocker) << "x";
    for (int multipage = 0; multipage <= 1; ++multipage) {
        const std::string path = blocker + "/out.tif";
        PageSettings s;
        s.multipage = multipage;
        auto writer = std::make_unique<CImageWriter>();
        std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
        EXPECT_EQ(WritePage(*writer, page, kPageW, kPageH, path, s), 0) << multipage;
        writer.reset();
        EXPECT_FALSE(std::filesystem::exists(path)) << multipage;
    }
    EXPECT_EQ(dir.Listing(), "plain-file");
}

// A first page that cannot be loaded leaves no file; the next page starts it.
TEST(TiffWriter, MultipageFileWithoutPagesIsNotLeftBehind)
{
    TempFolder dir;
    const std::string path = dir.Path("book.tif");
    auto writer = std::make_unique<CImageWriter>();
    PageSettings s;
    s.multipage = 1;
    std::vector<uint8_t> broken = MakePageImage(kPageW, kPageH, TestPageColour);
    broken[14 + 14] = 32;  // biBitCount: not a page image
    EXPECT_EQ(WritePage(*writer, broken, kPageW, kPageH, path, s), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
    EXPECT_EQ(WritePage(*writer, page, kPageW, kPageH, path, s), 1);
    writer.reset();
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(TIFFNumberOfDirectories(t.get()), 1);
    t.reset();
    ExpectTiffinfoClean(path, "after a broken first page");
}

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

TEST(TiffEncoder, FailuresKeepTheirTextAndAFailedPageLeavesTheFileGoing)
{
    TempFolder dir;
    CxImageTIF encoder;
    EXPECT_FALSE(encoder.Encode(nullptr, true));
    EXPECT_STREQ(encoder.GetLastError(), "null file handler");

    const std::string path = dir.Path("pages.tif");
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
    const std::string readOnly = dir.Path("read-only.tif");
    std::ofstream(readOnly).close();
    FILE* input = fopen(readOnly.c_str(), "rb");
    ASSERT_TRUE(input);
    EXPECT_FALSE(encoder.Encode(input, false));
    EXPECT_STREQ(encoder.GetLastError(), "initialization fail");
    fclose(input);
}

TEST(TiffEncoder, FailedSinglePageFileIsRemoved)
{
    TempFolder dir;
    const std::string path = dir.Path("broken.tif");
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

}  // namespace
