// Times the TIFF writer on a synthetic 300-dpi A4 page (2480 x 3508: lines of text-like
// strokes and a photo-like colour area) as Group 4 (bilevel), LZW (8-bit grey) and
// JPEG-YCbCr (colour), beside libtiff's own tiffcp recompressing the same raster from an
// uncompressed TIFF in the same run. Prints milliseconds per page (median of several runs),
// file sizes and the ratios. Not run by the tests.
//
//   bench_tiff [scratch folder]      (tiffcp must be on PATH)
#include "imaging/dib.h"
#include "engine/image_writer.h"
#include "imaging/ximatif.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 2480, kHeight = 3508, kRuns = 5;

// The page image: a complete 24-bit BMP in memory, as the renderer hands it over.
std::vector<uint8_t> MakeA4Page()
{
    const int64_t stride = imaging::DibStride(kWidth, 24);
    std::vector<uint8_t> bmp(static_cast<size_t>(54 + stride * kHeight), 255);
    const imaging::BitmapFileHeader fh{0x4D42, static_cast<uint32_t>(bmp.size()), 0, 0, 54};
    const imaging::BitmapInfoHeader ih{40, kWidth, kHeight, 1, 24, 0, static_cast<uint32_t>(stride * kHeight),
                                       11811, 11811, 0, 0};
    std::memcpy(bmp.data(), &fh, sizeof fh);
    std::memcpy(bmp.data() + 14, &ih, sizeof ih);
    auto pixel = [&](int x, int y) { return bmp.data() + 54 + (kHeight - 1 - y) * stride + 3 * x; };

    // A photo-like area: smooth colour fields with fine grain.
    uint32_t state = 2463534242u;
    auto noise = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 17) - 8;
    };
    auto clamp = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
    for (int y = 300; y < 1500; ++y)
        for (int x = 240; x < 2240; ++x) {
            const double u = (x - 240) / 2000.0, v = (y - 300) / 1200.0;
            uint8_t* p = pixel(x, y);
            p[2] = clamp(200 * u + 40 * std::sin(9 * v) + noise());
            p[1] = clamp(120 + 90 * std::cos(7 * u + 3 * v) + noise());
            p[0] = clamp(230 * (1 - v) + noise());
        }
    // Text: lines of glyph-sized stroke groups, 10-point-like at 300 dpi.
    uint32_t lcg = 7;
    auto next = [&] { return (lcg = lcg * 1664525u + 1013904223u) >> 20; };
    for (int base = 1650; base < kHeight - 240; base += 50) {
        for (int x = 240; x < kWidth - 300;) {
            const int letters = 2 + static_cast<int>(next() % 9);
            for (int i = 0; i < letters; ++i, x += 20) {
                const int top = base - (next() % 4 == 0 ? 34 : 22);
                for (int y = top; y < base; ++y)
                    for (int dx = 0; dx < 4; ++dx)
                        std::memset(pixel(x + dx, y), 0, 3);
                for (int dx = 0; dx < 14; ++dx)
                    for (int dy = 0; dy < 3; ++dy)
                        std::memset(pixel(x + dx, base - 12 - dy), 0, 3);
            }
            x += 24;
        }
    }
    return bmp;
}

double Milliseconds(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long long FileSize(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool RunTiffcp(const std::string& method, const std::string& rows, const std::string& in,
               const std::string& out)
{
    std::string a0 = "tiffcp", a1 = "-c", a2 = method, a3 = "-r", a4 = rows, a5 = in, a6 = out;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tiffcp", nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Mode {
    const char* name;
    int depth;
    int grey;
    int compression;
    const char* tiffcpMethod;
    const char* tiffcpRows;  // tiffcp keeps the input's strips unless told; its JPEG needs 16 rows
    // Turns the loaded 24-bit page into the raster the encoder writes.
    std::function<void(CxImage&)> reduce;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string scratch = argc > 1 ? argv[1] : "/tmp";
    std::vector<uint8_t> page = MakeA4Page();
    auto* info = reinterpret_cast<imaging::BitmapInfoHeader*>(page.data() + 14);

    const Mode modes[] = {
        {"G4, 1-bit", 1, 0, 4, "g4", "26", [](CxImage& p) { p.DecreaseBpp(1, nullptr, 2); }},
        {"LZW, 8-bit grey", 8, 1, 1, "lzw:2", "3", [](CxImage& p) { p.GrayScale(); }},
        {"JPEG-YCbCr, 24-bit", 24, 0, 19999, "jpeg", "16", [](CxImage&) {}},
    };

    std::printf("page %d x %d, median of %d runs\n\n", kWidth, kHeight, kRuns);
    std::printf("| mode | writer ms/page | encoder ms/page | bytes | tiffcp ms/page | tiffcp bytes | encoder / tiffcp time |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Mode& mode : modes) {
        const std::string tag = std::to_string(mode.depth) + "_" + std::to_string(mode.compression);
        const std::string ours = scratch + "/bench_tiff_" + tag + ".tif";
        const std::string raw = scratch + "/bench_tiff_" + tag + "_raw.tif";
        const std::string peer = scratch + "/bench_tiff_" + tag + "_tiffcp.tif";

        // The whole writer: page image to file, with the depth reduction.
        const double writer = Milliseconds([&] {
            CImageWriter w;
            w.Configure(kWidth, kHeight, mode.depth, mode.grey, 6, page.data(),
                        static_cast<int64_t>(page.size()), 0, 0);
            w.SetCompression(mode.compression);
            w.SetDpiX(300);
            w.SetDpiY(300);
            if (!w.Write(ours.c_str()))
                std::fprintf(stderr, "writer failed: %s\n", mode.name);
        });

        // The encoder alone on the reduced raster, and the same raster uncompressed for tiffcp.
        CxImage raster;
        raster.CreateFromDib(info, 0);
        mode.reduce(raster);
        const uint32_t codec = mode.depth == 1 ? 4 : mode.depth == 8 ? 5 : CxImageTIF::TIFF_JPEG_YCBCR;
        const std::string encoded = scratch + "/bench_tiff_" + tag + "_encoder.tif";
        const double encoder = Milliseconds([&] {
            raster.SetCodecOption(codec, CxImage::FORMAT_TIF);
            if (!SaveTiffFile(raster, encoded.c_str()))
                std::fprintf(stderr, "encoder failed: %s\n", raster.GetLastError());
        });
        raster.SetCodecOption(1, CxImage::FORMAT_TIF);
        if (!SaveTiffFile(raster, raw.c_str())) {
            std::fprintf(stderr, "cannot write %s\n", raw.c_str());
            return 1;
        }
        bool peerOk = true;
        const double tiffcp = Milliseconds([&] { peerOk &= RunTiffcp(mode.tiffcpMethod, mode.tiffcpRows, raw, peer); });
        if (!peerOk) {
            std::fprintf(stderr, "tiffcp -c %s failed (is libtiff-tools installed?)\n", mode.tiffcpMethod);
            return 1;
        }
        std::printf("| %s | %.1f | %.1f | %lld | %.1f | %lld | %.2f |\n", mode.name, writer, encoder,
                    FileSize(ours), tiffcp, FileSize(peer), encoder / tiffcp);
        if (!std::getenv("BENCH_TIFF_KEEP")) {
            std::remove(raw.c_str());
            std::remove(peer.c_str());
            std::remove(encoded.c_str());
            std::remove(ours.c_str());
        }
    }
    return 0;
}
