// Colour pages' JPEG strips as the kit makes them (planes through libjpeg's raw-data input)
// against libtiff's codec fed the same codes interleaved: the files must agree byte for byte.
#include "imaging/ximatif.h"
#include "tests/imaging/reader_support.h"
#include "tests/imaging/tiff_reading.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Strips = CxImageTIF::StripCoder;

enum class Content { Blank, Text, Paragraphs, Gradient, Noise };

const char* ContentName(Content content)
{
    switch (content) {
    case Content::Blank:
        return "blank";
    case Content::Text:
        return "text";
    case Content::Paragraphs:
        return "paragraphs";
    case Content::Gradient:
        return "gradient";
    case Content::Noise:
        return "noise";
    }
    return "?";
}

void Paint(CxImage& picture, int width, int height, Content content)
{
    ASSERT_TRUE(picture.Create(width, height, 24));
    uint32_t noise = 12345u + static_cast<uint32_t>(width) * 31u + static_cast<uint32_t>(height);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = picture.GetRow(height - 1 - y);
        for (int x = 0; x < width; ++x, p += 3) {
            uint8_t blue = 255, green = 255, red = 255;
            switch (content) {
            case Content::Blank:
                break;
            case Content::Text: {
                // Strokes on lines of 12 rows, dark grey, and a red line now and then.
                const bool ink = y % 12 < 9 && (x * 7 + y * 3) % 11 < 3 && x % 9 != 4;
                if (ink && (y / 12) % 5 == 2)
                    blue = 30, green = 20, red = 200;
                else if (ink)
                    blue = green = red = 25;
                break;
            }
            case Content::Paragraphs: {
                // Bands: white paper, lines of strokes, white, grey, grey ruled by columns (rows
                // all alike, but not of one colour), white again. Strips of one colour come back
                // time and again, of two heights.
                const int band = y % 100;
                if (band >= 13 && band < 37 && (x * 7 + y * 3) % 11 < 3)
                    blue = green = red = 25;
                else if (band >= 60 && band < 83)
                    blue = green = red = band >= 72 && x % 50 == 7 ? 90 : 200;
                break;
            }
            case Content::Gradient:
                blue = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
                green = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
                red = static_cast<uint8_t>((x + 2 * y) & 255);
                break;
            case Content::Noise:
                noise = noise * 1664525u + 1013904223u;
                blue = static_cast<uint8_t>(noise >> 24);
                green = static_cast<uint8_t>(noise >> 16);
                red = static_cast<uint8_t>(noise >> 8);
                break;
            }
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

struct Page {
    int width;
    int height;
    Content content;
    int quality;  // below 0: the picture's default
};

// The pages as one file (appended as a multi-page file when more than one) made the given way.
// A page that fails is left out as the encoder leaves it out; ok says whether each was written.
std::string WriteFile(const std::vector<Page>& pages, Strips way, std::vector<bool>* ok = nullptr)
{
    FILE* file = std::tmpfile();
    if (!file) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    CxImageTIF encoder;
    encoder.SetStripCoder(way);
    const bool multipage = pages.size() > 1;
    for (const Page& page : pages) {
        Paint(encoder, page.width, page.height, page.content);
        if (page.quality >= 0)
            encoder.SetJpegQuality(static_cast<uint8_t>(page.quality));
        const bool written = encoder.Encode(file, multipage);
        if (ok)
            ok->push_back(written);
        else
            EXPECT_TRUE(written) << encoder.GetLastError() << " " << encoder.GetLibraryMessage();
    }
    encoder.CloseStream();
    std::string bytes = testsupport::ReadStreamBytes(file);
    std::fclose(file);
    return bytes;
}

// Where two files part, for a readable failure instead of two walls of bytes.
::testing::AssertionResult SameBytes(const std::string& ours, const std::string& libtiff)
{
    if (ours == libtiff)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < ours.size() && at < libtiff.size() && ours[at] == libtiff[at])
        ++at;
    return ::testing::AssertionFailure() << "files differ from byte " << at << " (sizes " << ours.size() << " and "
                                         << libtiff.size() << ")";
}

}  // namespace

// Widths short of, on and past whole blocks, a page of one row, strips whose last one is cut
// short (8 rows across 2480 pixels, some hundreds across a few), every kind of content (blank
// strips are written again as they came out before) and the qualities that change the tables.
TEST(TiffJpegStrips, SameFilesAsLibtiffCodec)
{
    struct Shape {
        int width;
        int height;
    };
    const Shape shapes[] = {{1, 1},    {1, 3001},  {7, 1},      {7, 397},    {8, 350},
                            {9, 1},    {9, 310},   {9, 61},     {2480, 1},   {2480, 21},
                            {2477, 13}, {2480, 205}, {1001, 301}};
    const Content contents[] = {Content::Blank, Content::Text, Content::Paragraphs, Content::Gradient,
                                Content::Noise};
    const int qualities[] = {-1, 1, 50, 75, 100};
    for (const Shape& shape : shapes)
        for (const Content content : contents)
            for (const int quality : qualities) {
                SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) + ", " +
                             ContentName(content) + ", quality " + std::to_string(quality));
                const std::vector<Page> page{{shape.width, shape.height, content, quality}};
                const std::string ours = WriteFile(page, Strips::Kit);
                ASSERT_GT(ours.size(), 8u);
                ASSERT_TRUE(SameBytes(ours, WriteFile(page, Strips::Library)));
            }
}

// Every quality: below about 25 some quantisation steps pass 255, which takes 16-bit tables and
// another frame marker.
TEST(TiffJpegStrips, EveryQualityGivesLibtiffBytes)
{
    for (int quality = 0; quality <= 101; ++quality) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const std::vector<Page> page{{41, 27, Content::Noise, quality}};
        ASSERT_TRUE(SameBytes(WriteFile(page, Strips::Kit), WriteFile(page, Strips::Library)));
    }
}

// Pages of different sizes and qualities in one file: each directory has its own tables.
TEST(TiffJpegStrips, MultiPageFileMatches)
{
    const std::vector<Page> pages{{300, 45, Content::Text, 75},
                                  {9, 310, Content::Noise, 20},
                                  {1, 1, Content::Gradient, 100},
                                  {123, 64, Content::Gradient, 60}};
    const std::string ours = WriteFile(pages, Strips::Kit);
    ASSERT_TRUE(SameBytes(ours, WriteFile(pages, Strips::Library)));

    // And libtiff reads every page back as what was painted.
    readers::TempFolder dir;
    const std::string path = dir.File("pages.tif");
    std::ofstream(path, std::ios::binary).write(ours.data(), static_cast<std::streamsize>(ours.size()));
    tiff_reading::TiffPtr t = tiff_reading::OpenForReading(path);
    ASSERT_TRUE(t);
    ASSERT_EQ(TIFFNumberOfDirectories(t.get()), pages.size());
    for (size_t n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n + 1));
        ASSERT_EQ(TIFFSetDirectory(t.get(), static_cast<tdir_t>(n)), 1);
        tiff_reading::Raster raster;
        ASSERT_TRUE(raster.Read(t.get()));
        const Page& page = pages[n];
        ASSERT_EQ(raster.width, static_cast<uint32_t>(page.width));
        ASSERT_EQ(raster.height, static_cast<uint32_t>(page.height));
        if (page.content == Content::Noise)
            continue;
        CxImage painted;
        Paint(painted, page.width, page.height, page.content);
        double error = 0;
        for (int y = 0; y < page.height; ++y) {
            const uint8_t* p = painted.GetRow(page.height - 1 - y);
            for (int x = 0; x < page.width; ++x, p += 3) {
                const testkit::Rgb got = raster.At(x, y);
                error += std::abs(got.r - p[2]) + std::abs(got.g - p[1]) + std::abs(got.b - p[0]);
            }
        }
        EXPECT_LT(error / (3.0 * page.width * page.height), 12.0);
    }
    t.reset();
    tiff_reading::ExpectTiffinfoClean(path, "multi-page JPEG");
}

// A page libjpeg refuses (wider than it codes) and one libtiff's codec refuses (wider than a
// strip may be) fail alone: the error reaches the caller, and the file goes on with the next
// page just as it does through libtiff's codec.
TEST(TiffJpegStrips, RefusedPagesFailCleanly)
{
    const std::vector<Page> pages{{16, 16, Content::Text, 75},
                                  {65501, 2, Content::Gradient, 75},
                                  {30, 9, Content::Noise, 75},
                                  {65536, 1, Content::Blank, 75},
                                  {12, 12, Content::Gradient, 75}};
    std::vector<bool> oursOk, libtiffOk;
    const std::string ours = WriteFile(pages, Strips::Kit, &oursOk);
    const std::string libtiff = WriteFile(pages, Strips::Library, &libtiffOk);
    EXPECT_EQ(oursOk, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(oursOk, libtiffOk);
    EXPECT_TRUE(SameBytes(ours, libtiff));

    CxImageTIF encoder;
    Paint(encoder, 65501, 1, Content::Blank);
    FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    EXPECT_FALSE(encoder.Encode(file, false));
    EXPECT_STREQ(encoder.GetLastError(), "Error saving TIFF file");
    EXPECT_NE(std::string(encoder.GetLibraryMessage()).find("JPEGLib"), std::string::npos)
        << encoder.GetLibraryMessage();
    std::fclose(file);
}
