// The kit's encoders, read back by independent readers.
#include "tests/imaging/reader_support.h"
#include "imaging/ximage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

using imaging::RGBQuad;
using readers::PnmTool;
using readers::ReaderCommand;
using readers::Decoded;

// BilevelInverted: white is entry 0, black entry 1, the reverse of the standard palette.
enum class Kind { Bilevel, BilevelInverted, Colour16, Colour256, Grey256, Rgb24 };

// Labels for the failure traces. The switch has no default, so a compiler can warn when a new kind
// lacks a case; the "?" covers values outside the enum.
const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Bilevel: return "1-bit";
    case Kind::BilevelInverted: return "1-bit, white first";
    case Kind::Colour16: return "4-bit colour";
    case Kind::Colour256: return "8-bit colour";
    case Kind::Grey256: return "8-bit grey";
    case Kind::Rgb24: return "24-bit";
    }
    return "?";
}

// Colour256 and Grey256 are not tested for and fall through to the final 8, as would a newly added
// kind.
int BppOf(Kind kind)
{
    return kind == Kind::Bilevel || kind == Kind::BilevelInverted ? 1 : kind == Kind::Colour16 ? 4 : kind == Kind::Rgb24 ? 24 : 8;
}

// Takes y from the top, while GetRow counts from the bottom: in a picture 29 high, y 0 is row 28.
// The index must fit the depth, since it is not masked at 4 bits and would spill into the
// neighbouring pixel. Depths other than 1, 4 and 8 leave the picture untouched.
void SetIndex(CxImage& p, int x, int y, unsigned index)
{
    uint8_t* row = p.GetRow(p.GetHeight() - 1 - y);
    switch (p.GetBpp()) {
    case 8: row[x] = static_cast<uint8_t>(index); break;
    case 4:
        // Two pixels share a byte, the even x in the high half, so the other half has to be kept.
        // With 0x37 in the byte, index 9 gives 0x39 at x 5 and 0x97 at x 4.
        row[x / 2] = (x & 1) ? static_cast<uint8_t>((row[x / 2] & 0xF0) | index)
                             : static_cast<uint8_t>((row[x / 2] & 0x0F) | (index << 4));
        break;
    case 1:
        // The leftmost pixel is the top bit: x 10 lands in byte 1 under mask 0x20. Zero has to
        // clear its bit, as the row may already hold a one there.
        if (index)
            row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        else
            row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
        break;
    }
}

// Runs of several lengths, edges and every palette entry; runLength stretches the runs.
std::unique_ptr<CxImage> MakePicture(Kind kind, int width, int height, int runLength = 4)
{
    // Returns null when Create fails, which callers check before use where they assert on the
    // picture. Bilevel and Grey256 get no palette here and keep what Create set up.
    auto p = std::make_unique<CxImage>();
    const int bpp = BppOf(kind);
    if (!p->Create(width, height, bpp))
        return nullptr;
    if (kind == Kind::BilevelInverted) {
        const RGBQuad palette[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
        p->SetPalette(palette, 2);
    }
    if (kind == Kind::Colour16 || kind == Kind::Colour256) {
        const int count = 1 << bpp;
        std::vector<RGBQuad> palette(count);
        // The entries are all different, so a wrong index shows up as a wrong colour after
        // decoding. Multiplying by 37, an odd number, modulo 256 repeats no value for i below 256,
        // and the factor 17 spreads 16 entries over the full range, 15 * 17 being 255.
        for (int i = 0; i < count; ++i)
            palette[i] = RGBQuad{static_cast<uint8_t>(255 - i), static_cast<uint8_t>((i * 37) % 256),
                                 static_cast<uint8_t>(i * (count == 16 ? 17 : 1)), 0};
        p->SetPalette(palette.data(), count);
    }
    // Zero at 24 bits is never used as a divisor, because that depth takes the other branch below.
    const int count = bpp == 24 ? 0 : 1 << bpp;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The first term makes the runs, the second shifts the pattern every three rows and
            // the third breaks the runs up. In row 0 the product is zero, so the runs stay whole.
            // With runs of 4, x 9 and y 4 give 2 + 7 + 1 = 10, which is index 10 at 4 bits and
            // index 0 at 1 bit.
            const unsigned v = static_cast<unsigned>(x / runLength + (y / 3) * 7 + (x * y) % 5);
            if (bpp == 24) {
                uint8_t* px = p->GetRow(height - 1 - y) + 3 * x;
                px[0] = static_cast<uint8_t>(v * 5);
                px[1] = static_cast<uint8_t>(y * 13);
                px[2] = static_cast<uint8_t>(x * 9 + 1);
            } else {
                SetIndex(*p, x, y, v % static_cast<unsigned>(count));
            }
        }
    return p;
}

// Flattens a picture into red, green, blue bytes, top row first, with palette entries resolved to
// colours. Pixel x, y starts at (y * width + x) * 3. Grey and bilevel pictures also take three
// bytes a pixel, which is the shape the decoded data is compared in.
std::vector<uint8_t> ExpectedRgb(const CxImage& p)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(p.GetWidth()) * p.GetHeight() * 3);
    for (int y = 0; y < p.GetHeight(); ++y)
        for (int x = 0; x < p.GetWidth(); ++x) {
            const RGBQuad q = p.GetPixelColour(x, y);
            rgb.push_back(q.rgbRed);
            rgb.push_back(q.rgbGreen);
            rgb.push_back(q.rgbBlue);
        }
    return rgb;
}

// One row of the table below: a format, its independent reader and the kinds of picture it must
// carry without loss. Rows that leave out the last two fields get option 0 and quality 75.
struct LosslessCase {
    int format;
    const char* extension;
    ReaderCommand reader;
    std::vector<Kind> kinds;
    uint32_t option = 0;  // GIF mode
    int quality = 75;
};

// opj_decompress picks its output format from the file name's ending, so the .pnm suffix matters
// and must match the name read back.
const ReaderCommand kOpjDecode = {{{"opj_decompress", "-i", "{}", "-o", "{}.pnm"}}, "{}.pnm"};
// PGX goes through a lossless J2K first: openjpeg's decoder reads no PGX.
const ReaderCommand kPgxDecode = {
    {{"opj_compress", "-n", "1", "-i", "{}", "-o", "{}.j2k"}, {"opj_decompress", "-i", "{}.j2k", "-o", "{}.pgm"}},
    "{}.pgm"};
const std::vector<Kind> kAllKinds = {Kind::Bilevel, Kind::BilevelInverted, Kind::Colour16, Kind::Colour256, Kind::Grey256,
                                     Kind::Rgb24};
// GIF holds at most 256 colours, so the 24-bit kind is left out here; FailuresLeaveNoFile checks
// that it is refused.
const std::vector<Kind> kPaletteKinds = {Kind::Bilevel, Kind::BilevelInverted, Kind::Colour16, Kind::Colour256, Kind::Grey256};

// Saves a generated picture for each format and kind, decodes the file with an outside program and
// compares the pixels byte for byte. A fault shared by the kit's own writer and reader could not
// hide this way.
TEST(KitCodecs, LosslessFormatsReadBackExactly)
{
    REQUIRE_TOOLS("bmptopnm", "giftopnm", "pngtopnm", "gm", "tgatoppm", "pcxtoppm", "rasttopnm",
                  "pamtopnm", "opj_decompress", "opj_compress", "jbgtopbm", "wbmptopbm");
    // GIF appears three times, once for each coder mode. The JPEG 2000 rows need quality 100, the
    // one setting at which the samples are expected back unchanged. PGX carries a single grey
    // component, and JBG and WBMP are tested with black and white alone. The inverted kind catches
    // an encoder that copies raw bits and ignores the palette.
    const std::vector<LosslessCase> cases = {
        {CxImage::FORMAT_BMP, "bmp", PnmTool("bmptopnm"), kAllKinds},
        {CxImage::FORMAT_GIF, "gif", PnmTool("giftopnm"), kPaletteKinds, 0},
        {CxImage::FORMAT_GIF, "gif", PnmTool("giftopnm"), kPaletteKinds, 1},
        {CxImage::FORMAT_GIF, "gif", PnmTool("giftopnm"), kPaletteKinds, 2},
        {CxImage::FORMAT_PNG, "png", PnmTool("pngtopnm"), kAllKinds},
        {CxImage::FORMAT_ICO, "ico", ReaderCommand{{{"gm", "convert", "ico:{}", "ppm:-"}}, ""}, kAllKinds},
        {CxImage::FORMAT_TGA, "tga", PnmTool("tgatoppm"), kAllKinds},
        {CxImage::FORMAT_PCX, "pcx", PnmTool("pcxtoppm"), kAllKinds},
        {CxImage::FORMAT_RAS, "ras", PnmTool("rasttopnm"), kAllKinds},
        {CxImage::FORMAT_PNM, "pnm", PnmTool("pamtopnm"), kAllKinds},
        {CxImage::FORMAT_JP2, "jp2", kOpjDecode, kAllKinds, 0, 100},
        {CxImage::FORMAT_JPC, "j2k", kOpjDecode, kAllKinds, 0, 100},
        {CxImage::FORMAT_PGX, "pgx",
         kPgxDecode,
         {Kind::Bilevel, Kind::BilevelInverted, Kind::Grey256}},
        {CxImage::FORMAT_JBG, "jbg", PnmTool("jbgtopbm"), {Kind::Bilevel, Kind::BilevelInverted}},
        {CxImage::FORMAT_WBMP, "wbmp", PnmTool("wbmptopbm"), {Kind::Bilevel, Kind::BilevelInverted}},
    };
    readers::TempFolder folder;
    for (const LosslessCase& c : cases)
        for (Kind kind : c.kinds) {
            const std::string label = std::string(c.extension) + " mode " + std::to_string(c.option) +
                                      ", " + KindName(kind);
            SCOPED_TRACE(label);
            // Odd sizes so that rows need padding; ICO is limited to 256.
            auto picture = MakePicture(kind, 45, 29);
            ASSERT_TRUE(picture);
            // The option is filed under GIF for all formats; rows other than GIF leave it at 0.
            picture->SetCodecOption(c.option, CxImage::FORMAT_GIF);
            picture->SetJpegQuality(static_cast<uint8_t>(c.quality));
            // The name is the same for all kinds and modes of a format, so Save must also replace
            // the file left by the previous round.
            const std::string file = folder.File("pic." + std::string(c.extension));
            ASSERT_TRUE(picture->Save(file.c_str(), c.format)) << picture->GetLastError();
            const Decoded d = readers::DecodeWith(c.reader, file);
            // A failed ASSERT ends the whole test, so later formats are not tried; a failed EXPECT
            // lets the loop go on.
            ASSERT_TRUE(d.ok) << "the reader could not read the file";
            // At 1 bit, 45 pixels need 6 bytes with 3 bits left over, and at 4 bits 23 bytes with
            // half a byte left over. An encoder that mistakes padding for pixels is caught here or
            // in the comparison below.
            EXPECT_EQ(d.width, 45);
            EXPECT_EQ(d.height, 29);
            const std::vector<uint8_t> expected = ExpectedRgb(*picture);
            EXPECT_TRUE(d.rgb == expected) << "pixels differ, mean difference "
                                           << readers::MeanDifference(d.rgb, expected);
        }
}

// Runs two opposite pictures through the three GIF modes. The pixels must come back the same in
// each mode, while the file sizes show that the modes really code differently.
TEST(KitCodecs, GifModesDecodeAlikeAndDifferInSize)
{
    REQUIRE_TOOLS("giftopnm");
    readers::TempFolder folder;
    // Noise fills the code table many times over; long runs favour the run coder.
    auto noise = std::make_unique<CxImage>();
    ASSERT_TRUE(noise->Create(307, 211, 8));
    // The fixed seed gives the same noise on every run, as the standard defines this generator's
    // output.
    std::mt19937 random(7);
    for (int y = 0; y < 211; ++y)
        for (int x = 0; x < 307; ++x)
            noise->GetRow(y)[x] = static_cast<uint8_t>(random() % 256);
    auto runs = std::make_unique<CxImage>();
    ASSERT_TRUE(runs->Create(400, 120, 8));
    // Blocks 40 wide and 10 high, with values from 0 to 20.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 400; ++x)
            runs->GetRow(y)[x] = static_cast<uint8_t>(x / 40 + y / 10);

    for (CxImage* picture : {noise.get(), runs.get()}) {
        const std::vector<uint8_t> expected = ExpectedRgb(*picture);
        const int64_t pixels = int64_t(picture->GetWidth()) * picture->GetHeight();
        size_t sizes[3] = {};
        for (uint32_t mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", width " + std::to_string(picture->GetWidth()));
            picture->SetCodecOption(mode, CxImage::FORMAT_GIF);
            const std::string file = folder.File("m" + std::to_string(mode) + ".gif");
            ASSERT_TRUE(picture->Save(file.c_str(), CxImage::FORMAT_GIF)) << picture->GetLastError();
            sizes[mode] = readers::ReadFile(file).size();
            const Decoded d = readers::DecodeWith(PnmTool("giftopnm"), file);
            ASSERT_TRUE(d.ok);
            EXPECT_TRUE(d.rgb == expected);
        }
        // Uncompressed: nine bits for every pixel, plus the clear codes.
        EXPECT_GE(static_cast<int64_t>(sizes[1]), pixels * 9 / 8);
        // Noise does not compress, so the modes are ranked by size on the runs alone. If mode 1
        // took exactly 54000 bytes, mode 2 would have to stay below 13500.
        if (picture == runs.get()) {
            EXPECT_LT(sizes[2] * 4, sizes[1]) << "runs of 40 should shrink well";
            EXPECT_LT(sizes[0], sizes[1]);
        }
    }
}

// JPEG loses detail, so this checks size, channel count, scan type and, for the smoother kinds,
// the mean error instead of equal pixels.
TEST(KitCodecs, JpegGreyColourAndProgressive)
{
    REQUIRE_TOOLS("jpegtopnm", "gm");
    readers::TempFolder folder;
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        // Runs of 8 line up with JPEG's blocks of 8 pixels, which keeps the coding error low.
        auto picture = MakePicture(kind, 64, 40, 8);
        ASSERT_TRUE(picture);
        picture->SetJpegQuality(95);
        picture->SetCodecOption(CxImage::JPEG_OPTIMIZE | CxImage::JPEG_PROGRESSIVE, CxImage::FORMAT_JPG);
        const std::string file = folder.File("pic.jpg");
        ASSERT_TRUE(picture->Save(file.c_str(), CxImage::FORMAT_JPG)) << picture->GetLastError();
        const Decoded d = readers::DecodeWith(PnmTool("jpegtopnm"), file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, 64);
        EXPECT_EQ(d.height, 40);
        // Pictures whose palette is purely grey must be stored with one component, although the
        // decoded data still has three bytes a pixel for the comparison.
        const bool grey = kind == Kind::Grey256 || kind == Kind::Bilevel || kind == Kind::BilevelInverted;
        EXPECT_EQ(d.channels, grey ? 1 : 3);
        // Neighbouring palette entries differ wildly; only smooth pictures must stay close.
        if (kind != Kind::Colour16 && kind != Kind::Colour256) {
            EXPECT_LT(readers::MeanDifference(d.rgb, ExpectedRgb(*picture)), 12.0);
        }
        EXPECT_EQ(readers::Identify(file).interlace, "Line") << "progressive scans expected";
    }
    // A new picture with no codec option set, to show that progressive scans come from the flag
    // and are not the default.
    auto baseline = MakePicture(Kind::Rgb24, 32, 32);
    const std::string file = folder.File("baseline.jpg");
    ASSERT_TRUE(baseline->Save(file.c_str(), CxImage::FORMAT_JPG));
    EXPECT_EQ(readers::Identify(file).interlace, "No");
}

// The sides 1, 2 and 3 leave next to nothing for the wavelet steps to split, and 17 is odd. Exact
// pixels are asked for at quality 100; the lower settings must still decode at the right size.
TEST(KitCodecs, Jpeg2000QualityAndTinyPages)
{
    REQUIRE_TOOLS("opj_decompress");
    readers::TempFolder folder;
    for (const char* extension : {"jp2", "j2k"}) {
        const int format = std::string(extension) == "jp2" ? CxImage::FORMAT_JP2 : CxImage::FORMAT_JPC;
        for (int side : {1, 2, 3, 17, 200}) {
            for (int quality : {100, 75, 20}) {
                SCOPED_TRACE(std::string(extension) + " side " + std::to_string(side) + " quality " +
                             std::to_string(quality));
                auto picture = MakePicture(Kind::Rgb24, side, side, 8);
                ASSERT_TRUE(picture);
                picture->SetJpegQuality(static_cast<uint8_t>(quality));
                // The name holds the quality but not the side, so each side overwrites the files
                // of the one before. The size comparison below therefore has to stay inside the
                // side loop, after the three qualities are written.
                const std::string file = folder.File("q" + std::to_string(quality) + "." + extension);
                ASSERT_TRUE(picture->Save(file.c_str(), format)) << picture->GetLastError();
                const Decoded d = readers::DecodeWith(kOpjDecode, file);
                ASSERT_TRUE(d.ok);
                EXPECT_EQ(d.width, side);
                EXPECT_EQ(d.height, side);
                if (quality == 100) {
                    EXPECT_TRUE(d.rgb == ExpectedRgb(*picture));
                }
            }
            // Sizes are compared on the large picture, because a tiny one is mostly headers: at
            // side 1 there are just 3 bytes of pixels.
            if (side == 200) {
                const size_t lossless = readers::ReadFile(folder.File(std::string("q100.") + extension)).size();
                const size_t q75 = readers::ReadFile(folder.File(std::string("q75.") + extension)).size();
                const size_t q20 = readers::ReadFile(folder.File(std::string("q20.") + extension)).size();
                EXPECT_LT(q75, lossless);
                EXPECT_LT(q20, q75);
            }
        }
    }
}

TEST(KitCodecs, ResolutionReachesTheFormatsThatCarryOne)
{
    REQUIRE_TOOLS("gm");
    readers::TempFolder folder;
    const struct {
        int format;
        const char* extension;
    } cases[] = {{CxImage::FORMAT_BMP, "bmp"}, {CxImage::FORMAT_PNG, "png"},
                 {CxImage::FORMAT_JPG, "jpg"}, {CxImage::FORMAT_PCX, "pcx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        auto picture = MakePicture(Kind::Colour256, 20, 10);
        // Different values for the two axes reveal an encoder that swaps them or writes one twice.
        picture->SetXDPI(150);
        picture->SetYDPI(300);
        const std::string file = folder.File(std::string("res.") + c.extension);
        ASSERT_TRUE(picture->Save(file.c_str(), c.format)) << picture->GetLastError();
        const readers::Identity id = readers::Identify(file);
        ASSERT_TRUE(id.ok);
        // The tolerance is for formats that store whole pixels per metre, as BMP and PNG do: 150
        // dpi is 5905.5 per metre, and 5906 reads back as about 150.01.
        EXPECT_NEAR(id.dpiX, 150, 0.5);
        EXPECT_NEAR(id.dpiY, 300, 0.5);
    }
}

// Takes the file apart by hand instead of calling a reader: 9 header bytes, a palette of 4 bytes
// an entry, then the rows from the top down, padded to whole bytes only.
TEST(KitCodecs, SkaFollowsItsDocumentedLayout)
{
    readers::TempFolder folder;
    for (Kind kind : {Kind::Colour16, Kind::Colour256}) {
        SCOPED_TRACE(KindName(kind));
        auto picture = MakePicture(kind, 13, 5);
        const std::string file = folder.File("pic.ska");
        ASSERT_TRUE(picture->Save(file.c_str(), CxImage::FORMAT_SKA)) << picture->GetLastError();
        const std::string data = readers::ReadFile(file);
        const int bpp = picture->GetBpp();
        const size_t colours = size_t(1) << bpp;
        const size_t rowBytes = (13 * bpp + 7) / 8;
        // At 4 bits this is 9 + 64 + 7 * 5 = 108 bytes, at 8 bits 9 + 1024 + 13 * 5 = 1098. It
        // must be an ASSERT, since the reads below rely on the length to stay inside the data.
        ASSERT_EQ(data.size(), 9 + 4 * colours + rowBytes * 5);
        // Plain char may be signed; without the cast, bytes from 0x80 up would turn negative and
        // spoil the joined 16-bit values and the indices.
        auto u8 = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
        EXPECT_EQ(u8(0) | u8(1) << 8, 13);
        EXPECT_EQ(u8(2) | u8(3) << 8, 5);
        EXPECT_EQ(u8(4), bpp == 4 ? 2 : 3);
        const std::vector<uint8_t> expected = ExpectedRgb(*picture);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) {
                const size_t at = 9 + 4 * colours + y * rowBytes;
                // At 4 bits the even x is in the high half: x 5 is the low half of byte 2, and x
                // 12 the high half of byte 6, whose low half is padding.
                const unsigned index = bpp == 8 ? u8(at + x) : (x & 1) ? u8(at + x / 2) & 15 : u8(at + x / 2) >> 4;
                const size_t entry = 9 + 4 * index;
                const size_t i = (size_t(y) * 13 + x) * 3;
                // Palette entries are stored blue, green, red, the reverse of the expected bytes,
                // so offset 2 is matched with the first of them.
                ASSERT_EQ(u8(entry + 2), expected[i]) << x << "," << y;
                ASSERT_EQ(u8(entry + 1), expected[i + 1]);
                ASSERT_EQ(u8(entry), expected[i + 2]);
            }
    }
}

TEST(KitCodecs, FailuresLeaveNoFile)
{
    readers::TempFolder folder;
    auto colour = MakePicture(Kind::Rgb24, 8, 8);
    CxImage empty;
    // The table borrows both pictures by plain pointer, so they have to be declared before it and
    // outlive the loop.
    const struct {
        CxImage* picture;
        int format;
        std::string path;
        const char* why;
    } cases[] = {
        {colour.get(), CxImage::FORMAT_GIF, folder.File("colour.gif"), "GIF of a 24-bit picture"},
        {colour.get(), CxImage::FORMAT_SKA, folder.File("colour.ska"), "SKA of a 24-bit picture"},
        {colour.get(), 10, folder.File("x.wmf"), "format without a kit encoder"},
        {colour.get(), 0, folder.File("x.none"), "format 0"},
        {colour.get(), 19, folder.File("x.dcx"), "format 19"},
        {&empty, CxImage::FORMAT_BMP, folder.File("empty.bmp"), "no picture"},
        {colour.get(), CxImage::FORMAT_BMP, folder.File("colour.gif") + "/below/x.bmp", "folder is a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(c.picture->Save(c.path.c_str(), c.format));
        EXPECT_STRNE(c.picture->GetLastError(), "");
        EXPECT_FALSE(readers::Exists(c.path));
    }
}

// A GIF header keeps the width in 16 bits, so 65536 is the first width that does not fit. One row
// is enough and keeps the picture small.
TEST(KitCodecs, PageTooLargeForTheHeaderKeepsAnExistingFile)
{
    readers::TempFolder folder;
    CxImage wide;
    ASSERT_TRUE(wide.Create(65536, 1, 8));
    const std::string file = folder.File("old.gif");
    {
        // The file is closed before Save runs, so the text has left the buffer and is really on
        // disk.
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("earlier", f);
        std::fclose(f);
    }
    EXPECT_FALSE(wide.Save(file.c_str(), CxImage::FORMAT_GIF));
    EXPECT_NE(std::string(wide.GetLastError()).find("65535"), std::string::npos) << wide.GetLastError();
    // An encoder that opened and emptied the target before checking the width would fail here, so
    // the check has to come before the old file is touched.
    EXPECT_EQ(readers::ReadFile(file), "earlier");
}

}  // namespace
