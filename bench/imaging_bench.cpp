// Times the imaging kit's operations on a synthetic 300-dpi A4 page (2480 x 3508):
// black text-like strokes on white with a colour band, as a rendered page looks.
// Prints milliseconds per operation (best of several runs). Not run by the tests.
#include "imaging/dib.h"
#include "imaging/ximage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Draws one page as a complete BMP in memory, then runs a table of operations on it and prints a
// Markdown table of times. Each row pairs a prepare step, which loads the page and brings it to
// the wanted depth, with the operation to be timed. Time gives each run a fresh image, so no
// operation sees the result of an earlier one. The page itself is only read after MakePage and
// must outlive the lambdas that refer to it.
constexpr int kWidth = 2480, kHeight = 3508;

std::vector<uint8_t> MakePage()
{
    // Rows are padded to 4 bytes; 2480 * 3 = 7440 needs no padding, so the pixels take 7440 * 3508
    // = 26099520 bytes.
    const int64_t stride = imaging::DibStride(kWidth, 24);
    std::vector<uint8_t> page(static_cast<size_t>(54 + stride * kHeight), 255);
    // Pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
    imaging::BitmapFileHeader fh{0x4D42, static_cast<uint32_t>(page.size()), 0, 0, 54};
    // 11811 pixels per metre are 300 dpi: 300 / 0.0254 = 11811.02. The positive height means the
    // rows are stored bottom-up.
    imaging::BitmapInfoHeader ih{40, kWidth, kHeight, 1, 24, 0, static_cast<uint32_t>(stride * kHeight),
                                 11811, 11811, 0, 0};
    std::memcpy(page.data(), &fh, sizeof fh);
    std::memcpy(page.data() + 14, &ih, sizeof ih);
    // Flips y for the bottom-up rows and stores blue first. Row 0 is the last in memory, at 54 +
    // 3507 * 7440. There is no bounds check, so the loops below must stay inside the page.
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = page.data() + 54 + (kHeight - 1 - y) * stride + x * 3;
        p[0] = b;
        p[1] = g;
        p[2] = r;
    };
    // A colour band across the top: a photo-like gradient.
    for (int y = 200; y < 700; ++y)
        for (int x = 200; x < kWidth - 200; ++x)
            put(x, y, static_cast<uint8_t>(x * 255 / kWidth), static_cast<uint8_t>((y - 200) / 2),
                static_cast<uint8_t>(255 - x * 200 / kWidth));
    // Lines of "words": glyph-like strokes 3 px wide with anti-aliased grey edges.
    uint32_t seed = 12345;
    // The fixed seed gives the same page in every run, which keeps timings comparable. The upper
    // bits are used because the low bits of such a generator repeat after short periods.
    auto rnd = [&]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int line = 800; line + 40 < kHeight - 200; line += 60) {
        int x = 200;
        // The margin leaves room for the longest word: 11 letters starting at 2219 reach at most
        // 2219 + 10 * 22 + 13 = 2452, below 2480.
        while (x < kWidth - 260) {
            const int word = 4 + rnd() % 8;
            for (int c = 0; c < word; ++c, x += 22) {
                // About one letter in three is tall, 40 rows instead of 28.
                const int top = line + (rnd() % 3 == 0 ? 0 : 12);
                for (int y = top; y < line + 40; ++y) {
                    put(x, y, 128, 128, 128);
                    put(x + 1, y, 0, 0, 0);
                    put(x + 2, y, 0, 0, 0);
                    put(x + 3, y, 0, 0, 0);
                    put(x + 4, y, 160, 160, 160);
                }
                for (int k = 0; k < 14; ++k)
                    put(x + k, line + 38, 0, 0, 0);
            }
            x += 30;
        }
    }
    return page;
}

const imaging::BitmapInfoHeader* Header(const std::vector<uint8_t>& page)
{
    // Points into the page's own buffer, so it holds only as long as the vector is neither resized
    // nor destroyed.
    return reinterpret_cast<const imaging::BitmapInfoHeader*>(page.data() + 14);
}

// Best time of several runs; prepare() builds the input outside the timing.
double Time(const std::function<void(CxImage&)>& prepare, const std::function<bool(CxImage&)>& op, int runs = 5)
{
    // Larger than any real time, so the first run replaces it.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        CxImage image;
        prepare(image);
        const auto start = std::chrono::steady_clock::now();
        // One failure ends the measurement; main prints the -1 as "failed".
        if (!op(image)) {
            std::fprintf(stderr, "operation failed: %s\n", image.GetLastError());
            return -1;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main()
{
    const std::vector<uint8_t> page = MakePage();
    // The DIB begins at the info header, so the 14 bytes of the file header do not count.
    const int64_t dibSize = static_cast<int64_t>(page.size()) - 14;
    auto colour = [&](CxImage& im) { im.CreateFromDib(Header(page), dibSize); };
    auto grey = [&](CxImage& im) {
        colour(im);
        im.GrayScale();
    };
    auto bilevel = [&](CxImage& im) {
        colour(im);
        im.DecreaseBpp(1, nullptr, 2);
    };
    auto palette256 = [&](CxImage& im) {
        colour(im);
        imaging::RGBQuad pal[256];
        // The number of palette entries found is passed on, as it may be below 256.
        const int n = im.QuantizeOctree(256, 7, pal);
        im.DecreaseBpp(8, pal, n);
    };
    // For the row where loading the page is itself the timed operation.
    auto nothing = [](CxImage&) {};

    std::string folder = "/tmp";
    if (const char* t = std::getenv("TMPDIR"))
        folder = t;
    const std::string jpegPath = folder + "/bench_imaging.jpg", pngPath = folder + "/bench_imaging.png";

    struct Row {
        const char* name;
        std::function<void(CxImage&)> prepare;
        std::function<bool(CxImage&)> op;
    } rows[] = {
        {"CreateFromDib (24-bit page)", nothing,
         [&](CxImage& im) { return im.CreateFromDib(Header(page), dibSize); }},
        {"GrayScale", colour, [](CxImage& im) { return im.GrayScale(); }},
        {"QuantizeOctree 256 + DecreaseBpp 8", colour,
         [](CxImage& im) {
             imaging::RGBQuad pal[256];
             const int n = im.QuantizeOctree(256, 7, pal);
             // Without colours there is no palette to reduce to, so the row counts as failed.
             return n > 0 && im.DecreaseBpp(8, pal, n);
         }},
        {"QuantizeOctree 16 + DecreaseBpp 4", colour,
         [](CxImage& im) {
             imaging::RGBQuad pal[16];
             const int n = im.QuantizeOctree(16, 8, pal);
             return n > 0 && im.DecreaseBpp(4, pal, n);
         }},
        {"DecreaseBpp 1 (G4-ready bilevel)", colour, [](CxImage& im) { return im.DecreaseBpp(1, nullptr, 2); }},
        {"RotateRight, 24-bit", colour, [](CxImage& im) { return im.RotateRight(); }},
        {"RotateRight, 8-bit", grey, [](CxImage& im) { return im.RotateRight(); }},
        {"RotateRight, 1-bit", bilevel, [](CxImage& im) { return im.RotateRight(); }},
        {"Rotate 45 (free), 24-bit", colour, [](CxImage& im) { return im.Rotate(45.0f); }},
        {"Rotate 45 (free), 8-bit palette", palette256, [](CxImage& im) { return im.Rotate(45.0f); }},
        {"Resample 1240 x 1754 bilinear", colour,
         [](CxImage& im) { return im.Resample(1240, 1754, CxImage::RESAMPLE_BILINEAR); }},
        {"Resample 800 x 600 nearest", colour,
         [](CxImage& im) { return im.Resample(800, 600, CxImage::RESAMPLE_NEAREST); }},
        {"Save JPEG q75 progressive, optimised", colour,
         [&](CxImage& im) {
             // Options are set inside the operation because each run starts with a new image;
             // their cost is part of the time.
             im.SetCodecOption(CxImage::JPEG_OPTIMIZE | CxImage::JPEG_PROGRESSIVE, CxImage::FORMAT_JPG);
             im.SetJpegQuality(75);
             return im.Save(jpegPath.c_str(), CxImage::FORMAT_JPG);
         }},
        {"Save PNG 24-bit", colour, [&](CxImage& im) { return im.Save(pngPath.c_str(), CxImage::FORMAT_PNG); }},
        {"Save PNG 1-bit", bilevel, [&](CxImage& im) { return im.Save(pngPath.c_str(), CxImage::FORMAT_PNG); }},
    };

    std::printf("page %d x %d, 24-bit, best of 5 runs\n\n", kWidth, kHeight);
    std::printf("| operation | ms |\n|---|---:|\n");
    for (const Row& row : rows) {
        const double ms = Time(row.prepare, row.op);
        if (ms < 0)
            std::printf("| %s | failed |\n", row.name);
        else
            std::printf("| %s | %.1f |\n", row.name, ms);
        // Shows each row as soon as it is measured, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    unlink(jpegPath.c_str());
    // Both PNG rows write to this one path, so a single removal is enough.
    unlink(pngPath.c_str());
    return 0;
}
