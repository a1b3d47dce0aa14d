// Reading TIFF files back in tests: libtiff's own decoder and tiffinfo.
#pragma once

#include "tests/imaging/page_image_builder.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tiff_reading {

using testkit::Rgb;

// unique_ptr runs its deleter on non-null pointers alone, so a failed open never reaches
// TIFFClose.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Returns an empty pointer when libtiff cannot open the file, so callers check it before use.
inline TiffPtr OpenForReading(const std::string& path)
{
    return TiffPtr(TIFFOpen(path.c_str(), "r"));
}

// The current directory as top-down RGBA pixels.
struct Raster {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    // Loads the pixels that At reads, so it must succeed first.
    bool Read(TIFF* t)
    {
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        // Widening to size_t before multiplying keeps a large page's pixel count from wrapping at
        // 32 bits.
        pixels.assign(static_cast<size_t>(width) * height, 0);
        return TIFFReadRGBAImageOriented(t, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    Rgb At(int x, int y) const
    {
        // Rows follow one another without padding: at width 100, At(3, 2) reads index 203. Nothing
        // checks x and y against the page.
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        return {static_cast<uint8_t>(TIFFGetR(p)), static_cast<uint8_t>(TIFFGetG(p)), static_cast<uint8_t>(TIFFGetB(p))};
    }
};

inline ::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance)
{
    // The tolerance is inclusive and applies to each channel alone: with 2, a red of 102 matches
    // 100 and 103 does not.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << "," << got.g << "," << got.b << ") instead of ("
                                         << want.r << "," << want.g << "," << want.b << ")";
}

// Runs tiffinfo -D (which decodes every strip) on path: its exit status and what it printed on stderr.
struct ToolResult {
    int status = -1;
    std::string errors;
};
inline ToolResult RunTiffinfo(const std::string& path)
{
    const testsupport::ProgramResult r = testsupport::RunProgram({"tiffinfo", "-D", path});
    return {r.status, r.err};
}

// Requires an empty stderr as well as status 0, so a mere warning from tiffinfo fails the test
// too.
inline void ExpectTiffinfoClean(const std::string& path, const std::string& label)
{
    const ToolResult r = RunTiffinfo(path);
    EXPECT_EQ(r.status, 0) << label << ": tiffinfo missing or failed";
    EXPECT_EQ(r.errors, "") << label;
}

}  // namespace tiff_reading
