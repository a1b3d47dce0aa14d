// The page image format, the page clamp, the image skip on clamped pages and the text switch.
#include "engine/pdf_document.h"
#include "tests/engine/render_support.h"
#include "engine/pdf/page_image.h"
#include "engine/pdf/splash_page_device.h"
#include "imaging/ximage.h"

#include <GfxState.h>
#include <Page.h>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>

#include <cstring>
#include <random>

#include <gtest/gtest.h>

using namespace render_test;

namespace {

const Rgb kWhite{255, 255, 255};
SplashColor kWhitePaper = {255, 255, 255, 0};

// Renders one page of a fixture at 72 dpi (or the given resolution) with text on or off.
class Rendered {
public:
    Rendered(const std::string& name, int page, bool text = true, int dpi = 72)
    {
        ok = doc.Open(Fixture(name).c_str(), nullptr, nullptr) == 1 &&
             doc.SetRenderOption(CPdfDocument::kRenderDpi, dpi, dpi) == 1 &&
             doc.SetRenderOption(CPdfDocument::kRenderText, text ? 1 : 0, 0) == 1 &&
             doc.RenderPage(page) == 1;
        if (ok)
            data = doc.GetBmpImage(size);
    }
    BmpView View() const { return BmpView(data, size); }
    std::vector<unsigned char> Bytes() const { return {data, data + size}; }

    CPdfDocument doc;
    bool ok = false;
    const unsigned char* data = nullptr;
    int size = 0;
};

TEST(PageImage, HeaderAndRowsOfTinyPages)
{
    struct Case {
        int page, width, height, stride;
        std::vector<Rgb> rowsTopDown; // colour of every pixel of each row
    };
    const Case cases[] = {
        {1, 1, 1, 4, {{51, 102, 153}}},
        {2, 4, 3, 12, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}},
        {3, 5, 2, 16, {kWhite, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tiny.pdf page " + std::to_string(c.page));
        Rendered r("tiny.pdf", c.page);
        ASSERT_TRUE(r.ok);
        const int imageSize = c.height * c.stride;
        ASSERT_EQ(r.size, 54 + imageSize);
        const unsigned char* h = r.data;
        EXPECT_EQ(h[0], 'B');
        EXPECT_EQ(h[1], 'M');
        EXPECT_EQ(U32(h + 2), 54u + imageSize);
        EXPECT_EQ(U32(h + 6), 0u);
        EXPECT_EQ(U32(h + 10), 54u);
        EXPECT_EQ(U32(h + 14), 40u);
        EXPECT_EQ(static_cast<int32_t>(U32(h + 18)), c.width);
        EXPECT_EQ(static_cast<int32_t>(U32(h + 22)), c.height);
        EXPECT_EQ(U16(h + 26), 1);
        EXPECT_EQ(U16(h + 28), 24);
        EXPECT_EQ(U32(h + 30), 0u);
        EXPECT_EQ(U32(h + 34), static_cast<uint32_t>(imageSize));
        for (int off = 38; off < 54; off += 4)
            EXPECT_EQ(U32(h + off), 0u) << "header offset " << off;
        EXPECT_EQ(r.doc.BitmapWidth(), c.width);
        EXPECT_EQ(r.doc.BitmapHeight(), c.height);

        const BmpView v = r.View();
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(v.At(x, y), c.rowsTopDown[y]) << "pixel " << x << "," << y;
            for (int p = 3 * c.width; p < c.stride; ++p)
                EXPECT_EQ(v.Row(y)[p], 0) << "padding of row " << y;
        }
    }
}

// Rows of every width class (shorter than the 64 bytes moved at once, a multiple of them, with
// a rest, with and without padding) and odd and even heights come out bottom-up, padding zero;
// of the stretches of 64 bytes, a third are the same in all rows, as blank paper is, and a
// third differ from row to row in one byte only.
TEST(PageImage, BuildTurnsRowsOfAnySize)
{
    for (int width : {1, 5, 21, 22, 64, 101, 2480}) {
        for (int height : {1, 2, 3, 4, 7, 10}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            SplashBitmap bitmap(width, height, 4, splashModeBGR8, false, true);
            const int stride = bitmap.getRowSize();
            ASSERT_EQ(stride, CPageImage::Stride(width));
            auto valueAt = [](int y, int at) {
                const int stretch = at / 64;
                if (stretch % 3 == 1)
                    return static_cast<unsigned char>(0xEE);
                if (stretch % 3 == 2)
                    return static_cast<unsigned char>(at % 64 == stretch * 13 % 64 ? y : 0xEE);
                return static_cast<unsigned char>(y * 37 + at * 11 + 1);
            };
            for (int y = 0; y < height; ++y)
                for (int at = 0; at < stride; ++at)
                    bitmap.getDataPtr()[y * stride + at] = at < 3 * width ? valueAt(y, at) : 0xFF;
            CPageImage image;
            ASSERT_TRUE(image.Build(bitmap));
            ASSERT_EQ(image.RowsSize(), int64_t(stride) * height);
            const unsigned char* rows = image.Rows();
            for (int y = 0; y < height; ++y) {
                const unsigned char* row = rows + int64_t(stride) * (height - 1 - y);
                for (int at = 0; at < stride; ++at)
                    ASSERT_EQ(row[at], at < 3 * width ? valueAt(y, at) : 0) << "row " << y << ", byte " << at;
            }
        }
    }
}

// Laying a page on its paper at its end gives the rasteriser's own composite, turned bottom-up:
// coverage of every value, stretches wholly bare and wholly covered (which take a shortcut) and
// stretches that are neither, rows of every width class around the 16 pixels taken at once, a
// white paper and one that is not.
TEST(PageImage, LaidOnPaperAsTheRasteriserComposites)
{
    std::mt19937 random(7);
    SplashColor papers[2] = {{255, 255, 255, 0}, {10, 200, 77, 0}};
    for (const SplashColorPtr paper : {papers[0], papers[1]}) {
        for (int width : {1, 5, 15, 16, 17, 33, 101, 2480}) {
            for (int height : {1, 2, 3, 8}) {
                SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", paper " +
                             std::to_string(paper[1]));
                SplashBitmap ours(width, height, 4, splashModeBGR8, true, true);
                SplashBitmap theirs(width, height, 4, splashModeBGR8, true, true);
                const int stride = ours.getRowSize();
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const int stretch = x / 16 + y;
                        unsigned char a;
                        if (stretch % 4 == 0)
                            a = 0;
                        else if (stretch % 4 == 1)
                            a = 255;
                        else
                            a = static_cast<unsigned char>((x * 7 + y * 131) % 256);
                        ours.getAlphaPtr()[y * width + x] = a;
                    }
                    for (int at = 0; at < stride; ++at)
                        ours.getDataPtr()[y * stride + at] = at < 3 * width ? static_cast<unsigned char>(random()) : 0xAB;
                }
                std::memcpy(theirs.getDataPtr(), ours.getDataPtr(), static_cast<size_t>(stride) * height);
                std::memcpy(theirs.getAlphaPtr(), ours.getAlphaPtr(), static_cast<size_t>(width) * height);

                // The grey page is built from the same bitmap before it is laid in place.
                CPageImage grey;
                ASSERT_TRUE(grey.BuildGrey(ours, paper));
                ASSERT_TRUE(CPageImage::LayOnPaperBottomUp(ours, paper));
                Splash(&theirs, false).compositeBackground(paper);
                for (int y = 0; y < height; ++y) {
                    const unsigned char* got = ours.getDataPtr() + stride * (height - 1 - y);
                    const unsigned char* want = theirs.getDataPtr() + stride * y;
                    for (int at = 0; at < stride; ++at)
                        ASSERT_EQ(got[at], at < 3 * width ? want[at] : 0) << "row " << y << ", byte " << at;
                }
                // ... and is the kit's grey of the laid colour page, row for row, padding zero.
                CPageImage colour;
                ASSERT_TRUE(colour.Build(ours, true));
                imaging::BitmapInfoHeader header;
                std::memcpy(&header, colour.Header() + 14, sizeof header);
                CxImage laid;
                ASSERT_TRUE(laid.AdoptDib(&header, colour.TakeRows()));
                ASSERT_TRUE(laid.GrayScale());
                ASSERT_EQ(grey.Bits(), 8);
                ASSERT_EQ(grey.RowsSize(), CPageImage::GreyStride(width) * height);
                for (int y = 0; y < height; ++y)
                    ASSERT_EQ(std::memcmp(grey.Rows() + CPageImage::GreyStride(width) * y, laid.GetRow(y),
                                          static_cast<size_t>(CPageImage::GreyStride(width))), 0)
                        << "grey row " << y;
            }
        }
    }
    SplashBitmap noCoverage(4, 4, 4, splashModeBGR8, false, true);
    EXPECT_FALSE(CPageImage::LayOnPaperBottomUp(noCoverage, papers[0]));
    CPageImage refused;
    EXPECT_FALSE(refused.BuildGrey(noCoverage, papers[0]));
    EXPECT_EQ(refused.Size(), 0);
}

// A grey page is an 8-bit BMP file image: the header points past the identity grey palette to
// rows of one byte a pixel, padded to 4 bytes.
TEST(PageImage, GreyPageHeaderAndPalette)
{
    for (int width : {1, 3, 4, 5}) {
        SCOPED_TRACE(width);
        SplashBitmap bitmap(width, 2, 4, splashModeBGR8, true, true);
        std::memset(bitmap.getAlphaPtr(), 255, static_cast<size_t>(width) * 2);
        std::memset(bitmap.getDataPtr(), 0x80, static_cast<size_t>(bitmap.getRowSize()) * 2);
        CPageImage image;
        ASSERT_TRUE(image.BuildGrey(bitmap, kWhitePaper));
        const int rowBytes = 4 * ((width + 3) / 4);
        const int size = 1078 + 2 * rowBytes;
        ASSERT_EQ(image.Size(), size);
        ASSERT_EQ(image.HeaderSize(), 1078);
        const unsigned char* h = image.Data();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(U32(h + 2), static_cast<uint32_t>(size));
        EXPECT_EQ(U32(h + 10), 1078u);
        EXPECT_EQ(static_cast<int32_t>(U32(h + 18)), width);
        EXPECT_EQ(U16(h + 28), 8);
        EXPECT_EQ(U32(h + 34), static_cast<uint32_t>(2 * rowBytes));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(U32(h + 54 + 4 * i), 0x010101u * i) << "palette entry " << i;
        for (int at = 0; at < 2 * rowBytes; ++at)
            EXPECT_EQ(h[1078 + at], at % rowBytes < width ? 0x80 : 0) << "byte " << at;  // grey stays grey
    }
}

TEST(PageImage, OneByOnePageIs58Bytes)
{
    Rendered r("tiny.pdf", 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.size, 58);
    EXPECT_EQ(r.data[54 + 3], 0); // the row's one padding byte
}

TEST(PageClamp, ArithmeticAtTheLimit)
{
    CPdfDocument keepsSettings;
    CSplashPageDevice device;
    struct Case {
        double dpi;
        int width, height; // pixels before the clamp
        int wantWidth, wantHeight, wantClamped;
    };
    const Case cases[] = {
        {72, 14400, 200, 14400, 200, 0},
        {72, 14401, 200, 14400, 200, 1},
        {72, 200, 14401, 200, 14400, 1},
        {72, 14401, 30000, 14400, 14400, 1},
        {144, 28800, 100, 28800, 100, 0},
        {144, 40000, 100, 28800, 100, 1}, // a page 20000 points wide
        {300, 60000, 60001, 59999, 59999, 1}, // 300/72 x 14400 truncates to 59999
        {1, 201, 200, 200, 200, 1},
    };
    for (const Case& c : cases) {
        int w = c.width;
        int h = c.height;
        device.clampPageSize(c.dpi, c.dpi, w, h);
        EXPECT_EQ(w, c.wantWidth) << c.dpi << " dpi, " << c.width << " x " << c.height;
        EXPECT_EQ(h, c.wantHeight) << c.dpi << " dpi, " << c.width << " x " << c.height;
        EXPECT_EQ(device.pageClamped, c.wantClamped) << c.dpi << " dpi, " << c.width;
    }

    // The graphics-state form reads the resolutions from the state.
    const PDFRectangle box(0, 0, 20000, 100);
    GfxState state(144, 144, &box, 0, true);
    int w = static_cast<int>(state.getPageWidth() + 0.5);
    int h = static_cast<int>(state.getPageHeight() + 0.5);
    device.clampPageSize(&state, w, h);
    EXPECT_EQ(w, 28800);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(device.pageClamped, 1);
}

// Bands of the wide fixtures at 72 dpi: rows 0..50 the 20000-sample-wide red image, rows 70..110
// the 14400-sample-wide green one, rows 130..180 (columns 100..150) a 100 x 100 blue one.
TEST(PageClamp, WidePagesAndTheImageSkip)
{
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    {
        Rendered r("wide14400.pdf", 1);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.doc.BitmapWidth(), 14400);
        EXPECT_EQ(r.doc.BitmapHeight(), 200);
        const BmpView v = r.View();
        EXPECT_EQ(v.At(1000, 25), red) << "a page that is not clamped draws every image";
        EXPECT_EQ(v.At(14399, 25), red);
        EXPECT_EQ(v.At(1000, 90), green);
        EXPECT_EQ(v.At(125, 155), blue);
    }
    {
        Rendered r("wide14401.pdf", 1);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.doc.BitmapWidth(), 14400);
        EXPECT_EQ(r.doc.BitmapHeight(), 200);
        const BmpView v = r.View();
        EXPECT_FALSE(v.Inked(0, 0, 14400, 50)) << "the 20000-sample image is left out";
        EXPECT_EQ(v.At(1000, 90), green) << "an image 14400 samples wide is still drawn";
        EXPECT_EQ(v.At(14399, 90), green) << "the page is cut at its right, not scaled";
        EXPECT_EQ(v.At(125, 155), blue);
    }
    {
        // Its width in pixels is beyond int; it must come out clamped, not 1 pixel wide.
        Rendered r("wide3e9.pdf", 1);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.doc.BitmapWidth(), 14400);
        ASSERT_EQ(r.doc.BitmapHeight(), 200);
        const BmpView v = r.View();
        EXPECT_EQ(v.At(125, 155), blue);
    }
}

TEST(PageClamp, SkippedInlineImageLeavesTheContentInStep)
{
    {
        Rendered r("inline.pdf", 1);
        ASSERT_TRUE(r.ok);
        const BmpView v = r.View();
        EXPECT_TRUE(v.Inked(100, 112, 180, 192)) << "the inline image is drawn";
        EXPECT_EQ(v.At(350, 142), (Rgb{0, 0, 255})) << "the content after it is drawn";
    }
    {
        // The skipped image's data holds "EI" and a black full-page fill; read as content, it
        // would paint the page black.
        Rendered r("inline.pdf", 2);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.doc.BitmapWidth(), 14400);
        const BmpView v = r.View();
        EXPECT_EQ(v.At(5000, 100), kWhite);
        EXPECT_FALSE(v.Inked(0, 0, 14400, 50));
        EXPECT_EQ(v.At(150, 130), (Rgb{0, 255, 0})) << "the fill after the image is drawn";
    }
}

TEST(TextSwitch, TextOffLeavesArtAndImages)
{
    struct Case {
        const char* name;
        int artRows; // rows above this hold the page's art; below it, its text
    };
    for (const Case c : {Case{"vector.pdf", 600}, Case{"image.pdf", 600}}) {
        SCOPED_TRACE(c.name);
        Rendered on(c.name, 1, true);
        Rendered off(c.name, 1, false);
        ASSERT_TRUE(on.ok && off.ok);
        const BmpView a = on.View(), b = off.View();
        EXPECT_TRUE(a.Inked(0, 0, 612, c.artRows));
        EXPECT_TRUE(a.Inked(0, c.artRows, 612, 792)) << "the caption is drawn with text on";
        EXPECT_FALSE(b.Inked(0, c.artRows, 612, 792)) << "the caption is gone with text off";
        for (int y = 0; y < c.artRows; ++y)
            ASSERT_EQ(std::memcmp(a.Row(y), b.Row(y), a.stride), 0) << "art differs in row " << y;
    }
}

TEST(TextSwitch, PlainTextAndType3TextVanish)
{
    for (const char* name : {"text.pdf", "type3.pdf"}) {
        SCOPED_TRACE(name);
        Rendered on(name, 1, true);
        Rendered off(name, 1, false);
        ASSERT_TRUE(on.ok && off.ok);
        EXPECT_TRUE(on.View().Inked(0, 0, 612, 500));
        EXPECT_FALSE(off.View().Inked(0, 0, 612, 500));
    }
    Rendered off("type3.pdf", 1, false);
    EXPECT_EQ(off.View().At(122, 642), (Rgb{0, 0, 255})) << "the square after the text stays";
}

TEST(TextSwitch, TextUsedAsClipKeepsItsClip)
{
    Rendered on("textclip.pdf", 1, true);
    Rendered off("textclip.pdf", 1, false);
    ASSERT_TRUE(on.ok && off.ok);
    const BmpView v = off.View();
    EXPECT_EQ(v.At(10, 10), kWhite) << "the red fill stays inside the glyphs";
    EXPECT_TRUE(v.Inked(72, 280, 400, 400)) << "the glyph-shaped fill is there";
    EXPECT_EQ(v.At(122, 642), (Rgb{0, 0, 255}));
    EXPECT_EQ(on.Bytes(), off.Bytes());
}

} // namespace
