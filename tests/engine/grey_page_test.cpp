// Grey page images: wherever a writer says its first step is grey, the grey page gives it the
// very file the colour page gives, over every format, depth, grey switch, TIFF compression,
// separation plate, multi-page file, turn and output size.
#include "engine/format_traits.h"
#include "engine/image_writer.h"
#include "engine/pdf/page_image.h"
#include "engine/pdf_document.h"
#include "tests/engine/render_support.h"
#include "tests/support/file_text.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using session_test::Fixture;

namespace {

std::unique_ptr<CPageImage> Render(const std::string& fixture, int page, int dpi, bool grey)
{
    CPdfDocument doc;
    if (doc.Open(Fixture(fixture).c_str(), nullptr, nullptr) != 1 ||
        doc.SetRenderOption(CPdfDocument::kRenderDpi, dpi, dpi) != 1)
        return nullptr;
    doc.SetGreyPage(grey);
    if (doc.RenderPage(page) != 1)
        return nullptr;
    return doc.TakePageImage();
}

// The file the writer makes of the page with these options; empty when it wrote none.
std::string Written(std::unique_ptr<CPageImage> page, const PageWriteOptions& o, const std::string& path)
{
    std::remove(path.c_str());
    CImageWriter writer;
    writer.SetUp(o, *page, [&page] { page.reset(); });
    const bool written = writer.Write(path.c_str()) == 1 && (!o.multipage || writer.FinishMultipage());
    return written ? testsupport::ReadFileText(path) : std::string();
}

std::string Describe(const PageWriteOptions& o)
{
    return "format " + std::to_string(o.format) + ", depth " + std::to_string(o.bitDepth) + ", grey " +
           std::to_string(o.grey) + ", compression " + std::to_string(o.compression) + ", plate " +
           std::to_string(o.separationPlate) + ", multi-page " + std::to_string(o.multipage) + ", turn " +
           std::to_string(o.rotation) + ", size " + std::to_string(o.outputWidth);
}

}  // namespace

TEST(GreyPage, WritersThatGreyFirstSayWhere)
{
    const int w = 400, h = 500;
    struct Case {
        int format, depth, grey, compression, plate;
        bool expected;
    } cases[] = {
        {PCFMT_TIF, 8, 1, PCCOMP_LZW, 0, true},
        {PCFMT_TIF, 4, 1, PCCOMP_PACKBITS, 0, true},
        {PCFMT_TIF, 8, 0, PCCOMP_JPEG, 0, true},   // JPEG at 8 bits is grey
        {PCFMT_TIF, 8, 0, PCCOMP_LZW, 0, false},   // a palette of colours
        {PCFMT_TIF, 1, 1, PCCOMP_CCITT_G4, 0, false},
        {PCFMT_TIF, 24, 1, PCCOMP_AUTO, 0, false},
        {PCFMT_TIF, 24, 1, PCCOMP_LZW, 1, true},   // the plate greys before its colour shift
        {PCFMT_BMP, 24, 0, PCCOMP_AUTO, 0, false},
        {PCFMT_WMF, 8, 1, PCCOMP_AUTO, 0, false},
    };
    for (const Case& c : cases) {
        PageWriteOptions o;
        o.format = c.format, o.bitDepth = c.depth, o.grey = c.grey, o.compression = c.compression;
        o.separationPlate = c.plate;
        EXPECT_EQ(CImageWriter::TakesGreyPage(o, w, h), c.expected) << Describe(o);
    }
    // A page that goes through the spill file stays in colour.
    PageWriteOptions large;
    large.bitDepth = 8, large.grey = 1, large.compression = PCCOMP_LZW;
    EXPECT_TRUE(CImageWriter::TakesGreyPage(large, 9000, 9000));
    EXPECT_FALSE(CImageWriter::TakesGreyPage(large, 10000, 9000));
}

TEST(GreyPage, GreyPageWritesTheColourPagesFile)
{
    session_test::TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    // A page of text, a page of shadings and images (coverage of every kind), odd widths.
    struct Page {
        const char* fixture;
        int page, dpi;
    } pages[] = {{"text.pdf", 1, 41}, {"shadings.pdf", 1, 37}};

    std::vector<PageWriteOptions> table;
    for (int format = PCFMT_FIRST; format <= PCFMT_LAST; ++format) {
        const bool tiff = TraitsOf(FormatCodeOrBmp(format)).family == WriterFamily::Tiff;
        const std::vector<int> compressions =
            tiff ? std::vector<int>{PCCOMP_AUTO, PCCOMP_NONE, PCCOMP_LZW, PCCOMP_JPEG, PCCOMP_PACKBITS, PCCOMP_ZIP}
                 : std::vector<int>{PCCOMP_AUTO};
        for (int depth : {1, 4, 8, 24})
            for (int grey : {0, 1})
                for (int compression : compressions)
                    for (int plate : tiff ? std::vector<int>{0, 1} : std::vector<int>{0}) {
                        PageWriteOptions o;
                        o.format = format, o.bitDepth = depth, o.grey = grey, o.compression = compression;
                        o.separationPlate = plate;
                        o.shiftRed = plate ? 2 : 0, o.shiftBlue = plate ? 1 : 0;
                        table.push_back(o);
                        if (tiff && !plate && compression == PCCOMP_LZW) {
                            o.multipage = 1;
                            table.push_back(o);
                        }
                    }
    }
    for (int format : {PCFMT_TIF, PCFMT_PNG, PCFMT_JPG}) {
        PageWriteOptions o;
        o.format = format, o.bitDepth = 8, o.grey = 1, o.compression = PCCOMP_LZW;
        o.rotation = 90;
        table.push_back(o);
        o.rotation = 33;
        table.push_back(o);
        o.rotation = 0, o.outputWidth = 123, o.outputHeight = 77;
        table.push_back(o);
    }

    for (const Page& p : pages) {
        auto probe = Render(p.fixture, p.page, p.dpi, true);
        ASSERT_TRUE(probe) << p.fixture;
        ASSERT_EQ(probe->Bits(), 8) << p.fixture;
        int grey = 0;
        for (const PageWriteOptions& o : table) {
            if (!CImageWriter::TakesGreyPage(o, probe->Width(), probe->Height()))
                continue;
            ++grey;
            SCOPED_TRACE(std::string(p.fixture) + ", " + Describe(o));
            const std::string path = temp.Path() + "/page";
            const std::string colourFile = Written(Render(p.fixture, p.page, p.dpi, false), o, path);
            const std::string greyFile = Written(Render(p.fixture, p.page, p.dpi, true), o, path);
            // A format that refuses pages this large refuses both.
            ASSERT_TRUE(greyFile == colourFile) << "the grey page gives another file";
        }
        // The kit's formats that grey first, the TIFF roads and the extra cases.
        EXPECT_GT(grey, 60) << p.fixture;
    }
}
