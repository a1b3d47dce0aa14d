// TIFF pages written by the page writer and the kit's TIFF object, read back with libtiff
// and checked with libtiff's own tools.
#include "engine/image_writer.h"
#include "tests/imaging/page_image_builder.h"
#include "tests/imaging/tiff_reading.h"
#include "tests/support/run_program.h"
#include "tests/engine/session_support.h"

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
using tiff_reading::Near;
using tiff_reading::OpenForReading;
using tiff_reading::Raster;
using tiff_reading::ExpectTiffinfoClean;
using tiff_reading::TiffPtr;

// Writes small synthetic pages through CImageWriter, reopens the TIFF files with libtiff and
// checks their tags, decoded pixels and page structure. TestPageColour defines the picture,
// PageSettings holds the writer options, and WritePage applies them before calling Write. The
// table test runs depth and compression pairs through this path; later tests cover multi-page
// files, plates, resizing and failed writes. A multi-page file appears only when its writer is
// destroyed, so those tests reset the writer before they open the file or look for leftovers.
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0};

// 64 x 48: a band of black strokes on white, then red, white and black blocks of 16 x 16
// (on JPEG block bounds), then white.
constexpr int kPageW = 64, kPageH = 48;
// Pure function of the position, so tests can name a pixel and know its colour. Along row 24, for
// example, x 0..15 is red, 16..31 white, 32..47 black and 48..63 white.
Rgb TestPageColour(int x, int y)
{
    if (y < 16) {
        // The vertical stroke covers x 8..11 through all 16 rows of the band; the horizontal one
        // covers x 16..47 in rows 4 and 5 only. Row 1 thus crosses just the vertical stroke, which
        // the bilevel test relies on.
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

// The defaults describe a single colour page with automatic compression, which the table below
// expects to come out as JPEG with YCbCr. A test changes only the fields it is about.
struct PageSettings {
    int depth = 24;
    int compression = PCCOMP_AUTO;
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
    // The page goes in as a bare pointer with its length; callers here keep the vector alive until
    // Write has returned.
    writer.Configure(width, height, s.depth, s.grey, PCFMT_TIF, page.data(),
                     static_cast<int64_t>(page.size()), s.multipage, s.plate);
    writer.SetCompression(s.compression);
    writer.SetQuality(s.quality);
    // The table test reads this 150 back from the resolution tags, so the two have to change
    // together.
    writer.SetDpiX(150);
    writer.SetDpiY(150);
    writer.SetColourShift(s.shift[0], s.shift[1], s.shift[2]);
    writer.SetRotation(0);
    return writer.Write(path.c_str());
}

// The writer is local and is destroyed before the caller continues, so whatever it does on
// destruction is done by the time a test opens the file. Tests that need several pages in one file
// call WritePage with a writer of their own instead.
int WriteTestPage(const std::string& path, const PageSettings& s)
{
    std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
    CImageWriter writer;
    return WritePage(writer, page, kPageW, kPageH, path, s);
}


// For tags that hold a single 16-bit value; other types need their own variable, as the float
// resolutions do. TIFFGetField leaves v alone when the tag is not set, so an absent tag reads as
// 0.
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

// ---------------------------------------------------------------------------

struct TableCase {
    // The first three fields are what the writer is asked for, the rest what the file must then
    // say. The row {4, PCCOMP_JPEG, 0, ...} asks for 16 colours with JPEG and expects LZW, RGB, 8
    // bits, 3 samples and a predictor.
    int depth, compression, grey;
    // Bits are counted per sample, so a 24-bit page is 8 bits with 3 samples.
    uint16_t wantCompression, wantPhotometric, wantBits, wantSamples;
    // Set on the LZW rows with 8-bit samples; the LZW rows with 1 or 4 bits expect no predictor
    // tag.
    bool wantPredictor;
};

// Any code outside the named ones.
constexpr int kOtherCode = 8;

// Each depth runs through the same ten compression codes with grey off; two further rows, at
// depths 4 and 8, turn grey on. The three inputs also make up the file name and the label, so a
// new row needs a combination not yet listed.
const TableCase kTable[] = {
    // bilevel: Group 4 by default, also for JPEG and PackBits; always 0 = white
    {1, PCCOMP_NONE, 0, COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, PCCOMP_LZW, 0, COMPRESSION_LZW, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, PCCOMP_JPEG, 0, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, PCCOMP_PACKBITS, 0, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, PCCOMP_CCITT_G4, 0, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, PCCOMP_CCITT_G3, 0, COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, PCCOMP_RLE, 0, COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, PCCOMP_ZIP, 0, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, PCCOMP_AUTO, 0, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    {1, kOtherCode, 0, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, false},
    // 16 colours: JPEG skips the reduction, so the page stays colour with LZW
    {4, PCCOMP_NONE, 0, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, PCCOMP_LZW, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, PCCOMP_JPEG, 0, COMPRESSION_LZW, PHOTOMETRIC_RGB, 8, 3, true},
    {4, PCCOMP_PACKBITS, 0, COMPRESSION_PACKBITS, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, PCCOMP_CCITT_G4, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, PCCOMP_CCITT_G3, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, PCCOMP_RLE, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, PCCOMP_ZIP, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, PCCOMP_AUTO, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, kOtherCode, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 4, 1, false},
    {4, PCCOMP_JPEG, 1, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 8, 1, true},
    // 256 colours: JPEG is always grey
    {8, PCCOMP_NONE, 0, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 8, 1, false},
    {8, PCCOMP_LZW, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 8, 1, true},
    {8, PCCOMP_JPEG, 0, COMPRESSION_JPEG, PHOTOMETRIC_MINISBLACK, 8, 1, false},
    {8, PCCOMP_PACKBITS, 0, COMPRESSION_PACKBITS, PHOTOMETRIC_PALETTE, 8, 1, false},
    {8, PCCOMP_CCITT_G4, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 8, 1, true},
    {8, PCCOMP_CCITT_G3, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 8, 1, true},
    {8, PCCOMP_RLE, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 8, 1, true},
    {8, PCCOMP_ZIP, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 8, 1, true},
    {8, PCCOMP_AUTO, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 8, 1, true},
    {8, kOtherCode, 0, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 8, 1, true},
    {8, PCCOMP_LZW, 1, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 8, 1, true},
    // colour: JPEG with YCbCr unless none, LZW or PackBits
    {24, PCCOMP_NONE, 0, COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 3, false},
    {24, PCCOMP_LZW, 0, COMPRESSION_LZW, PHOTOMETRIC_RGB, 8, 3, true},
    {24, PCCOMP_JPEG, 0, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, false},
    {24, PCCOMP_PACKBITS, 0, COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 8, 3, false},
    {24, PCCOMP_CCITT_G4, 0, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, false},
    {24, PCCOMP_CCITT_G3, 0, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, false},
    {24, PCCOMP_RLE, 0, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, false},
    {24, PCCOMP_ZIP, 0, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, false},
    {24, PCCOMP_AUTO, 0, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, false},
    {24, kOtherCode, 0, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, false},
};

// The colour a reader should see for a page colour, and how far off it may be.
void ExpectColours(const Raster& raster, const TableCase& c, const std::string& label)
{
    const bool bilevel = c.wantBits == 1;
    const bool grey = c.wantPhotometric == PHOTOMETRIC_MINISBLACK;
    // JPEG changes sample values slightly, hence the wider margin; the other codecs are lossless
    // and need room for rounding only.
    const int tolerance = c.wantCompression == COMPRESSION_JPEG ? 6 : 1;
    // Pure red has a luma of 0.299 * 255, about 76, which is the expected grey; on a bilevel page
    // the block is expected to turn black.
    const Rgb redSeen = bilevel ? kBlack : grey ? Rgb{76, 76, 76} : kRed;
    // The points lie inside their areas, so a blurred edge does not decide the result. (8, 24) is
    // the middle of the red block, and (9, 1) is one pixel inside the vertical stroke.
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
        // Fields not set here keep their defaults: quality 90, single page, no plate.
        PageSettings s;
        s.depth = c.depth;
        s.compression = c.compression;
        s.grey = c.grey;
        // An ASSERT ends the whole table at the first page that is not written; the label tells
        // which row that was.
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
        // Resolutions are read as floats, so Tag16 does not fit them.
        float xres = 0, yres = 0;
        TIFFGetField(t.get(), TIFFTAG_XRESOLUTION, &xres);
        TIFFGetField(t.get(), TIFFTAG_YRESOLUTION, &yres);
        EXPECT_EQ(xres, 150.0f) << label;
        EXPECT_EQ(yres, 150.0f) << label;
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH) << label;

        if (c.wantPhotometric == PHOTOMETRIC_PALETTE) {
            // libtiff hands out pointers to its own arrays: they are not freed here and are valid
            // only while t is open.
            uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
            ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_COLORMAP, &red, &green, &blue), 1) << label;
            bool sawRed = false;
            // A colour map has one entry per sample value: 16 at 4 bits, 256 at 8 bits.
            for (int i = 0; i < (1 << c.wantBits); ++i) {
                // TIFF colour maps are 16 bits wide. Multiplying an 8-bit level by 257 spreads it
                // over the full range, 255 * 257 = 65535, so a remainder would mean another
                // scaling, such as a plain shift by 8 that gives 65280.
                EXPECT_EQ(red[i] % 257, 0) << label << " entry " << i;
                EXPECT_EQ(green[i] % 257, 0) << label << " entry " << i;
                EXPECT_EQ(blue[i] % 257, 0) << label << " entry " << i;
                // The red block has to survive the reduction as one exact palette entry; its
                // position in the map is left open.
                sawRed |= red[i] == 65535 && green[i] == 0 && blue[i] == 0;
            }
            EXPECT_TRUE(sawRed) << label;
        }
        if (c.wantPhotometric == PHOTOMETRIC_YCBCR) {
            uint16_t h = 0, v = 0;
            // 1 by 1 means chroma is stored at full resolution.
            TIFFGetField(t.get(), TIFFTAG_YCBCRSUBSAMPLING, &h, &v);
            EXPECT_EQ(h, 1) << label;
            EXPECT_EQ(v, 1) << label;
            EXPECT_EQ(Tag16(t.get(), TIFFTAG_YCBCRPOSITIONING), YCBCRPOSITION_CENTERED) << label;
            float* ref = nullptr;
            ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_REFERENCEBLACKWHITE, &ref), 1) << label;
            // Pairs of black and white reference for Y, Cb and Cr: full-range luma, with both
            // chroma channels centred on 128.
            const float wantRef[6] = {0, 255, 128, 255, 128, 255};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(ref[i], wantRef[i]) << label << " reference " << i;
        }

        // The tags could agree while the strips do not, so the pixels are decoded and checked too.
        Raster raster;
        ASSERT_TRUE(raster.Read(t.get())) << label;
        ASSERT_EQ(raster.width, static_cast<uint32_t>(kPageW)) << label;
        ASSERT_EQ(raster.height, static_cast<uint32_t>(kPageH)) << label;
        ExpectColours(raster, c, label);
        // Closes the file before the outside tool opens it.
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
    s.compression = PCCOMP_NONE;  // uncompressed, so the stored bits can be read as they are
    ASSERT_EQ(WriteTestPage(path, s), 1);
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    // 64 pixels at one bit each make 8 bytes.
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(t.get())));
    ASSERT_EQ(TIFFReadScanline(t.get(), row.data(), 1, 0), 1);
    // Row 1: x 8..11 black, the rest white.
    EXPECT_EQ(row[0], 0x00);
    // The leftmost pixel is the highest bit, so x 8..11 are the upper four bits of byte 1:
    // 11110000. With 1 as white, the same row would give 0x0F here and 0xFF elsewhere.
    EXPECT_EQ(row[1], 0xF0);
    for (size_t i = 2; i < row.size(); ++i)
        EXPECT_EQ(row[i], 0x00) << "byte " << i;
}



// The decoded samples of the colour page are the YCbCr codes, within JPEG's loss.
TEST(TiffWriter, ColourJpegCarriesRawYCbCr)
{
    TempFolder dir;
    const std::string path = dir.Path("ycbcr.tif");
    PageSettings s;
    // Best quality keeps the loss small enough for the margin of 2 used below.
    s.quality = 100;
    ASSERT_EQ(WriteTestPage(path, s), 1);
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    ASSERT_EQ(Tag16(t.get(), TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_YCBCR);
    // Raw mode makes libtiff return the stored Y, Cb, Cr samples; the RGB mode would convert them
    // and hide what the file holds.
    TIFFSetField(t.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RAW);
    // Three full samples per pixel, 192 bytes a row, which the 3 * x offsets below depend on.
    ASSERT_EQ(TIFFScanlineSize(t.get()), 3 * kPageW);
    std::vector<uint8_t> row(3 * kPageW);
    // Compressed rows are read in order from the top. Each read overwrites the last, so row ends
    // up holding row 24, the middle of the coloured blocks.
    for (uint32_t y = 0; y <= 24; ++y)
        ASSERT_EQ(TIFFReadScanline(t.get(), row.data(), y, 0), 1) << y;
    // Each spot is the middle of a block. Red works out as Y = 0.299 * 255 = 76, Cb = 128 - 0.1687
    // * 255 = 85 and Cr = 128 + 0.5 * 255, held at 255. White and black have neutral chroma, 128.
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
    // Held by pointer so that the test can destroy the writer, and so finish the file, before
    // reading it.
    auto writer = std::make_unique<CImageWriter>();
    std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
    PageSettings s;
    s.multipage = 1;
    const int depths[3] = {1, 8, 24};
    // The same writer and path are used for each page; that is how the pages end up in one file.
    for (int depth : depths) {
        s.depth = depth;
        ASSERT_EQ(WritePage(*writer, page, kPageW, kPageH, path, s), 1) << depth;
    }
    // The file takes its name only once the writer has finished it.
    EXPECT_FALSE(std::filesystem::exists(path));
    writer.reset();

    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    ASSERT_EQ(TIFFNumberOfDirectories(t.get()), 3);
    for (int n = 1; n <= 3; ++n) {
        // Directories count from 0 and page numbers from 1, so page 1 is directory 0.
        ASSERT_EQ(TIFFSetDirectory(t.get(), static_cast<tdir_t>(n - 1)), 1);
        // A start value that is neither of the expected ones, so a field left unwritten cannot
        // pass.
        uint32_t subfile = 99;
        ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_SUBFILETYPE, &subfile), 1);
        EXPECT_EQ(subfile, static_cast<uint32_t>(FILETYPE_PAGE)) << n;
        uint16_t number = 0, count = 0;
        ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_PAGENUMBER, &number, &count), 1);
        EXPECT_EQ(number, n);
        // The count is the number of pages so far, not the final total: page 2 of this file
        // carries 2 and 2.
        EXPECT_EQ(count, n);
        char* name = nullptr;
        ASSERT_EQ(TIFFGetField(t.get(), TIFFTAG_PAGENAME, &name), 1);
        EXPECT_EQ(std::string(name), "Page " + std::to_string(n));
        // The 8-bit page and the 24-bit page both have 8 bits per sample; only the first page is
        // bilevel.
        EXPECT_EQ(Tag16(t.get(), TIFFTAG_BITSPERSAMPLE), n == 1 ? 1 : 8) << n;
        Raster raster;
        ASSERT_TRUE(raster.Read(t.get())) << n;
        // The margin is the one for JPEG, because the 24-bit page uses automatic compression.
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
    // The tag must be present with the value 0; leaving it out would fail here.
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
        // Whether the stroke pixel should still be black. A shift of 200,200,200 is applied and
        // must leave it white; -1,200,200 has a negative component, so the whole shift is dropped
        // and the stroke stays.
        bool strokesStay;
    } cases[] = {{{0, 0, 0}, true}, {{200, 200, 200}, false}, {{-1, 200, 200}, true}, {{200, 200, -5}, true}};
    int i = 0;
    for (const Case& c : cases) {
        const std::string label = "shift " + std::to_string(c.shift[0]) + "," + std::to_string(c.shift[1]) +
                                  "," + std::to_string(c.shift[2]);
        // Each case gets its own file, plate0.tif to plate3.tif.
        const std::string path = dir.Path("plate" + std::to_string(i++) + ".tif");
        PageSettings s;
        s.depth = 24;
        s.compression = PCCOMP_JPEG;  // ignored: plates are LZW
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
        // Plates hold pure black and white under lossless LZW, so no margin is allowed.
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
    // Configured directly because WritePage sets the rotation to 0 and has no output size.
    writer.Configure(kPageW, kPageH, 24, 0, PCFMT_TIF, page.data(), static_cast<int64_t>(page.size()), 0, 0);
    writer.SetCompression(PCCOMP_LZW);
    writer.SetRotation(90);
    writer.SetOutputSize(30, 20);
    ASSERT_EQ(writer.Write(path.c_str()), 1);
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    uint32_t w = 0, h = 0;
    TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h);
    // The requested size describes the finished page. A quarter turn makes 64 x 48 into 48 x 64,
    // yet width and height must come out as 30 and 20, not exchanged.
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
        // All cases can share one name, since each must leave the folder empty.
        const std::string path = dir.Path("huge.tif");
        std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
        auto writer = std::make_unique<CImageWriter>();
        writer->Configure(kPageW, kPageH, 24, 0, PCFMT_TIF, page.data(),
                          static_cast<int64_t>(page.size()), c.multipage, c.plate);
        writer->SetCompression(PCCOMP_LZW);
        // The largest 32-bit int on both sides, far beyond what can be allocated as a picture.
        writer->SetOutputSize(2147483647, 2147483647);
        EXPECT_EQ(writer->Write(path.c_str()), 0) << c.label;
        // Destroyed before the folder is listed, so that anything written on closing would show up
        // too.
        writer.reset();
        // Listing the folder also catches a leftover under another name, which a check of path
        // alone would miss.
        EXPECT_EQ(dir.Listing(), "") << c.label;
    }
}

TEST(TiffWriter, UnwritablePathFailsAndLeavesNothing)
{
    TempFolder dir;
    const std::string blocker = dir.Path("plain-file");
    // The temporary stream closes at the end of the statement, so the file exists from here on.
    std::ofstream(blocker) << "x";
    for (int multipage = 0; multipage <= 1; ++multipage) {
        // Uses a plain file as if it were a folder. Opening such a path fails whatever rights the
        // user has, which a read-only folder would not ensure for root.
        const std::string path = blocker + "/out.tif";
        PageSettings s;
        s.multipage = multipage;
        auto writer = std::make_unique<CImageWriter>();
        std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
        EXPECT_EQ(WritePage(*writer, page, kPageW, kPageH, path, s), 0) << multipage;
        writer.reset();
        EXPECT_FALSE(std::filesystem::exists(path)) << multipage;
    }
    // Only the blocker may remain after both the single-page and the multi-page attempt.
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
    // The file header takes 14 bytes and biBitCount lies 14 bytes into the info header, so this is
    // byte 28, the low byte of the depth. The pixel data stays as it was.
    broken[14 + 14] = 32;  // biBitCount: not a page image
    EXPECT_EQ(WritePage(*writer, broken, kPageW, kPageH, path, s), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    std::vector<uint8_t> page = MakePageImage(kPageW, kPageH, TestPageColour);
    // The same writer goes on after the failure, so the failed page must not have left it in a
    // state that blocks later ones.
    EXPECT_EQ(WritePage(*writer, page, kPageW, kPageH, path, s), 1);
    writer.reset();
    TiffPtr t = OpenForReading(path);
    ASSERT_TRUE(t);
    // One directory: the failed page added nothing to the file.
    EXPECT_EQ(TIFFNumberOfDirectories(t.get()), 1);
    t.reset();
    ExpectTiffinfoClean(path, "after a broken first page");
}




}  // namespace
