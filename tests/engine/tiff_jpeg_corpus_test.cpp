// A real page, rendered as the converter renders it, through both ways of writing a colour
// page's JPEG strips: the kit's own planes and libtiff's codec must give the same file.
#include "engine/pdf_document.h"
#include "imaging/dib.h"
#include "imaging/ximatif.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Writes page 1 of a corpus PDF, rendered at 300 dpi, as a TIFF twice and requires equal bytes
// from both ways of making the JPEG strips. The test loads the page into one encoder; EncodeBytes
// then switches that encoder's way, encodes into a temporary stream and returns its contents. The
// second call therefore encodes the picture already loaded.
std::string EncodeBytes(CxImageTIF& encoder, CxImageTIF::JpegStrips way)
{
    FILE* file = std::tmpfile();
    if (!file) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    encoder.SetJpegStrips(way);
    EXPECT_TRUE(encoder.Encode(file, false)) << encoder.GetLastError() << " " << encoder.GetLibraryMessage();
    std::string bytes;
    // A stream that was written needs a repositioning call before it is read, and reading has to
    // start at byte 0.
    std::rewind(file);
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

}  // namespace

TEST(TiffJpegStripsCorpus, RealPageGivesLibtiffBytes)
{
    const std::string pdf = session_test::Corpus("text-geotopo-117p.pdf");
    if (!session_test::CorpusPresent() || !std::filesystem::exists(pdf))
        GTEST_SKIP() << "corpus file absent: " << pdf;
    CPdfDocument doc;
    ASSERT_EQ(doc.Open(pdf.c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 300, 300), 1);
    ASSERT_EQ(doc.RenderPage(1), 1);
    int size = 0;
    const unsigned char* page = doc.GetBmpImage(size);
    ASSERT_TRUE(page);
    constexpr int64_t kFileHeader = sizeof(imaging::BitmapFileHeader);
    // Keeps the length passed to CreateFromDib above zero.
    ASSERT_GT(size, kFileHeader);

    CxImageTIF encoder;
    ASSERT_TRUE(encoder.CreateFromDib(reinterpret_cast<const imaging::BitmapInfoHeader*>(page + kFileHeader),
                                      size - kFileHeader));
    // Only a 24-bit page exercises the colour strips compared here.
    ASSERT_EQ(encoder.GetBpp(), 24);
    const std::string ours = EncodeBytes(encoder, CxImageTIF::JpegStrips::Planes);
    const std::string libtiff = EncodeBytes(encoder, CxImageTIF::JpegStrips::Libtiff);
    // Rules out a match between two empty or stunted files.
    ASSERT_GT(ours.size(), 10000u);
    EXPECT_TRUE(ours == libtiff) << "sizes " << ours.size() << " and " << libtiff.size();
}
