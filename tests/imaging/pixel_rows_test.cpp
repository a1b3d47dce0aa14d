// Every build of the row conversions (plain, SSE2, AVX2, as far as this machine runs them)
// gives exactly the bytes of the integer formulas.
#include "imaging/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using imaging::RowKernel;

struct Kernel {
    RowKernel kernel;
    const char* name;
};

std::vector<Kernel> Kernels()
{
    std::vector<Kernel> out;
    for (Kernel k : {Kernel{RowKernel::Plain, "plain"}, Kernel{RowKernel::Sse2, "SSE2"}, Kernel{RowKernel::Avx2, "AVX2"}})
        if (imaging::RowKernelAvailable(k.kernel))
            out.push_back(k);
    return out;
}

struct Form {
    int kr, kg, kb, k0;
    const char* name;
    unsigned operator()(const uint8_t* p) const { return kb * p[0] + kg * p[1] + kr * p[2] > k0 ? 1 : 0; }
};

// Black and white as the depth reduction sets it up; two colours with weights of both signs; the
// widest weights the vector builds take; and weights past them, which fall back to the plain loop.
const Form kForms[] = {
    {510, 510, 510, 195075, "black and white"},
    {-340, 420, 100, -3456, "red against green"},
    {32767, -32767, 32767, 1000000, "widest vector weights"},
    {-65536, 40000, 3, -20000, "beyond 16 bits"},
};

unsigned Grey(const uint8_t* p) { return (117u * p[0] + 601u * p[1] + 306u * p[2]) >> 10; }

// Converts each row with the kernel and compares with the formula, bit for bit; bytes past the
// row's last must stay as they were.
void CheckBilevel(const Kernel& k, const Form& f, const std::vector<uint8_t>& bgr, int width, int rows,
                  const std::string& what)
{
    const int bytes = (width + 7) / 8;
    std::vector<uint8_t> bits(bytes + 8);
    for (int y = 0; y < rows; ++y) {
        std::fill(bits.begin(), bits.end(), 0xA5);
        const uint8_t* row = bgr.data() + size_t(3) * width * y;
        ASSERT_TRUE(imaging::BilevelRowWith(k.kernel, row, bits.data(), width, f.kr, f.kg, f.kb, f.k0));
        for (int x = 0; x < bytes * 8; ++x) {
            const unsigned expected = x < width ? f(row + 3 * x) : 0;
            ASSERT_EQ((bits[x >> 3] >> (7 - (x & 7))) & 1u, expected)
                << k.name << ", " << f.name << ", " << what << ": width " << width << ", row " << y << ", pixel " << x;
        }
        for (size_t at = bytes; at < bits.size(); ++at)
            ASSERT_EQ(bits[at], 0xA5) << k.name << ", " << what << ": width " << width << " wrote byte " << at;
    }
}

void CheckGrey(const Kernel& k, const std::vector<uint8_t>& bgr, int width, int rows, const std::string& what)
{
    std::vector<uint8_t> grey(width + 32);
    for (int y = 0; y < rows; ++y) {
        std::fill(grey.begin(), grey.end(), 0xA5);
        const uint8_t* row = bgr.data() + size_t(3) * width * y;
        ASSERT_TRUE(imaging::GreyRowWith(k.kernel, row, grey.data(), width));
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(grey[x], Grey(row + 3 * x)) << k.name << ", " << what << ": width " << width << ", row " << y
                                                  << ", pixel " << x;
        ASSERT_EQ(grey[width], 0xA5) << k.name << ", " << what << ": width " << width << " wrote past the row";
    }
}

TEST(PixelRows, EveryColourInEveryBuild)
{
    // Rows of 4093 pixels, a width that is no multiple of 8 or 32.
    const int w = 4093, h = (1 << 24) / w + 1;
    std::vector<uint8_t> bgr(size_t(3) * w * h);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint32_t c = static_cast<uint32_t>(i & 0xFFFFFF);
        bgr[3 * i] = uint8_t(c);
        bgr[3 * i + 1] = uint8_t(c >> 8);
        bgr[3 * i + 2] = uint8_t(c >> 16);
    }
    for (const Kernel& k : Kernels()) {
        CheckGrey(k, bgr, w, h, "every colour");
        for (const Form& f : kForms)
            CheckBilevel(k, f, bgr, w, h, "every colour");
    }
}

// Rows that are mostly one colour, where the vector builds decide whole blocks at once: a
// single pixel that differs in one channel only, at every place in a block and across the
// end of the row, must still get its own bit and its own grey (a step of 1 crosses the
// black-and-white threshold; one of 127 also moves the grey).
TEST(PixelRows, OddPixelsInRunsOfOneColour)
{
    const Form& f = kForms[0];
    // 383 is the least sum of channels that gives 1.
    const uint8_t above[3] = {128, 128, 127}, below[3] = {128, 128, 126};
    const int widths[] = {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 95, 96, 97, 100, 141};
    for (const Kernel& k : Kernels()) {
        for (int width : widths) {
            for (int background = 0; background < 2; ++background) {
                for (int step : {1, 127}) {
                    // Row y has its odd pixel at y % width with channel y / width changed; the last
                    // rows are all background.
                    const int rows = 3 * width + 1;
                    std::vector<uint8_t> bgr(size_t(3) * width * rows);
                    for (int y = 0; y < rows; ++y) {
                        for (int x = 0; x < width; ++x) {
                            uint8_t* p = &bgr[3 * (size_t(width) * y + x)];
                            const uint8_t* c = background ? above : below;
                            p[0] = c[0], p[1] = c[1], p[2] = c[2];
                            if (y < 3 * width && x == y % width)
                                p[y / width] = static_cast<uint8_t>(p[y / width] + (background ? -step : step));
                        }
                    }
                    const std::string what = std::string(background ? "odd dark pixel" : "odd light pixel") + ", step " +
                                             std::to_string(step);
                    CheckBilevel(k, f, bgr, width, rows, what);
                    CheckGrey(k, bgr, width, rows, what);
                }
            }
        }
    }
}

// Random runs of a few colours, white and black among them, at every alignment, for every form.
TEST(PixelRows, RandomRunsInEveryBuild)
{
    std::mt19937 random(12345);
    const uint8_t palette[][3] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 127}, {128, 128, 126},
                                  {10, 200, 90}, {255, 255, 254}, {40, 60, 20}};
    for (const Kernel& k : Kernels()) {
        for (const Form& f : kForms) {
            for (int trial = 0; trial < 40; ++trial) {
                const int width = 1 + static_cast<int>(random() % 700);
                const int rows = 4;
                std::vector<uint8_t> bgr(size_t(3) * width * rows);
                for (size_t i = 0; i < size_t(width) * rows;) {
                    const uint8_t* c = palette[random() % 7];
                    for (size_t n = 1 + random() % 120; n > 0 && i < size_t(width) * rows; --n, ++i)
                        bgr[3 * i] = c[0], bgr[3 * i + 1] = c[1], bgr[3 * i + 2] = c[2];
                }
                CheckBilevel(k, f, bgr, width, rows, "random runs");
                CheckGrey(k, bgr, width, rows, "random runs");
            }
        }
    }
}

TEST(PixelRows, GreyInPlaceMatchesGreyAside)
{
    std::mt19937 random(7);
    for (const Kernel& k : Kernels()) {
        for (int width : {1, 31, 32, 33, 64, 95, 97, 200, 1000}) {
            std::vector<uint8_t> bgr(size_t(3) * width);
            // Stretches of white between the noise, so that whole blocks are one colour too.
            for (size_t i = 0; i < bgr.size(); ++i)
                bgr[i] = (i / 3) % 80 < 40 ? 255 : static_cast<uint8_t>(random());
            std::vector<uint8_t> aside(width);
            ASSERT_TRUE(imaging::GreyRowWith(k.kernel, bgr.data(), aside.data(), width));
            std::vector<uint8_t> inPlace = bgr;
            ASSERT_TRUE(imaging::GreyRowWith(k.kernel, inPlace.data(), inPlace.data(), width));
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(inPlace[x], aside[x]) << k.name << ": width " << width << ", pixel " << x;
        }
    }
}

TEST(PixelRows, PlainAndSse2AreAlwaysThere)
{
    EXPECT_TRUE(imaging::RowKernelAvailable(RowKernel::Plain));
#if defined(__x86_64__)
    EXPECT_TRUE(imaging::RowKernelAvailable(RowKernel::Sse2));
#endif
}

}  // namespace
