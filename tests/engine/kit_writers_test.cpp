// The page writers of the kit formats, through CImageWriter, read back by independent readers.
#include "engine/image_writer.h"
#include "tests/imaging/page_image_builder.h"
#include "engine/pdf_document.h"
#include "tests/imaging/reader_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

using readers::PnmTool;
using readers::ReaderCommand;
using readers::Decoded;
using testkit::MakePageImage;
using testkit::Rgb;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;

// A page like a rendered one: white paper, black text-like strokes, flat colour
// areas, a grey ramp and a photo-like corner.
Rgb SyntheticPixel(int x, int y)
{
    // Text lines of "glyphs": vertical stems and bars in a 6-pixel cell.
    if (y >= 10 && y < 60 && x >= 10 && x < 230 && (y - 10) % 12 < 8) {
        // Text lines repeat every 12 rows and fill the first 8, so cy runs from 0 to 7; cx is the
        // column inside a 6-pixel cell counted from x = 10.
        const int cx = (x - 10) % 6, cy = (y - 10) % 12;
        // Every fourth cell stays blank, like a gap between words. At y = 12, x = 16 has cx 0 and
        // x / 6 = 2 and is black, while x = 22 also has cx 0 but x / 6 = 3, so it stays white.
        if ((x / 6) % 4 != 3 && (cx == 0 || (cy == 0 && cx < 4) || (cy == 7 && (x / 6) % 2 == 0)))
            return Rgb{0, 0, 0};
    }
    if (y >= 70 && y < 100) {
        if (x < 60)
            return Rgb{220, 30, 30};
        if (x < 120)
            return Rgb{30, 160, 40};
        if (x < 180)
            return Rgb{20, 40, 200};
        // From x = 180 to 239 the grey level equals x, which gives 60 different greys in this
        // band.
        return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(x), static_cast<uint8_t>(x)};
    }
    // The casts wrap at 256: x = 150 gives 450, stored as 194. The result is a dense mix of
    // colours, far more than a 256-entry palette holds, so reduction to a palette has real work to
    // do.
    if (y >= 110 && x >= 150)
        return Rgb{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 2), static_cast<uint8_t>(x + y)};
    // A grey ramp from 18 at x = 10 to 253 at x = 139. It and the ramp above keep more than 16
    // levels in the page, which the grey checks below count on.
    if (y >= 110 && y < 150 && x >= 10 && x < 140)
        return Rgb{static_cast<uint8_t>(x * 255 / 140), static_cast<uint8_t>(x * 255 / 140),
                   static_cast<uint8_t>(x * 255 / 140)};
    return Rgb{255, 255, 255};
}

// The tests build a new page for each write, because the writer changes the header of the page it
// is given.
std::vector<uint8_t> SyntheticPage(int width = kWidth, int height = kHeight)
{
    return MakePageImage(width, height, SyntheticPixel);
}

// The page's pixels as a reader would print them: red, green, blue, top row first.
std::vector<uint8_t> PageRgb(int width = kWidth, int height = kHeight)
{
    // Computed from SyntheticPixel and not from the stored page, so a slip in row order or channel
    // order on the way through a file shows as a difference.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = SyntheticPixel(x, y);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    return rgb;
}

// The defaults ask for a 24-bit colour page at 150 dpi, unturned. An output size of 0 means that
// no size is passed on and the page keeps its own.
struct Settings {
    int depth = 24;
    int grey = 0;
    int compression = PCCOMP_AUTO;
    int quality = 75;
    int dpiX = 150;
    int dpiY = 150;
    int rotation = 0;
    int outWidth = 0;
    int outHeight = 0;
};

// The session's calling order for one page.
int WritePage(std::vector<uint8_t>& page, int width, int height, int format, const std::string& path,
              const Settings& s)
{
    // Configure comes first because a resolution set before it is not stored. Write comes last,
    // since it uses everything set before. The result is 1 for a written page and 0 for a failed
    // one.
    CImageWriter writer;
    writer.Configure(width, height, s.depth, s.grey, format, page.data(),
                     static_cast<int64_t>(page.size()), 0, 0);
    writer.SetCompression(s.compression);
    writer.SetQuality(s.quality);
    writer.SetDpiX(s.dpiX);
    writer.SetDpiY(s.dpiY);
    writer.SetColourShift(0, 0, 0);
    writer.SetRotation(s.rotation);
    // Both sides have to be given; a single one is dropped here and never reaches the writer.
    if (s.outWidth > 0 && s.outHeight > 0)
        writer.SetOutputSize(s.outWidth, s.outHeight);
    return writer.Write(path.c_str());
}

struct Format {
    int code;
    const char* extension;
    // The programs are run in order on the file, whose path stands where "{}" is. The second part
    // names the file the picture ends up in, and is empty for a tool that prints it to standard
    // output.
    ReaderCommand reader;  // none for SKA
};

// PGX takes two steps because opj_decompress reads JPEG 2000 and not PGX: opj_compress first packs
// the file, then the result is unpacked to a PGM. TIFF has no row here, so the loops over this
// table do not cover it.
const Format kFormats[] = {
    {1, "bmp", PnmTool("bmptopnm")},
    {2, "gif", PnmTool("giftopnm")},
    {3, "jpg", PnmTool("jpegtopnm")},
    {4, "png", PnmTool("pngtopnm")},
    {5, "ico", ReaderCommand{{{"gm", "convert", "ico:{}", "ppm:-"}}, ""}},
    {7, "tga", PnmTool("tgatoppm")},
    {8, "pcx", PnmTool("pcxtoppm")},
    {9, "wbmp", PnmTool("wbmptopbm")},
    {11, "jp2", ReaderCommand{{{"opj_decompress", "-i", "{}", "-o", "{}.pnm"}}, "{}.pnm"}},
    {12, "j2k", ReaderCommand{{{"opj_decompress", "-i", "{}", "-o", "{}.pnm"}}, "{}.pnm"}},
    {13, "pgx", ReaderCommand{{{"opj_compress", "-n", "1", "-i", "{}", "-o", "{}.j2k"}, {"opj_decompress", "-i", "{}.j2k", "-o", "{}.pgm"}}, "{}.pgm"}},
    {14, "pnm", PnmTool("pamtopnm")},
    {15, "ras", PnmTool("rasttopnm")},
    {16, "jbg", PnmTool("jbgtopbm")},
    {18, "ska", {}},
};

// A code that is not in the table gives the first row, BMP. A new test case therefore needs its
// format listed above, or its file would be named and read as a BMP.
const Format& FormatOf(int code)
{
    for (const Format& f : kFormats)
        if (f.code == code)
            return f;
    return kFormats[0];
}

// SKA has no reader but ours; its layout is documented with the encoder.
Decoded ReadSka(const std::string& file)
{
    // Each early return hands back the result before ok is set, so a file of the wrong size counts
    // as unreadable.
    Decoded d;
    const std::string data = readers::ReadFile(file);
    if (data.size() < 9)
        return d;
    auto u8 = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
    // Width and height are 16-bit fields with the low byte first.
    d.width = u8(0) | u8(1) << 8;
    d.height = u8(2) | u8(3) << 8;
    // The depth byte is an exponent: 2 means 4 bits per pixel and 3 means 8.
    const int bpp = 1 << u8(4);
    const size_t colours = size_t(1) << bpp;
    const size_t rowBytes = (size_t(d.width) * bpp + 7) / 8;
    // The size must match to the byte: 9 header bytes, 4 per palette entry, and rows rounded up to
    // whole bytes without further padding. A 240 x 160 page at 4 bits takes 9 + 64 + 120 * 160 =
    // 19273 bytes. This check also keeps each offset computed in the loops inside the data.
    if (data.size() != 9 + 4 * colours + rowBytes * d.height)
        return d;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const uint8_t byte = u8(9 + 4 * colours + y * rowBytes + x * bpp / 8);
            // At 4 bits the left pixel of a pair is the high half of the byte. Pixel x = 5 lies in
            // byte 5 * 4 / 8 = 2 of its row and, being odd, is the low half. At 1 bit the leftmost
            // pixel is the highest bit.
            const unsigned index = bpp == 8 ? byte : bpp == 4 ? ((x & 1) ? byte & 15 : byte >> 4)
                                                              : (byte >> (7 - x % 8)) & 1;
            const size_t entry = 9 + 4 * index;
            // Palette entries hold blue, green, red and a fourth byte that is skipped; the order
            // is turned round here to match PageRgb.
            d.rgb.insert(d.rgb.end(), {u8(entry + 2), u8(entry + 1), u8(entry)});
        }
    d.channels = 3;
    d.type = static_cast<char>('0' + bpp);  // bits per pixel, for the test only
    d.ok = true;
    return d;
}

Decoded ReadBack(int code, const std::string& file)
{
    const Format& f = FormatOf(code);
    // An empty program list is how the table marks SKA, which is decoded in this process.
    if (f.reader.programs.empty())
        return ReadSka(file);
    return readers::DecodeWith(f.reader, file);
}

// Lists the programs that kFormats uses. A new reader in the table needs its tool added here as
// well, for the tests that go through all formats.
#define REQUIRE_ALL_READERS()                                                                       \
    REQUIRE_TOOLS("bmptopnm", "giftopnm", "jpegtopnm", "pngtopnm", "gm", "tgatoppm", "pcxtoppm",    \
                  "wbmptopbm", "opj_decompress", "opj_compress", "pamtopnm", "rasttopnm", "jbgtopbm")

// The cast keeps bytes from 0x80 up positive, so the GIF flags 0xF7 compare as 247. An index past
// the end gives 0 and reads nothing.
uint8_t ByteAt(const std::string& data, size_t i)
{
    return i < data.size() ? static_cast<uint8_t>(data[i]) : 0;
}

TEST(KitWriters, EveryFormatWritesThePageAtTheRequestedDepth)
{
    REQUIRE_ALL_READERS();
    readers::TempFolder folder;
    const std::vector<uint8_t> original = PageRgb();
    // What comes back: exact pixels, at most so many colours, grey only, or close to the page.
    enum Expect { Exact, Colours2, Colours16, Colours256, Close, GreyOnly, GreyClose };
    // Several rows expect something other than the depth they ask for, because the format settles
    // it. TGA at 4 stays true colour and must match exactly, SKA at 1 is raised to 16 colours, and
    // WBMP and JBG come out in two colours even from 24. Rows with carriesDpi false get no
    // resolution check.
    const struct {
        int format;
        int depth;
        int grey;
        Expect expect;
        bool carriesDpi;
    } cases[] = {
        {PCFMT_BMP, 24, 0, Exact, true},           {PCFMT_BMP, 8, 1, GreyOnly, true},
        {PCFMT_BMP, 1, 1, Colours2, true},         {PCFMT_BMP, 4, 0, Colours16, true},
        {PCFMT_GIF, 24, 0, Colours256, false},     {PCFMT_GIF, 1, 0, Colours2, false},
        {PCFMT_JPG, 24, 0, Close, true},           {PCFMT_JPG, 1, 1, GreyClose, true},
        {PCFMT_PNG, 24, 0, Exact, true},           {PCFMT_PNG, 4, 0, Colours16, true},
        {PCFMT_PNG, 8, 1, GreyOnly, true},         {PCFMT_ICO, 24, 0, Exact, false},
        {PCFMT_ICO, 8, 0, Colours256, false},      {PCFMT_TGA, 24, 0, Exact, false},
        {PCFMT_TGA, 8, 1, GreyOnly, false},        {PCFMT_TGA, 8, 0, Colours256, false},
        {PCFMT_TGA, 4, 0, Exact, false},           {PCFMT_PCX, 24, 0, Exact, true},
        {PCFMT_PCX, 4, 0, Colours16, true},        {PCFMT_PCX, 1, 0, Colours2, true},
        {PCFMT_WBMP, 24, 0, Colours2, false},      {PCFMT_JP2, 24, 0, Close, false},
        {PCFMT_JP2, 8, 1, GreyClose, false},       {PCFMT_JPC, 24, 0, Close, false},
        {PCFMT_PGX, 24, 0, GreyOnly, false},       {PCFMT_PNM, 24, 0, Exact, false},
        {PCFMT_PNM, 4, 1, GreyOnly, false},        {PCFMT_RAS, 24, 0, Exact, false},
        {PCFMT_RAS, 24, 1, GreyOnly, false},       {PCFMT_JBG, 24, 0, Colours2, false},
        {PCFMT_SKA, 24, 0, Colours256, false},     {PCFMT_SKA, 1, 0, Colours16, false},
    };
    for (const auto& c : cases) {
        const Format& f = FormatOf(c.format);
        SCOPED_TRACE(std::string(f.extension) + " depth " + std::to_string(c.depth) + " grey " +
                     std::to_string(c.grey));
        std::vector<uint8_t> page = SyntheticPage();
        // Cases of one format share a file name and overwrite each other. The assertion on the
        // write stops the test before an older file could be read in place of a failed one.
        const std::string file = folder.File("page." + std::string(f.extension));
        Settings s;
        s.depth = c.depth;
        s.grey = c.grey;
        // Differs from the horizontal 150, so swapped axes are noticed.
        s.dpiY = 200;
        ASSERT_EQ(WritePage(page, kWidth, kHeight, c.format, file, s), 1);
        const Decoded d = ReadBack(c.format, file);
        ASSERT_TRUE(d.ok) << "the reader could not read the file";
        EXPECT_EQ(d.width, kWidth);
        EXPECT_EQ(d.height, kHeight);
        const size_t colours = readers::CountColours(d.rgb);
        // The lower limits matter as much as the upper ones: a page that came out black and white
        // would satisfy "at most 16" and "all grey" as well. GreyClose checks only that the file
        // has a single channel.
        switch (c.expect) {
        case Exact: EXPECT_TRUE(d.rgb == original) << readers::MeanDifference(d.rgb, original); break;
        case Colours2: EXPECT_LE(colours, 2u); EXPECT_EQ(colours, 2u); break;
        case Colours16: EXPECT_LE(colours, 16u); EXPECT_GT(colours, 2u); break;
        case Colours256: EXPECT_LE(colours, 256u); EXPECT_GT(colours, 16u); break;
        case Close: EXPECT_LT(readers::MeanDifference(d.rgb, original), 16.0); break;
        case GreyOnly: EXPECT_TRUE(readers::AllGrey(d.rgb)); EXPECT_GT(colours, 16u); break;
        case GreyClose: EXPECT_EQ(d.channels, 1); break;
        }
        if (c.carriesDpi) {
            const readers::Identity id = readers::Identify(file);
            // The tolerance is for files that store whole pixels per metre: 150 dpi is 5905.5 per
            // metre, and 5906 reads back as 150.01.
            EXPECT_NEAR(id.dpiX, 150, 0.5);
            EXPECT_NEAR(id.dpiY, 200, 0.5);
        }
    }
}

// Bits per pixel as the files' own headers give them.
TEST(KitWriters, DepthInTheFileHeaders)
{
    REQUIRE_TOOLS("gm");
    readers::TempFolder folder;
    // The offsets follow from the file layouts. The BMP bit count lies 14 bytes into the info
    // header, after the 14-byte file header, so at 28. PNG has 8 signature bytes, 8 of chunk
    // length and name, then width and height, which puts the bit depth at 24 and the colour type
    // at 25. In the GIF flags the low three bits n mean 2^(n+1) colours: 0xF7 has n = 7 and gives
    // 256, 0x80 has n = 0 and gives 2.
    const struct {
        int format;
        int depth;
        int grey;
        size_t offset;  // of the byte that tells the depth or type
        int value;
        const char* what;
    } cases[] = {
        {PCFMT_BMP, 8, 1, 28, 8, "BMP bit count"},
        {PCFMT_BMP, 1, 1, 28, 1, "BMP bit count"},
        {PCFMT_BMP, 4, 0, 28, 4, "BMP bit count"},
        {PCFMT_PNG, 4, 0, 24, 4, "PNG bit depth"},
        {PCFMT_PNG, 4, 0, 25, 3, "PNG palette colour type"},
        {PCFMT_PNG, 8, 1, 25, 0, "PNG grey colour type"},
        {PCFMT_PNG, 24, 0, 25, 2, "PNG RGB colour type"},
        {PCFMT_TGA, 8, 1, 2, 3, "TGA grey image type"},
        {PCFMT_TGA, 8, 0, 2, 1, "TGA colour-mapped image type"},
        {PCFMT_TGA, 4, 0, 2, 2, "TGA true-colour image type (4 gives 24 bits)"},
        {PCFMT_TGA, 1, 0, 16, 24, "TGA bits per pixel (1 gives 24 bits)"},
        {PCFMT_GIF, 24, 0, 10, 0xF7, "GIF screen flags: 256 colours"},
        {PCFMT_GIF, 1, 0, 10, 0x80, "GIF screen flags: 2 colours"},
        {PCFMT_PCX, 4, 0, 65, 4, "PCX planes"},
        {PCFMT_SKA, 1, 0, 4, 2, "SKA depth exponent (1 gives 16 colours)"},
        {18, 24, 0, 4, 3, "SKA depth exponent (24 gives 256 colours)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", depth " + std::to_string(c.depth));
        std::vector<uint8_t> page = SyntheticPage();
        const std::string file = folder.File("page." + std::string(FormatOf(c.format).extension));
        Settings s;
        s.depth = c.depth;
        s.grey = c.grey;
        ASSERT_EQ(WritePage(page, kWidth, kHeight, c.format, file, s), 1);
        EXPECT_EQ(ByteAt(readers::ReadFile(file), c.offset), c.value);
    }
    // "256 Grayscale" BMP: every palette entry is a grey.
    {
        std::vector<uint8_t> page = SyntheticPage();
        const std::string file = folder.File("grey.bmp");
        Settings s;
        s.depth = 8;
        s.grey = 1;
        ASSERT_EQ(WritePage(page, kWidth, kHeight, 1, file, s), 1);
        const std::string data = readers::ReadFile(file);
        for (size_t i = 0; i < 256; ++i) {
            // The palette starts right after the 54 header bytes, with four bytes per entry. Equal
            // blue, green and red make a grey; the fourth byte is not looked at.
            const size_t at = 54 + 4 * i;
            EXPECT_TRUE(ByteAt(data, at) == ByteAt(data, at + 1) && ByteAt(data, at) == ByteAt(data, at + 2))
                << "palette entry " << i;
        }
    }
    // The independent reader agrees on the PNG of depth 4.
    std::vector<uint8_t> page = SyntheticPage();
    const std::string file = folder.File("four.png");
    Settings s;
    s.depth = 4;
    ASSERT_EQ(WritePage(page, kWidth, kHeight, 4, file, s), 1);
    const readers::Identity id = readers::Identify(file);
    EXPECT_NE(id.text.find("bit-depth-orig: 4"), std::string::npos) << id.text;
    // More than two colours shows that the sixteen-colour palette is in use, and not merely a
    // black and white picture stored at depth 4.
    EXPECT_GT(id.colours, 2);
    EXPECT_LE(id.colours, 16);
}

TEST(KitWriters, GifCompressionCodesDecodeToTheSamePixels)
{
    REQUIRE_TOOLS("giftopnm");
    readers::TempFolder folder;
    std::vector<uint8_t> reference;
    size_t sizes[3] = {};
    // The order is relied on below: the first result becomes the reference for the other two, and
    // sizes[1] is the uncompressed file both others are compared with.
    const int codes[] = {PCCOMP_AUTO, PCCOMP_NONE, PCCOMP_RLE};  // LZW, none, RLE
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("compression " + std::to_string(codes[i]));
        std::vector<uint8_t> page = SyntheticPage();
        const std::string file = folder.File("page" + std::to_string(i) + ".gif");
        Settings s;
        s.compression = codes[i];
        ASSERT_EQ(WritePage(page, kWidth, kHeight, 2, file, s), 1);
        sizes[i] = readers::ReadFile(file).size();
        // The three files are compared with each other and not with the page, since reducing to
        // 256 colours has already changed its pixels.
        const Decoded d = readers::DecodeWith(PnmTool("giftopnm"), file);
        ASSERT_TRUE(d.ok);
        if (i == 0)
            reference = d.rgb;
        else
            EXPECT_TRUE(d.rgb == reference);
    }
    // The page has 240 * 160 = 38400 pixels. GIF codes for 8-bit pixels are at least 9 bits long,
    // so without compression the file has to be larger than that.
    EXPECT_GT(sizes[1], size_t(kWidth) * kHeight) << "no compression: more than a byte per pixel";
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[2], sizes[1]);
}

TEST(KitWriters, JpegIsProgressiveAtTheRequestedQuality)
{
    REQUIRE_TOOLS("gm");
    readers::TempFolder folder;
    size_t sizes[2] = {};
    const int qualities[] = {30, 95};
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> page = SyntheticPage();
        const std::string file = folder.File("q" + std::to_string(qualities[i]) + ".jpg");
        Settings s;
        s.quality = qualities[i];
        ASSERT_EQ(WritePage(page, kWidth, kHeight, 3, file, s), 1);
        sizes[i] = readers::ReadFile(file).size();
        const readers::Identity id = readers::Identify(file);
        EXPECT_EQ(id.interlace, "Line") << "progressive";
        // The reader works the quality out from the file, so this shows that the setting reached
        // the encoder and was not only stored.
        EXPECT_NE(id.text.find("Quality: " + std::to_string(qualities[i])), std::string::npos);
    }
    // The same page at quality 30 must take less room than at 95.
    EXPECT_LT(sizes[0], sizes[1]);
}

TEST(KitWriters, OutputSizeAndQuarterTurns)
{
    REQUIRE_ALL_READERS();
    readers::TempFolder folder;
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.extension);
        std::vector<uint8_t> page = SyntheticPage();
        const std::string file = folder.File("big." + std::string(f.extension));
        Settings s;
        // The size describes the finished page, after the turn: 240 x 160 becomes 160 x 240 and is
        // then brought to 800 x 600. Turning last would give 600 x 800 and fail the checks below.
        s.outWidth = 800;
        s.outHeight = 600;
        s.rotation = 90;
        const int written = WritePage(page, kWidth, kHeight, f.code, file, s);
        if (f.code == 5) {  // an icon cannot hold 800 x 600
            // A page the format cannot hold must report 0 and leave no file behind.
            EXPECT_EQ(written, 0);
            EXPECT_FALSE(readers::Exists(file));
            continue;
        }
        ASSERT_EQ(written, 1);
        const Decoded d = ReadBack(f.code, file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, 800);
        EXPECT_EQ(d.height, 600);
    }
    // Without resampling a quarter turn swaps the sides exactly.
    std::vector<uint8_t> page = SyntheticPage();
    const std::string file = folder.File("turned.png");
    Settings s;
    s.rotation = 270;
    ASSERT_EQ(WritePage(page, kWidth, kHeight, 4, file, s), 1);
    const Decoded d = ReadBack(4, file);
    ASSERT_TRUE(d.ok);
    // These two are assertions because the pixel comparison below makes sense only with the
    // expected dimensions.
    ASSERT_EQ(d.width, kHeight);
    ASSERT_EQ(d.height, kWidth);
    const std::vector<uint8_t> original = PageRgb();
    // Turned left: the top-right pixel of the page is the top-left one of the file.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.rgb[i], original[(kWidth - 1) * 3 + i]);
}

TEST(KitWriters, PagesBeyondTheHeaderLimitsAreRefused)
{
    REQUIRE_TOOLS("gm");
    readers::TempFolder folder;
    // GIF, TGA and PCX keep the width in 16 bits, so 65536 does not fit; for JPEG the last
    // accepted width is 65500 and for icons 256. Each limit is tried on both sides, with the
    // widest page that fits and the first that does not.
    const struct {
        int format;
        int width;
        bool fits;
    } cases[] = {
        {2, 65536, false}, {7, 65536, false}, {8, 65536, false}, {3, 65501, false}, {5, 257, false},
        {2, 65535, true},  {7, 65535, true},  {3, 65500, true},  {5, 256, true},
        // A PCX line holds an even number of bytes in a 16-bit field: 24-bit pages stop at 65534.
        {8, 65535, false}, {8, 65534, true},
    };
    for (const auto& c : cases) {
        const Format& f = FormatOf(c.format);
        SCOPED_TRACE(std::string(f.extension) + " width " + std::to_string(c.width));
        // One row is enough to reach the width limits and keeps the page small. Red holds the low
        // byte of x and blue the high byte, so the colour differs at each position.
        std::vector<uint8_t> page = MakePageImage(c.width, 1, [](int x, int) {
            return Rgb{static_cast<uint8_t>(x), 0, static_cast<uint8_t>(x >> 8)};
        });
        const std::string file = folder.File("wide." + std::string(f.extension));
        const int written = WritePage(page, c.width, 1, c.format, file, Settings{});
        EXPECT_EQ(written, c.fits ? 1 : 0);
        // A refused page must not leave an empty or partial file either.
        EXPECT_EQ(readers::Exists(file), c.fits);
        if (c.fits) {
            const readers::Identity id = readers::Identify(file);
            EXPECT_EQ(id.width, c.width);
            EXPECT_EQ(id.height, 1);
            // The name depends only on the extension, so a file left here could be taken for the
            // output of a later case of the same format.
            std::remove(file.c_str());
        }
    }
}

TEST(KitWriters, WriteFailureLeavesNothing)
{
    readers::TempFolder folder;
    // A regular file stands where the path needs a folder, so no writer can create its output
    // there, whatever the rights of the user.
    const std::string blocker = folder.File("plain-file");
    std::FILE* f = std::fopen(blocker.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        // 240 x 160 fits each format in the table, icons included, so the expected 0 comes from
        // the path and not from a size limit.
        std::vector<uint8_t> page = SyntheticPage();
        const std::string file = blocker + "/page." + format.extension;
        EXPECT_EQ(WritePage(page, kWidth, kHeight, format.code, file, Settings{}), 0);
    }
}

// Pages rendered from the fixture PDFs, when the build made them.
TEST(KitWriters, RenderedFixturePages)
{
    REQUIRE_ALL_READERS();
    std::vector<std::string> pdfs;
    if (DIR* dir = opendir(TESS_FIXTURE_DIR)) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // The length test leaves out a file named just ".pdf" and keeps the subtraction from
            // going below zero.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                pdfs.push_back(std::string(TESS_FIXTURE_DIR) + "/" + name);
        }
        closedir(dir);
    }
    if (pdfs.empty())
        GTEST_SKIP() << "no fixture PDFs in " << TESS_FIXTURE_DIR;
    // readdir returns names in no fixed order. Sorting makes each run pick the same documents,
    // which matters because the loop stops after two.
    std::sort(pdfs.begin(), pdfs.end());
    readers::TempFolder folder;
    int rendered = 0;
    for (const std::string& pdf : pdfs) {
        CPdfDocument document;
        if (document.Open(pdf.c_str(), nullptr, nullptr) != 1)
            continue;  // the encrypted fixtures
        // At 36 dpi a point is half a pixel, so a page 612 points wide becomes 306 pixels. That
        // keeps the work small, but can still be too wide for an icon.
        document.SetRenderOption(CPdfDocument::kRenderDpi, 36, 36);
        if (document.RenderPage(1) != 1)
            continue;
        int size = 0;
        // The call fills in size, which is the length used for the copies below.
        const unsigned char* image = document.GetBmpImage(size);
        ASSERT_NE(image, nullptr);
        const int width = document.BitmapWidth(), height = document.BitmapHeight();
        ++rendered;
        for (const Format& f : kFormats) {
            SCOPED_TRACE(pdf + " as " + f.extension);
            // Each format gets its own copy. The writer changes the header of its page, and the
            // document's image has to stay as rendered for the next format.
            std::vector<uint8_t> page(image, image + size);
            const std::string file = folder.File("fixture." + std::string(f.extension));
            // The icon limit again: for a larger page the expected result is 0, and there is no
            // file to read back.
            const bool fits = f.code != 5 || (width <= 256 && height <= 256);
            ASSERT_EQ(WritePage(page, width, height, f.code, file, Settings{}), fits ? 1 : 0);
            if (!fits)
                continue;
            const Decoded d = ReadBack(f.code, file);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.width, width);
            EXPECT_EQ(d.height, height);
        }
        // Two rendered documents are enough; those skipped above do not count.
        if (rendered == 2)
            break;
    }
    // Fixtures were found, so at least one must have opened and rendered; otherwise the test would
    // pass without having written a page.
    EXPECT_GT(rendered, 0);
}

}  // namespace
