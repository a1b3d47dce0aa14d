// Real pages through the kit's own strip coders and through libtiff's: the files must be the same.
#include "engine/pdf_document.h"
#include "imaging/dib.h"
#include "imaging/ximatif.h"
#include "tests/engine/session_support.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using session_test::Corpus;
using session_test::CorpusPresent;

// Renders pages of a corpus PDF at 300 dpi, encodes each as TIFF twice, once per strip coder, and
// compares the two results byte for byte. The test copies the rendered page and hands it to
// EncodeBytes with a road's prepare step. EncodeBytes builds a new encoder on each call, so both
// coders start from the same pixels and settings. When the page or the temporary file cannot be
// made, it records a failure and returns an empty string.
std::string EncodeBytes(const std::vector<unsigned char>& pageImage, const std::function<bool(CxImage&)>& prepare,
                        CxImageTIF::StripCoder coder)
{
    constexpr int64_t kFileHeader = sizeof(imaging::BitmapFileHeader);
    CxImageTIF encoder;
    if (!encoder.CreateFromDib(reinterpret_cast<const imaging::BitmapInfoHeader*>(pageImage.data() + kFileHeader),
                               static_cast<int64_t>(pageImage.size()) - kFileHeader) ||
        !prepare(encoder)) {
        ADD_FAILURE() << "page not made: " << encoder.GetLastError();
        return {};
    }
    encoder.SetStripCoder(coder);
    // tmpfile opens for writing and reading, so the bytes can be read back through the same
    // stream; closing it removes the file.
    FILE* file = std::tmpfile();
    if (!file) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    // EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns a string.
    EXPECT_TRUE(encoder.Encode(file, false)) << encoder.GetLastError() << " " << encoder.GetLibraryMessage();
    std::string bytes = testsupport::ReadStreamBytes(file);
    std::fclose(file);
    return bytes;
}

}  // namespace

// One road per kit coder: Group 4 on a page reduced to 1 bit, LZW on grey and colour pages
// (with the predictor), and the automatic JPEG-YCbCr strips of a colour page.
TEST(TiffCodersCorpus, RealPagesGiveLibtiffBytes)
{
    if (!CorpusPresent())
        GTEST_SKIP() << "corpus folder absent: " << TESS_CORPUS_DIR;
    struct Road {
        const char* label;
        int page;
        // Returning false counts as a page that could not be made.
        std::function<bool(CxImage&)> prepare;
    };
    const Road roads[] = {
        {"G4", 3, [](CxImage& p) { return p.DecreaseBpp(1, nullptr, 2); }},
        {"grey LZW", 1,
         [](CxImage& p) {
             p.SetCodecOption(COMPRESSION_LZW, CxImage::FORMAT_TIF);
             return p.GrayScale();
         }},
        {"colour LZW", 1,
         [](CxImage& p) {
             p.SetCodecOption(COMPRESSION_LZW, CxImage::FORMAT_TIF);
             return true;
         }},
        {"JPEG-YCbCr", 1, [](CxImage& p) { return p.GetBpp() == 24; }},
    };
    CPdfDocument doc;
    ASSERT_EQ(doc.Open(Corpus("text-geotopo-117p.pdf").c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 300, 300), 1);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.label);
        ASSERT_EQ(doc.RenderPage(road.page), 1);
        int size = 0;
        const unsigned char* data = doc.GetBmpImage(size);
        ASSERT_TRUE(data);
        const std::vector<unsigned char> pageImage(data, data + size);
        const std::string kit = EncodeBytes(pageImage, road.prepare, CxImageTIF::StripCoder::Kit);
        const std::string library = EncodeBytes(pageImage, road.prepare, CxImageTIF::StripCoder::Library);
        // Two empty results would compare equal, so the library's file must first have a plausible
        // size.
        ASSERT_GT(library.size(), 1000u);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary files; the sizes
        // are enough.
        EXPECT_TRUE(kit == library) << "kit " << kit.size() << " bytes, libtiff " << library.size();
    }
}
