// The picture object and its operations.
#include "tests/imaging/page_image_builder.h"
#include "imaging/ximage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>

using testkit::InfoHeader;
using testkit::MakePageImage;
using testkit::PositionColour;
using testkit::Rgb;

namespace {

// Checks the picture object end to end: taking in bitmaps, reducing depth, turning, resizing,
// shifting colours and handing the result back. Page images are built in memory from a function of
// position, loaded into a CxImage, changed by the operation under test and read back pixel by
// pixel against a value worked out here. Colours are compared as one 0x00RRGGBB number, so pixels,
// palette entries and literals share a form. Several tests reuse one picture through a chain of
// operations, so the order of steps inside a test matters, while the tests themselves share no
// state.
uint32_t Packed(Rgb c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

// Brings a palette entry to the same form as a pixel colour. Braced RGBQuad values in these tests
// run blue, green, red, reserved, so {0, 0, 200, 0} is a red and packs to 0xC80000.
uint32_t Packed(imaging::RGBQuad q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }

// A picture from a page image built by pixel(x, y).
void Load(CxImage& image, int w, int h, const std::function<Rgb(int, int)>& pixel)
{
    // The page starts with a 14-byte file header that CreateFromDib does not want, so the size
    // passed counts from the info header on. A failed ASSERT here returns from Load alone; the
    // calling test goes on with whatever the picture then holds.
    const std::vector<uint8_t> page = MakePageImage(w, h, pixel);
    ASSERT_TRUE(image.CreateFromDib(InfoHeader(page), static_cast<int64_t>(page.size()) - 14))
        << image.GetLastError();
}

// A smooth colour field with many distinct colours.
Rgb Gradient(int x, int y) { return Rgb{uint8_t(x * 4), uint8_t(y * 4), uint8_t((x * y) & 255)}; }

// Collects what a viewer would see, not the stored indices, so pictures with palettes can be
// compared by colour before and after an operation. Duplicates collapse in the set.
std::set<uint32_t> ColoursOf(const CxImage& image)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            colours.insert(Packed(image.GetPixelColour(x, y)));
    return colours;
}

}  // namespace

TEST(CreateFromDib, CopiesRowsAndReadsResolution)
{
    // Five 24-bit pixels take 15 bytes, so each row carries one byte of padding; a copy that
    // ignored it would skew the second row.
    std::vector<uint8_t> page = MakePageImage(5, 3, PositionColour);
    imaging::BitmapInfoHeader h;
    std::memcpy(&h, InfoHeader(page), sizeof h);
    // Pels per metre times 0.0254 gives dots per inch, rounded to nearest: 4724 gives 119.99,
    // which must read as 120, and truncating would give 119. Zero means no resolution was stated
    // and reads as 72.
    struct Case {
        int32_t ppm;
        int dpi;
    } cases[] = {{0, 72}, {4724, 120}, {2835, 72}, {11811, 300}};
    for (const Case& c : cases) {
        h.biXPelsPerMeter = c.ppm;
        // The vertical value stays fixed while the horizontal one varies, which shows that the two
        // axes are read separately.
        h.biYPelsPerMeter = 4724;
        std::memcpy(page.data() + 14, &h, sizeof h);
        CxImage image;
        ASSERT_TRUE(image.CreateFromDib(InfoHeader(page), page.size() - 14));
        EXPECT_EQ(image.GetXDPI(), c.dpi) << "pels per metre " << c.ppm;
        EXPECT_EQ(image.GetYDPI(), 120);
        ASSERT_EQ(image.GetWidth(), 5);
        ASSERT_EQ(image.GetHeight(), 3);
        ASSERT_EQ(image.GetBpp(), 24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(image.GetPixelIndexOrColour(x, y), Packed(PositionColour(x, y))) << x << "," << y;
    }
}

TEST(CreateFromDib, RejectsBadHeadersWithoutCrashing)
{
    // Ten 24-bit pixels make 30 bytes, padded to 32, so four rows need 128 bytes after the 40-byte
    // header. The size must cover exactly that: a height of 5 asks for 160, and one byte less than
    // the full size is refused too.
    const std::vector<uint8_t> good = MakePageImage(10, 4, PositionColour);
    const int64_t goodSize = static_cast<int64_t>(good.size()) - 14;
    // Each case spoils one thing in an otherwise good page, so a refusal can be put down to it.
    // With width and height both 0x7FFFFFFF the rows need about 3 * 2^62 bytes, more than a signed
    // 64-bit number holds, so a size check that wrapped could let the header through.
    struct Case {
        const char* name;
        std::function<void(imaging::BitmapInfoHeader&)> spoil;
        int64_t size;
    } cases[] = {
        {"wrong header size", [](auto& h) { h.biSize = 12; }, goodSize},
        {"zero width", [](auto& h) { h.biWidth = 0; }, goodSize},
        {"negative width", [](auto& h) { h.biWidth = -10; }, goodSize},
        {"zero height", [](auto& h) { h.biHeight = 0; }, goodSize},
        {"top-down height", [](auto& h) { h.biHeight = -4; }, goodSize},
        {"8 bits", [](auto& h) { h.biBitCount = 8; }, goodSize},
        {"compressed", [](auto& h) { h.biCompression = 1; }, goodSize},
        {"rows larger than the block", [](auto& h) { h.biHeight = 5; }, goodSize},
        {"huge width", [](auto& h) { h.biWidth = 0x7FFFFFFF; }, goodSize},
        {"huge width and height", [](auto& h) { h.biWidth = h.biHeight = 0x7FFFFFFF; }, goodSize},
        {"one byte short", [](auto&) {}, goodSize - 1},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        std::vector<uint8_t> page = good;
        imaging::BitmapInfoHeader h;
        // The header sits at byte 14 of a byte buffer, which is not aligned for its 32-bit fields,
        // so it is copied out, changed and copied back instead of being used through a cast
        // pointer.
        std::memcpy(&h, page.data() + 14, sizeof h);
        c.spoil(h);
        std::memcpy(page.data() + 14, &h, sizeof h);
        CxImage image;
        EXPECT_FALSE(image.CreateFromDib(InfoHeader(page), c.size)) << c.name;
        EXPECT_FALSE(image.IsValid()) << c.name;
        EXPECT_STRNE(image.GetLastError(), "") << c.name;
    }
    // The same picture is refused a null header and then given a good one: a failure must not stop
    // later use of the object.
    CxImage image;
    EXPECT_FALSE(image.CreateFromDib(nullptr, 0));
    EXPECT_TRUE(image.CreateFromDib(InfoHeader(good), goodSize));
}

TEST(LoadBmpFile, ReadsAPageImageFileAndRefusesATruncatedOne)
{
    const std::vector<uint8_t> page = MakePageImage(7, 5, PositionColour);
    // mkstemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/kit_bmp_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, page.data(), page.size()), static_cast<ssize_t>(page.size()));
    close(fd);
    CxImage image;
    ASSERT_TRUE(image.LoadBmpFile(path)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 7);
    EXPECT_EQ(image.GetHeight(), 5);
    EXPECT_EQ(image.GetXDPI(), 72);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(image.GetPixelIndexOrColour(x, y), Packed(PositionColour(x, y)));

    // Rows of 7 pixels are 21 bytes padded to 24, so cutting 3 bytes removes only the padding of
    // the last stored row. Even that counts as truncated.
    ASSERT_EQ(truncate(path, static_cast<off_t>(page.size() - 3)), 0);
    EXPECT_FALSE(image.LoadBmpFile(path));
    // The picture held a good image from the first load; a failed load leaves it empty rather than
    // showing the old one.
    EXPECT_FALSE(image.IsValid());
    unlink(path);
    EXPECT_FALSE(image.LoadBmpFile(path));
}

TEST(GrayScale, WeightsChannelsAndSetsIdentityPalette)
{
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {10, 200, 90}};
    CxImage image;
    Load(image, 6, 1, [&](int x, int) { return colours[x]; });
    ASSERT_TRUE(image.GrayScale());
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_TRUE(image.IsGrayScale());
    for (int x = 0; x < 6; ++x) {
        const Rgb c = colours[x];
        // The weights add up to 1024, so the shift by 10 brings white back to exactly 255. It also
        // drops the fraction: {10, 200, 90} gives 133790 >> 10 = 130.
        EXPECT_EQ(image.GetPixelIndexOrColour(x, 0), uint32_t((306 * c.r + 601 * c.g + 117 * c.b) >> 10)) << x;
    }
    // A palette picture is converted through its palette.
    ASSERT_TRUE(image.DecreaseBpp(1, nullptr, 0));
    ASSERT_TRUE(image.GrayScale());
    // The one-bit picture stores index 1 for the white pixel. Getting 255 shows the index was
    // looked up in the palette before weighting; the raw index would have stayed 1.
    EXPECT_EQ(image.GetPixelIndexOrColour(3, 0), 255u);
    EXPECT_EQ(image.GetPixelIndexOrColour(4, 0), 0u);
}

TEST(QuantizeOctree, PalettesHoldAtMostTheColoursAsked)
{
    CxImage image;
    Load(image, 64, 64, Gradient);
    struct Case {
        int colours, bits;
    } cases[] = {{2, 8}, {16, 8}, {256, 7}};
    for (const Case& c : cases) {
        // Sized to exactly the number of colours asked for, so the quantiser has no room to write
        // an extra entry.
        std::vector<imaging::RGBQuad> palette(c.colours);
        const int found = image.QuantizeOctree(c.colours, c.bits, palette.data());
        EXPECT_GE(found, 1) << c.colours;
        EXPECT_LE(found, c.colours) << c.colours;
        if (c.colours > 2) {  // two colours may fold into one at the root of the tree
            EXPECT_GT(found, c.colours / 2) << "a rich picture should use most of the room: " << c.colours;
        }
    }
    // Few colours come back exactly.
    const Rgb three[] = {{255, 255, 255}, {0, 0, 0}, {200, 30, 40}};
    Load(image, 30, 10, [&](int x, int) { return three[x % 3]; });
    imaging::RGBQuad palette[16];
    ASSERT_EQ(image.QuantizeOctree(16, 8, palette), 3);
    // The order in which the quantiser returns its entries is not part of the check, so they are
    // compared as a set.
    std::set<uint32_t> found;
    for (int i = 0; i < 3; ++i)
        found.insert(Packed(palette[i]));
    EXPECT_EQ(found, (std::set<uint32_t>{0xFFFFFF, 0x000000, 0xC81E28}));
}

TEST(DecreaseBpp, TakesTheNearestPaletteColour)
{
    // Black, red, green and white, in blue-first order.
    const imaging::RGBQuad palette[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}};
    const Rgb pixels[] = {{250, 10, 10}, {20, 200, 30}, {90, 90, 90}, {140, 140, 140}, {200, 255, 200}, {0, 0, 0}};
    // Nearest means the smallest sum of squared channel differences. For {90, 90, 90} black is at
    // 24300 and white at 81675, so entry 0 wins; for {140, 140, 140} black is at 58800 and white
    // at 39675, so entry 3 wins.
    const int expected[] = {1, 2, 0, 3, 3, 0};
    for (int bits : {4, 8}) {
        CxImage image;
        Load(image, 6, 3, [&](int x, int) { return pixels[x]; });
        ASSERT_TRUE(image.DecreaseBpp(bits, palette, 4));
        EXPECT_EQ(image.GetBpp(), bits);
        // The palette has the full size for its depth, 16 or 256, although only 4 entries were
        // passed.
        EXPECT_EQ(image.GetPaletteSize(), 1 << bits);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(int(image.GetPixelIndexOrColour(x, y)), expected[x]) << bits << " bits, x " << x;
    }
}

TEST(DecreaseBpp, ZeroBitsMeansBlackAndWhite)
{
    for (int bits : {0, 1}) {
        CxImage image;
        // 13 pixels: the last byte of each row is partly filled.
        Load(image, 13, 2, [](int x, int y) { return (x + y) % 3 ? Rgb{200, 180, 190} : Rgb{40, 60, 20}; });
        // The count of 16 comes with no palette and must have no effect: the result is still one
        // bit with black at 0 and white at 1.
        ASSERT_TRUE(image.DecreaseBpp(bits, nullptr, 16));
        EXPECT_EQ(image.GetBpp(), 1);
        EXPECT_EQ(Packed(image.GetPalette()[0]), 0x000000u);
        EXPECT_EQ(Packed(image.GetPalette()[1]), 0xFFFFFFu);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 13; ++x)
                EXPECT_EQ(image.GetPixelIndexOrColour(x, y), (x + y) % 3 ? 1u : 0u) << bits << ": " << x << "," << y;
    }
}

TEST(DecreaseBpp, GreyPictureKeepsIdentityPaletteAtEightBits)
{
    CxImage image;
    // Equal channels pass through the grey weights unchanged, so column x holds grey level x and
    // all 256 levels are present.
    Load(image, 256, 4, [](int x, int) { return Rgb{uint8_t(x), uint8_t(x), uint8_t(x)}; });
    ASSERT_TRUE(image.GrayScale());
    imaging::RGBQuad palette[256];
    const int found = image.QuantizeOctree(256, 7, palette);
    ASSERT_GT(found, 0);
    // The quantiser's palette need not list greys in order of brightness. The checks below require
    // that each index still equals its grey level, so an 8-bit grey picture must not be renumbered
    // to suit the palette passed in.
    ASSERT_TRUE(image.DecreaseBpp(8, palette, found));
    EXPECT_TRUE(image.IsGrayScale());
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(image.GetPixelIndexOrColour(x, 0), uint32_t(x));
}

// Every one of the 2^24 colours, on rows whose width leaves a partial last byte and row
// padding: grey and black-and-white come out as their integer formulas say, padding zero.
TEST(RowConversions, EveryColourFollowsTheIntegerFormula)
{
    // 4093 pixels leave 3 padding bytes in an 8-bit row of 4096, and 5 used bits in the last byte
    // of a 1-bit row.
    const int w = 4093, h = 4099;  // w * h > 2^24
    // Numbers the pixels row after row and uses the number as the colour. Pixel (0, 1) is number
    // 4093, or 0x000FFD: red 0, green 15, blue 253. The checks recompute it, so no second copy of
    // the picture is needed.
    auto colourOf = [w](int x, int y) { return static_cast<uint32_t>((int64_t(y) * w + x) & 0xFFFFFF); };
    auto fill = [&](CxImage& image) {
        ASSERT_TRUE(image.Create(w, h, 24));
        for (int y = 0; y < h; ++y) {
            // Writes the stored rows directly, where the bytes run blue, green, red.
            uint8_t* row = image.GetRow(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t c = colourOf(x, y);
                row[3 * x] = uint8_t(c);           // blue
                row[3 * x + 1] = uint8_t(c >> 8);  // green
                row[3 * x + 2] = uint8_t(c >> 16); // red
            }
        }
    };
    {
        CxImage image;
        fill(image);
        ASSERT_TRUE(image.GrayScale());
        ASSERT_EQ(image.GetStride(), 4096);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = image.GetRow(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t c = colourOf(x, y);
                // The same formula as in the GrayScale test, compared on raw row bytes so that the
                // padding can be checked in the same pass.
                const unsigned grey = (306 * (c >> 16) + 601 * ((c >> 8) & 255) + 117 * (c & 255)) >> 10;
                ASSERT_EQ(row[x], grey) << x << "," << y;
            }
            for (int64_t pad = w; pad < image.GetStride(); ++pad)
                ASSERT_EQ(row[pad], 0) << "padding of row " << y;
        }
    }
    // One black and white pair, and one pair of ordinary colours for which the general distance
    // has to be worked out.
    const struct {
        imaging::RGBQuad palette[2];
    } palettes[] = {{{{0, 0, 0, 0}, {255, 255, 255, 0}}}, {{{200, 10, 40, 0}, {30, 220, 90, 0}}}};
    for (const auto& p : palettes) {
        CxImage image;
        fill(image);
        ASSERT_TRUE(image.DecreaseBpp(1, p.palette, 2));
        const imaging::RGBQuad& c0 = p.palette[0];
        const imaging::RGBQuad& c1 = p.palette[1];
        auto distance = [](const imaging::RGBQuad& q, int r, int g, int b) {
            return (r - q.rgbRed) * (r - q.rgbRed) + (g - q.rgbGreen) * (g - q.rgbGreen) + (b - q.rgbBlue) * (b - q.rgbBlue);
        };
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = image.GetRow(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t c = colourOf(x, y);
                const int r = c >> 16, g = (c >> 8) & 255, b = c & 255;
                // A tie goes to entry 0. With black and white, a channel sum of 382 gives 0 and
                // 383 gives 1. With the second palette, red 157 with no green or blue is at 53789
                // from both entries and must give 0.
                const unsigned expected = distance(c1, r, g, b) < distance(c0, r, g, b) ? 1 : 0;
                // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted
                // down by 5.
                ASSERT_EQ((row[x >> 3] >> (7 - (x & 7))) & 1u, expected) << x << "," << y;
            }
            // The bits after the last pixel and the padding bytes are zero.
            ASSERT_EQ(row[w >> 3] & ((1u << (8 - (w & 7))) - 1), 0u) << "row " << y;
            for (int64_t pad = (w + 7) / 8; pad < image.GetStride(); ++pad)
                ASSERT_EQ(row[pad], 0) << "padding of row " << y;
        }
    }
}

TEST(QuarterTurns, MovePixelsExactlyAtEveryDepth)
{
    // Width and height differ, so swapped sides show up, and 11 pixels end partway through a byte
    // at both 4 bits and 1 bit.
    const int w = 11, h = 6;
    for (int bpp : {24, 8, 4, 1}) {
        for (bool right : {true, false}) {
            CxImage image;
            Load(image, w, h, PositionColour);
            if (bpp == 8 || bpp == 4) {
                // A palette of distinct colours indexed by position keeps positions traceable.
                std::vector<imaging::RGBQuad> palette;
                for (int i = 0; i < (1 << bpp); ++i)
                    palette.push_back(imaging::RGBQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0});
                ASSERT_TRUE(image.DecreaseBpp(bpp, palette.data(), 1 << bpp));
            } else if (bpp == 1) {
                // Loads a new pattern in place of the position colours, one whose black and white
                // pixels follow x and y unevenly, so that a mirrored or misplaced result would not
                // match.
                Load(image, w, h, [](int x, int y) { return (x * 3 + y) % 4 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; });
                ASSERT_TRUE(image.DecreaseBpp(1, nullptr, 2));
            }
            // Values are kept row by row at the old width, so old pixel (sx, sy) is entry sy * w +
            // sx even after the sides have swapped.
            std::vector<uint32_t> original;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    original.push_back(image.GetPixelIndexOrColour(x, y));
            ASSERT_TRUE(right ? image.RotateRight() : image.RotateLeft());
            ASSERT_EQ(image.GetWidth(), h);
            ASSERT_EQ(image.GetHeight(), w);
            ASSERT_EQ(image.GetBpp(), bpp);
            for (int y = 0; y < w; ++y)
                for (int x = 0; x < h; ++x) {
                    // Clockwise: the new top row is the old left column read bottom to top.
                    const int sx = right ? y : w - 1 - y;
                    const int sy = right ? h - 1 - x : x;
                    ASSERT_EQ(image.GetPixelIndexOrColour(x, y), original[sy * w + sx])
                        << bpp << " bits, " << (right ? "right" : "left") << " at " << x << "," << y;
                }
        }
    }
}

TEST(FreeRotation, GrowsTheCanvasWithWhiteAndKeepsDepth)
{
    CxImage image;
    Load(image, 100, 60, [](int, int) { return Rgb{20, 40, 200}; });
    image.SetXDPI(150);
    ASSERT_TRUE(image.Rotate(45.0f));
    // The turned rectangle spans 100 cos 45 + 60 sin 45 = 113.14 both ways, rounded up to 114. The
    // small amount taken off keeps floating-point noise from pushing a whole number up to the next
    // one.
    const int expected = int(std::ceil((100 + 60) * std::sqrt(0.5) - 1e-6));
    EXPECT_EQ(image.GetWidth(), expected);
    EXPECT_EQ(image.GetHeight(), expected);
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetXDPI(), 150);
    EXPECT_EQ(image.GetPixelIndexOrColour(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixelIndexOrColour(expected - 1, expected - 1), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixelIndexOrColour(expected / 2, expected / 2), Packed(Rgb{20, 40, 200}));

    // Palette pictures keep their palette; new area takes the entry nearest to white.
    const imaging::RGBQuad palette[3] = {{0, 0, 0, 0}, {0, 0, 200, 0}, {240, 240, 240, 0}};
    Load(image, 40, 40, [](int x, int) { return x < 20 ? Rgb{0, 0, 0} : Rgb{200, 0, 0}; });
    ASSERT_TRUE(image.DecreaseBpp(4, palette, 3));
    ASSERT_TRUE(image.Rotate(30.0f));
    EXPECT_EQ(image.GetBpp(), 4);
    EXPECT_EQ(Packed(image.GetPalette()[1]), 0xC80000u);
    EXPECT_EQ(image.GetPixelIndexOrColour(0, 0), 2u);
    const std::set<uint32_t> colours = ColoursOf(image);
    // Only the three palette colours appear: edges are not blended into colours the palette lacks.
    EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, 0xC80000, 0xF0F0F0}));

    // Turning freely by 90 degrees lands every pixel where the exact turn puts it.
    for (int bpp : {24, 4}) {
        CxImage exact, free;
        Load(exact, 13, 7, PositionColour);
        Load(free, 13, 7, PositionColour);
        if (bpp == 4) {
            // Both pictures go through the same reduction, so their indices can be compared
            // directly.
            ASSERT_TRUE(exact.DecreaseBpp(4, nullptr, 0));
            ASSERT_TRUE(free.DecreaseBpp(4, nullptr, 0));
        }
        ASSERT_TRUE(exact.RotateRight());
        // A positive angle turns clockwise, in agreement with RotateRight.
        ASSERT_TRUE(free.Rotate(90.0f));
        ASSERT_EQ(free.GetWidth(), 7);
        ASSERT_EQ(free.GetHeight(), 13);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(free.GetPixelIndexOrColour(x, y), exact.GetPixelIndexOrColour(x, y)) << bpp << ": " << x << "," << y;
    }

    // An angle that is not a number is refused, and the picture from the earlier turn remains
    // usable.
    EXPECT_FALSE(image.Rotate(std::nanf("")));
    EXPECT_TRUE(image.IsValid());

    // A full turn keeps the size.
    Load(image, 33, 21, PositionColour);
    // Rounding in the sine and cosine of a full turn must not add a row or column to the canvas.
    ASSERT_TRUE(image.Rotate(360.0f));
    EXPECT_EQ(image.GetWidth(), 33);
    EXPECT_EQ(image.GetHeight(), 21);
}

TEST(Resample, GivesExactlyTheSizeAndKeepsDepthAndPalette)
{
    for (int bpp : {24, 8, 4, 1}) {
        for (int mode : {CxImage::RESAMPLE_BILINEAR, CxImage::RESAMPLE_NEAREST}) {
            CxImage image;
            Load(image, 1000, 707, [](int x, int y) { return ((x / 50 + y / 50) & 1) ? Rgb{255, 255, 255} : Rgb{200, 0, 0}; });
            if (bpp == 8) {
                ASSERT_TRUE(image.GrayScale());
            }
            if (bpp == 4) {
                const imaging::RGBQuad palette[2] = {{0, 0, 200, 0}, {255, 255, 255, 0}};
                ASSERT_TRUE(image.DecreaseBpp(4, palette, 2));
            }
            if (bpp == 1) {
                ASSERT_TRUE(image.DecreaseBpp(1, nullptr, 2));
            }
            // Taken for 4 and 1 bits only. At 24 and 8 bits, bilinear mode may mix neighbouring
            // pixels into new values, so equal colour sets cannot be required there.
            const std::set<uint32_t> before = (bpp == 4 || bpp == 1) ? ColoursOf(image) : std::set<uint32_t>{};
            ASSERT_TRUE(image.Resample(800, 600, mode));
            EXPECT_EQ(image.GetWidth(), 800) << bpp << "/" << mode;
            EXPECT_EQ(image.GetHeight(), 600) << bpp << "/" << mode;
            EXPECT_EQ(image.GetBpp(), bpp) << bpp << "/" << mode;
            if (bpp == 8) {
                EXPECT_TRUE(image.IsGrayScale());
            }
            if (bpp == 4 || bpp == 1) {
                // Equality works both ways: no colour is added and neither of the two is lost.
                EXPECT_EQ(ColoursOf(image), before) << "no colour outside the palette";
            }
        }
    }
    // Nearest doubling copies each pixel into a 2 x 2 block.
    CxImage image;
    Load(image, 3, 2, PositionColour);
    ASSERT_TRUE(image.Resample(6, 4, CxImage::RESAMPLE_NEAREST));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(image.GetPixelIndexOrColour(x, y), Packed(PositionColour(x / 2, y / 2))) << x << "," << y;
    EXPECT_FALSE(image.Resample(0, 10, CxImage::RESAMPLE_NEAREST));
    // A size whose bytes do not fit in 63 bits is refused before any allocation.
    EXPECT_FALSE(image.Resample(0x7FFFFFFF, 0x7FFFFFFF, CxImage::RESAMPLE_NEAREST));
    // A refused size leaves the picture as it was, here still 6 wide from the doubling, unlike a
    // failed load, which empties it.
    EXPECT_EQ(image.GetWidth(), 6);
}

TEST(ShiftRGB, AddsAndLimits)
{
    CxImage image;
    Load(image, 2, 1, [](int x, int) { return x ? Rgb{250, 5, 128} : Rgb{0, 255, 10}; });
    // The amounts are for red, green and blue in that order. Results stop at 0 and 255 instead of
    // wrapping: 250 + 10 gives 255, and 5 - 10 gives 0.
    ASSERT_TRUE(image.ShiftRGB(10, -10, 1000));
    EXPECT_EQ(image.GetPixelIndexOrColour(0, 0), Packed(Rgb{10, 245, 255}));
    EXPECT_EQ(image.GetPixelIndexOrColour(1, 0), Packed(Rgb{255, 0, 255}));
    ASSERT_TRUE(image.DecreaseBpp(1, nullptr, 2));
    ASSERT_TRUE(image.ShiftRGB(-20, 0, 0));
    // On a picture with a palette the shift changes the entries: white loses 20 of red, and 255 -
    // 20 = 235 is 0xEB.
    EXPECT_EQ(Packed(image.GetPalette()[1]), 0xEBFFFFu);
}

TEST(PackedDib, HoldsHeaderPaletteAndRows)
{
    CxImage image;
    Load(image, 9, 3, PositionColour);
    // Different values on the two axes reveal a swap in the header written below.
    image.SetXDPI(300);
    image.SetYDPI(72);
    ASSERT_TRUE(image.DecreaseBpp(1, nullptr, 2));
    const std::vector<uint8_t> dib = image.GetPackedDib();
    // Nine one-bit pixels need 2 bytes, padded to 4 a row, so the block is 40 + 8 + 12 = 60 bytes.
    // It has no 14-byte file header.
    ASSERT_EQ(dib.size(), 40u + 2 * 4 + 3 * 4);
    imaging::BitmapInfoHeader h;
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 9);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biClrUsed, 2u);
    // 300 / 0.0254 is 11811.02 and 72 / 0.0254 is 2834.6, both rounded to nearest. CreateFromDib
    // turns these same numbers back into 300 and 72.
    EXPECT_EQ(h.biXPelsPerMeter, 11811);
    EXPECT_EQ(h.biYPelsPerMeter, 2835);
    // The rows begin at byte 48, after the header and two 4-byte palette entries, and match the
    // picture's own bits, padding included.
    EXPECT_EQ(std::memcmp(dib.data() + 48, image.GetBits(), 12), 0);
}

TEST(Picture, TransferMovesEverythingAndLastErrorIsBounded)
{
    CxImage a, b;
    Load(a, 4, 4, PositionColour);
    a.SetXDPI(200);
    a.SetJpegQuality(33);
    // Codec options are kept per format, so after the transfer the JPG option must be present
    // while GIF still reports none.
    a.SetCodecOption(0x18, CxImage::FORMAT_JPG);
    b.TransferPictureFrom(a);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_EQ(b.GetXDPI(), 200);
    EXPECT_EQ(b.GetJpegQuality(), 33);
    EXPECT_TRUE(b.HasCodecOption(CxImage::FORMAT_JPG));
    EXPECT_EQ(b.GetCodecOption(CxImage::FORMAT_JPG), 0x18u);
    EXPECT_FALSE(b.HasCodecOption(CxImage::FORMAT_GIF));
    b.SetLastError(std::string(600, 'x'));
    // The error text is cut to 255 characters, so a long message is shortened rather than refused.
    EXPECT_EQ(std::string(b.GetLastError()).size(), 255u);
}
