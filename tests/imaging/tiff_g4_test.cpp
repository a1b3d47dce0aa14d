// The kit's Group 4 strips: whole files written with them are libtiff's own, byte for byte.
#include "imaging/tiff_g4.h"
#include "imaging/ximatif.h"
#include "tests/imaging/reader_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Coder = CxImageTIF::StripCoder;
// Whether the pixel at x from the left, y from the top is black.
using Pattern = std::function<bool(uint32_t x, uint32_t y)>;

constexpr imaging::RGBQuad kWhite{255, 255, 255, 0};
constexpr imaging::RGBQuad kBlack{0, 0, 0, 0};

// A bilevel picture with 1 = black, as the pages come; blackFirst gives the other palette
// order, which the encoder turns round before coding.
void Draw(CxImage& picture, uint32_t width, uint32_t height, const Pattern& black, bool blackFirst = false)
{
    ASSERT_TRUE(picture.Create(static_cast<int>(width), static_cast<int>(height), 1));
    const imaging::RGBQuad palette[2] = {blackFirst ? kBlack : kWhite, blackFirst ? kWhite : kBlack};
    picture.SetPalette(palette, 2);
    const size_t stride = static_cast<size_t>(picture.GetStride());
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.GetRow(static_cast<int>(height - 1 - y));
        // Bits past the width are set, which no coder may read as pixels.
        std::fill(row, row + stride, 0xFF);
        for (uint32_t x = 0; x < width; ++x)
            if (black(x, y) == blackFirst)
                row[x / 8] = static_cast<uint8_t>(row[x / 8] & ~(0x80 >> (x % 8)));
    }
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Page {
    uint32_t width, height;
    Pattern black;
    bool blackFirst = false;
};

// The file the pages make with the given coder (more than one page: a multi-page file).
std::vector<uint8_t> WriteFile(const std::vector<Page>& pages, Coder coder, const std::string& path)
{
    FILE* file = fopen(path.c_str(), "w+b");
    EXPECT_TRUE(file);
    if (!file)
        return {};
    CxImageTIF encoder;
    encoder.SetStripCoder(coder);
    for (const Page& page : pages) {
        Draw(encoder, page.width, page.height, page.black, page.blackFirst);
        encoder.SetXDPI(300);
        encoder.SetYDPI(300);
        EXPECT_TRUE(encoder.Encode(file, pages.size() > 1)) << encoder.GetLastError() << " "
                                                             << encoder.GetLibraryMessage();
    }
    encoder.CloseStream();
    fclose(file);
    return ReadAll(path);
}

void ExpectSameFiles(const std::vector<Page>& pages, const std::string& what)
{
    readers::TempFolder dir;
    const std::vector<uint8_t> library = WriteFile(pages, Coder::Library, dir.File("library.tif"));
    const std::vector<uint8_t> kit = WriteFile(pages, Coder::Kit, dir.File("kit.tif"));
    ASSERT_FALSE(library.empty()) << what;
    if (kit == library)
        return;
    size_t at = 0;
    while (at < kit.size() && at < library.size() && kit[at] == library[at])
        ++at;
    ADD_FAILURE() << what << ": " << kit.size() << " bytes against libtiff's " << library.size()
                  << ", first difference at byte " << at;
}

uint32_t Hash(uint32_t x, uint32_t y)
{
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// Rows of runs whose lengths take every value up to period, each row starting elsewhere in
// the cycle and in the other colour every other row.
Pattern RunsOfEveryLength(uint32_t width, uint32_t period)
{
    auto rows = std::make_shared<std::vector<std::vector<bool>>>();
    return [rows, width, period](uint32_t x, uint32_t y) {
        while (rows->size() <= y) {
            const uint32_t r = static_cast<uint32_t>(rows->size());
            std::vector<bool> row(width);
            bool colour = r % 2 == 1;
            uint32_t length = r * 7 % period;
            for (uint32_t at = 0; at < width; colour = !colour, length = (length + 1) % period)
                for (uint32_t k = 0; k <= length && at < width; ++k)
                    row[at++] = colour;
            rows->push_back(std::move(row));
        }
        return static_cast<bool>((*rows)[y][x]);
    };
}

// Runs of every make-up code from 64 to 2560, just below, at and just above the codes that
// repeat (2560 and 2624), and more than twice the longest. Row y starts at run y % n of the
// cycle, so every length leads some row; the colours swap after the first n rows.
Pattern LongRuns(uint32_t width)
{
    std::vector<uint32_t> lengths;
    for (uint32_t m = 1; m <= 40; ++m)
        lengths.push_back(64 * m + (m * 13) % 64);
    for (uint32_t n : {2559u, 2560u, 2561u, 2623u, 2624u, 2625u, 5120u, 5183u, 5184u, 5185u, 7800u})
        lengths.push_back(n);
    auto edges = std::make_shared<std::vector<std::vector<uint32_t>>>();
    return [lengths, width, edges](uint32_t x, uint32_t y) {
        const size_t n = lengths.size();
        while (edges->size() <= y) {
            const size_t r = edges->size();
            std::vector<uint32_t> row;
            uint32_t at = 0;
            for (size_t i = r % n; at < width; ++i) {
                at += lengths[i % n];
                row.push_back(at);
            }
            edges->push_back(std::move(row));
        }
        const std::vector<uint32_t>& row = (*edges)[y];
        const size_t run = static_cast<size_t>(std::upper_bound(row.begin(), row.end(), x) - row.begin());
        return (run + y % n + y / n) % 2 == 1;
    };
}

// Enough rows for LongRuns to lead with each of its 51 lengths in both colours.
constexpr uint32_t kLongRunRows = 2 * 51;

struct Content {
    std::string name;
    std::function<Pattern(uint32_t width)> make;
};

// Content whatever the width.
std::function<Pattern(uint32_t)> Fixed(const Pattern& pattern)
{
    return [pattern](uint32_t) { return pattern; };
}

std::vector<Content> Contents()
{
    std::vector<Content> contents = {
        {"blank", Fixed([](uint32_t, uint32_t) { return false; })},
        {"all black", Fixed([](uint32_t, uint32_t) { return true; })},
        {"text-like",
         // Lines of letters: strokes and bowls in 10 x 14 cells, gaps between words and lines.
         Fixed([](uint32_t x, uint32_t y) {
             const uint32_t line = y / 24, inLine = y % 24, cell = x / 10, cx = x % 10;
             if (inLine >= 14 || cx >= 8 || Hash(cell / 6, line) % 5 == 0)
                 return false;
             const uint32_t letter = Hash(cell, line) % 4;
             if (letter == 0)
                 return cx < 2;  // a stem
             if (letter == 1)
                 return inLine < 2 || inLine > 11 || cx < 2 || cx > 5;  // a bowl
             if (letter == 2)
                 return (cx + inLine / 2) % 8 < 2;  // a slant
             return inLine >= 6 && inLine < 8;  // a bar
         })},
        {"noise", Fixed([](uint32_t x, uint32_t y) { return Hash(x, y) % 2 == 0; })},
        {"sparse noise", Fixed([](uint32_t x, uint32_t y) { return Hash(x, y) % 29 == 0; })},
        {"alternating rows", Fixed([](uint32_t, uint32_t y) { return y % 2 == 1; })},
        {"checkerboard", Fixed([](uint32_t x, uint32_t y) { return (x + y) % 2 == 0; })},
        {"runs of every length", [](uint32_t width) { return RunsOfEveryLength(width, 80); }},
        {"word edges",
         // Runs that start and end on 64-bit words and bytes, and at the row's end.
         Fixed([](uint32_t x, uint32_t y) {
             const uint32_t unit = y % 3 == 0 ? 64 : y % 3 == 1 ? 8 : 32;
             return ((x / unit) + y / 3) % 2 == 0;
         })},
    };
    for (uint32_t k = 1; k <= 9; ++k) {
        // Stripes of width k, upright and then drifting by 0 to 5 columns a row, for vertical
        // codes of every offset and horizontal codes past them.
        for (uint32_t drift = 0; drift <= 5; drift += (k == 1 ? 5 : 1)) {
            const std::string name = "stripes of " + std::to_string(k) + " drifting " + std::to_string(drift);
            contents.push_back({name, Fixed([k, drift](uint32_t x, uint32_t y) {
                                    return ((x + drift * y) / k) % 2 == 0;
                                })});
        }
    }
    return contents;
}

// libtiff's strips hold 8 KiB of rows: two strips and a part of a third, but at most 2000 rows
// (the narrowest pages get one strip, or one and a part).
uint32_t HeightWithPartialStrip(uint32_t width)
{
    const uint32_t rowsPerStrip = std::max(8192u / ((width + 7) / 8), 1u);
    return std::min(2 * rowsPerStrip + rowsPerStrip / 3 + 1, 2000u);
}

TEST(TiffG4, FilesMatchLibtiffOverWidthsAndContents)
{
    const std::vector<Content> contents = Contents();
    for (const uint32_t width : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 127u, 1001u, 2480u, 2483u}) {
        const uint32_t height = HeightWithPartialStrip(width);
        for (size_t c = 0; c < contents.size(); ++c) {
            ExpectSameFiles({{width, height, contents[c].make(width)}}, contents[c].name + ", width " +
                                                                             std::to_string(width) + ", height " +
                                                                             std::to_string(height));
        }
    }
}

TEST(TiffG4, FilesMatchLibtiffOnLongRunsAndOddShapes)
{
    // Wider than 2560, so runs take make-up codes beyond the basic table, repeated.
    for (const uint32_t width : {2561u, 6000u, 12345u})
        for (const char* what : {"long runs", "runs of every length"}) {
            const Pattern pattern = what[0] == 'l' ? LongRuns(width) : RunsOfEveryLength(width, 700);
            ExpectSameFiles({{width, kLongRunRows, pattern}},
                            std::string(what) + ", width " + std::to_string(width));
        }
    // One black pixel at each end of a row, a lone black last column, a single row.
    ExpectSameFiles({{2480, 30, [](uint32_t x, uint32_t) { return x == 0 || x == 2479; }}}, "row ends");
    ExpectSameFiles({{130, 30, [](uint32_t x, uint32_t y) { return x == 129 && y % 3 != 1; }}},
                    "last column");
    ExpectSameFiles({{65, 1, [](uint32_t x, uint32_t) { return x % 5 == 0; }}}, "one row");
}

TEST(TiffG4, MultiPageFileMatchesLibtiff)
{
    const std::vector<Content> contents = Contents();
    ExpectSameFiles({{2480, 90, contents[2].make(2480)},
                     {64, 300, contents[3].make(64)},
                     {999, 70, contents[7].make(999), true},
                     {9, 3, contents[1].make(9)}},
                    "four pages");
}

// The strip coder alone: a white row costs one vertical code, the strip ends in EOFB; and the
// columns where rows change, bits past the width left out.
TEST(TiffG4, WhiteStripBitsAndChangingColumns)
{
    imaging::G4StripCoder coder(100);
    const std::vector<uint8_t> rows(13 * 3, 0);
    std::vector<uint8_t> out{0xAB};
    coder.CodeStrip(rows.data(), 13, 3, out);
    // 111, then 0000 0000 0001 twice, then zeros to the byte: 1110 0000 0000 0010 0000 0000 0010 0000
    EXPECT_EQ(out, (std::vector<uint8_t>{0xAB, 0xE0, 0x02, 0x00, 0x20}));

    uint32_t changes[12];
    const uint8_t row[2] = {0x0F, 0xFF};
    ASSERT_EQ(imaging::G4StripCoder::FindChanges(row, 9, changes), 1u);
    EXPECT_EQ(changes[0], 4u);
    EXPECT_EQ(changes[1], 9u);
    ASSERT_EQ(imaging::G4StripCoder::FindChanges(row, 16, changes), 1u);
    const uint8_t ends[1] = {0x81};
    ASSERT_EQ(imaging::G4StripCoder::FindChanges(ends, 8, changes), 3u);
    EXPECT_EQ((std::vector<uint32_t>(changes, changes + 6)), (std::vector<uint32_t>{0, 1, 7, 8, 8, 8}));
}

}  // namespace
