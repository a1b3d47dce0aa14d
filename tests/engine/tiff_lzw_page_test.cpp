// A real page through the kit's LZW coder and through libtiff's: the files must be the same.
#include "engine/pdf_document.h"
#include "imaging/dib.h"
#include "imaging/ximatif.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using session_test::Corpus;
using session_test::CorpusPresent;
using session_test::TempFolder;

// Encodes page 1 of a corpus PDF with LZW, first reduced to grey and then in colour, and requires
// the same file from both LZW coders. WriteLzwPage builds its own encoder from the shared page
// image, writes to the given path and reads the file back. The test keeps the two results in
// separate files and compares their bytes.
std::vector<uint8_t> WriteLzwPage(const std::vector<uint8_t>& pageImage, bool grey, CxImageTIF::LzwCoder coder,
                                  const std::string& path)
{
    CxImageTIF encoder;
    // A BMP file header takes 14 bytes and the info header follows it; pageImage has to be longer
    // than that.
    const auto* header = reinterpret_cast<const imaging::BitmapInfoHeader*>(pageImage.data() + 14);
    EXPECT_TRUE(encoder.CreateFromDib(header, static_cast<int64_t>(pageImage.size() - 14)));
    if (grey) {
        EXPECT_TRUE(encoder.GrayScale());
    }
    encoder.SetLzwCoder(coder);
    encoder.SetCodecOption(COMPRESSION_LZW, CxImage::FORMAT_TIF);
    FILE* file = fopen(path.c_str(), "w+b");
    // The empty result is caught later by the size check on the library's file.
    if (!file)
        return {};
    EXPECT_TRUE(encoder.Encode(file, false)) << encoder.GetLastError();
    // Closing flushes the stream; reading the path earlier could miss buffered bytes.
    fclose(file);
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(TiffLzwPage, CorpusPageSameWithBothCoders)
{
    if (!CorpusPresent())
        GTEST_SKIP() << "corpus folder absent: " << TESS_CORPUS_DIR;
    CPdfDocument doc;
    ASSERT_EQ(doc.Open(Corpus("text-geotopo-117p.pdf").c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 300, 300), 1);
    ASSERT_EQ(doc.RenderPage(1), 1);
    int size = 0;
    const unsigned char* data = doc.GetBmpImage(size);
    ASSERT_TRUE(data);
    const std::vector<uint8_t> pageImage(data, data + size);

    TempFolder dir;
    // The second pass reuses both names, and "w+b" truncates what the first one left.
    for (const bool grey : {true, false}) {
        const std::vector<uint8_t> kit = WriteLzwPage(pageImage, grey, CxImageTIF::LzwCoder::Kit, dir.Path("kit.tif"));
        const std::vector<uint8_t> library =
            WriteLzwPage(pageImage, grey, CxImageTIF::LzwCoder::Library, dir.Path("library.tif"));
        ASSERT_GT(library.size(), 1000u);
        EXPECT_TRUE(kit == library) << (grey ? "grey" : "colour");
    }
}
