// The external conversion library adapter, against stand-in libraries: one that records its
// arguments and input, one without the entry, and none at all.
#include "engine/external_engine.h"
#include "engine/image_writer.h"
#include "engine/pdfconv.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using session_test::Fixture;
using session_test::TempFolder;

// The trailing slash matters: ExternalEngineFolder is compared with these strings character for
// character.
const std::string kRecorder = std::string(TEST_ENGINES_DIR) + "/recorder/";
const std::string kNoEntry = std::string(TEST_ENGINES_DIR) + "/noentry/";
const std::string kHung = std::string(TEST_ENGINES_DIR) + "/hung/";

// An option left unset is not passed to the session, so the engine's own default applies. The
// exceptions are format, which is passed every time, and dpi, which falls back to 72. Width and
// height count when both are above zero.
struct PageOptions {
    int format = PCFMT_PS;
    std::optional<int> compression = std::nullopt, quality = std::nullopt, dpi = std::nullopt,
                       depth = std::nullopt;
    int width = 0, height = 0;
    bool multipage = false;
};

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Gives each test its own tmp and out folders, so a temporary TIFF left behind can be told from a
// page in the output. The loaded library is shared by the whole process, so it is freed after each
// test.
class ExternalEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(m_folder.Path("tmp"));
        std::filesystem::create_directory(m_folder.Path("out"));
        // Built here through the optional, because the tmp folder has to exist first.
        m_tmpdir.emplace(m_folder.Path("tmp"));
    }
    void TearDown() override
    {
        // A library still loaded would make the next test's Load return 0, as a second load does.
        PdfConv_FreeExternalEngine();
        SetExternalEngineFolderForTesting(nullptr);
        m_tmpdir.reset();
    }

    // Gives 1 when a library was newly loaded, 0 when none was found or one is already held.
    int Load(const std::string& folder)
    {
        SetExternalEngineFolderForTesting(folder.c_str());
        return PdfConv_LoadExternalEngine();
    }

    // Converts page 1 of text.pdf to out/<name>; the page call's result.
    int Convert(const PageOptions& o, const std::string& name)
    {
        const int handle = PdfConv_Open(Fixture("text.pdf").c_str(), nullptr, nullptr);
        // A failed open is returned as it is, so the caller's comparison with the expected code
        // shows the cause.
        if (handle < 1)
            return handle;
        PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, Out("").c_str(), 0, nullptr);
        PdfConv_SetOption(handle, PCOPT_FORMAT, nullptr, o.format, nullptr);
        PdfConv_SetOption(handle, PCOPT_DPI_X, nullptr, o.dpi.value_or(72), nullptr);
        PdfConv_SetOption(handle, PCOPT_DPI_Y, nullptr, o.dpi.value_or(72), nullptr);
        if (o.compression)
            PdfConv_SetOption(handle, PCOPT_COMPRESSION, nullptr, *o.compression, nullptr);
        if (o.quality)
            PdfConv_SetOption(handle, PCOPT_QUALITY, nullptr, *o.quality, nullptr);
        if (o.depth)
            PdfConv_SetOption(handle, PCOPT_BIT_DEPTH, nullptr, *o.depth, nullptr);
        if (o.width > 0 && o.height > 0) {
            PdfConv_SetOption(handle, PCOPT_WIDTH, nullptr, o.width, nullptr);
            PdfConv_SetOption(handle, PCOPT_HEIGHT, nullptr, o.height, nullptr);
        }
        if (o.multipage)
            PdfConv_SetOption(handle, PCOPT_MULTIPAGE, nullptr, 1, nullptr);
        const int result = PdfConv_ConvertPageTo(handle, 1, name.c_str());
        PdfConv_Close(handle);
        return result;
    }

    // An empty name gives the folder itself with its trailing slash, the form used for the output
    // folder option and for the load without a library.
    std::string Out(const std::string& name) const { return m_folder.Path("out") + "/" + name; }
    std::string TempListing() const { return m_folder.Listing("tmp"); }
    std::string OutListing() const { return m_folder.Listing("out"); }
    std::string TempFolderPath() const { return m_folder.Path("tmp") + "/"; }

private:
    TempFolder m_folder;
    std::optional<session_test::ScopedTmpdir> m_tmpdir;
};

TEST_F(ExternalEngine, CommandLinesAsBuiltForEachFormat)
{
    ASSERT_EQ(Load(kRecorder), 1);
    struct Case {
        const char* label;
        PageOptions options;
        std::vector<std::string> expected;  // after the temporary TIFF, before the output path
    };
    // Quality defaults to 75 and is held to 1 to 100: 250 becomes 100 and 0 becomes 1. Density
    // follows the dpi, 300 giving 300x300, but an output size makes it 72x72 even at 200 dpi. A
    // compression outside the format's own set is replaced, so Zip stays Zip for EPS3 and turns
    // into None for EPS2, while PICT turns 0 into RLE. PS gets no -compress when none is chosen,
    // where PS2 gets None.
    const Case cases[] = {
        {"PSD, quality 75", {.format = PCFMT_PSD, .quality = 75}, {"-quality", "75"}},
        {"MNG, JPEG, quality 80", {.format = PCFMT_MNG, .compression = 2, .quality = 80},
         {"-compress", "JPEG", "-quality", "80"}},
        {"PS3, automatic, 300 dpi", {.format = PCFMT_PS3, .compression = 19999, .quality = 75, .dpi = 300},
         {"-compress", "None", "-density", "300x300", "-quality", "75"}},
        {"PS, output size set, 200 dpi", {.format = PCFMT_PS, .quality = 75, .dpi = 200, .width = 300, .height = 400},
         {"-density", "72x72", "-quality", "75"}},
        {"PTIF, default compression", {.format = PCFMT_PTIF}, {"-compress", "JPEG", "-quality", "75"}},
        {"PS2, default compression", {.format = PCFMT_PS2}, {"-compress", "None", "-density", "72x72", "-quality", "75"}},
        {"EPS3, Zip", {.format = PCFMT_EPS3, .compression = 7}, {"-compress", "Zip", "-density", "72x72", "-quality", "75"}},
        {"EPS2, Zip is none", {.format = PCFMT_EPS2, .compression = 7}, {"-compress", "None", "-density", "72x72", "-quality", "75"}},
        {"PTIF, PackBits", {.format = PCFMT_PTIF, .compression = 3}, {"-compress", "RLE", "-quality", "75"}},
        {"PTIF, G4", {.format = PCFMT_PTIF, .compression = 4}, {"-compress", "Group4", "-quality", "75"}},
        {"PALM, G3", {.format = PCFMT_PALM, .compression = 5}, {"-compress", "Fax", "-quality", "75"}},
        {"PALM, LZW", {.format = PCFMT_PALM, .compression = 1}, {"-compress", "None", "-quality", "75"}},
        {"PICT, none", {.format = PCFMT_PICT, .compression = 0}, {"-compress", "RLE", "-quality", "75"}},
        {"PICT, JPEG, quality 250", {.format = PCFMT_PICT, .compression = 2, .quality = 250},
         {"-compress", "JPEG", "-quality", "100"}},
        {"DCX takes no compression", {.format = PCFMT_DCX, .compression = 4}, {"-quality", "75"}},
        {"EPSF takes no density", {.format = PCFMT_EPSF}, {"-quality", "75"}},
        {"AVS, quality 0", {.format = PCFMT_AVS, .quality = 0}, {"-quality", "1"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The counter keeps the names apart and the extension comes from the format, so the fifth
        // case writes page5.ptif.
        const std::string name = "page" + std::to_string(++n) + "." + FormatExtensionTable[c.options.format];
        ASSERT_EQ(Convert(c.options, name), PC_OK);
        // The recorder writes its arguments, one to a line, into the file it was told to make, so
        // the finished page is the command line itself.
        const std::vector<std::string> lines = ReadLines(Out(name));
        // Four lines surround the options: program name, command, temporary TIFF and output path.
        // With -quality 75 alone that makes six lines. The checks below index into them, hence
        // ASSERT.
        ASSERT_EQ(lines.size(), c.expected.size() + 4);
        EXPECT_EQ(lines[0], "quillmar.dll");
        EXPECT_EQ(lines[1], "convert");
        // A fresh name in the temporary folder, gone once the call is over.
        EXPECT_EQ(lines[2].rfind(TempFolderPath() + "quillmar", 0), 0u) << lines[2];
        EXPECT_EQ(lines[2].substr(lines[2].size() - 4), ".tif");
        EXPECT_FALSE(std::filesystem::exists(lines[2]));
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 1), c.expected);
        // The library fills a hidden file beside the output, of the same type, that then takes
        // the output's name.
        const std::string dot = name.substr(name.rfind('.'));
        // For page5.ptif the path must begin with .page5~ in the out folder and end in .ptif;
        // rfind with position 0 tests for a prefix.
        EXPECT_EQ(lines.back().rfind(Out("." + name.substr(0, name.size() - dot.size()) + "~"), 0), 0u) << lines.back();
        EXPECT_EQ(lines.back().substr(lines.back().size() - dot.size()), dot);
        EXPECT_FALSE(std::filesystem::exists(lines.back()));
        EXPECT_EQ(TempListing(), "");
    }
}

TEST_F(ExternalEngine, TemporaryTiffIsOneG4OrLzwPageWhateverWasChosen)
{
    ASSERT_EQ(Load(kRecorder), 1);
    struct Case {
        int depth;
        int compression;
        bool multipage;
        uint16_t expectedCompression;
        uint16_t expectedBits;
    };
    // One bit a pixel goes out as G4 and the deeper pages as LZW, whatever compression was asked.
    // At depth 24 the TIFF says 8 bits because the tag counts one sample, not the whole pixel.
    const Case cases[] = {
        {1, PCCOMP_AUTO, false, COMPRESSION_CCITTFAX4, 1}, {1, PCCOMP_JPEG, true, COMPRESSION_CCITTFAX4, 1},
        {4, PCCOMP_PACKBITS, false, COMPRESSION_LZW, 4},   {8, PCCOMP_JPEG, true, COMPRESSION_LZW, 8},
        {24, PCCOMP_AUTO, false, COMPRESSION_LZW, 8},      {24, PCCOMP_NONE, true, COMPRESSION_LZW, 8},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + ", compression " + std::to_string(c.compression)
                     + (c.multipage ? ", multi-page" : ""));
        const std::string name = "depth" + std::to_string(++n) + ".ptif";
        ASSERT_EQ(Convert({.format = PCFMT_PTIF, .compression = c.compression, .depth = c.depth,
                           .multipage = c.multipage},
                          name),
                  PC_OK);
        // The recorder keeps a copy of its last input here, since the temporary TIFF is deleted
        // before the call returns.
        TIFF* tif = TIFFOpen(Out("last-input.tif").c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint16_t compression = 0, bits = 0;
        // Starts at a value other than 0, so the 0 expected below has to come from libtiff.
        uint32_t subfile = 99;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        // Defaulted reads supply the standard value when the writer left the tag out.
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SUBFILETYPE, &subfile);
        uint16_t page = 0, pages = 0;
        // A page number tag would mark the TIFF as part of a multi-page file; even with multipage
        // set, the page handed over stands alone.
        EXPECT_FALSE(TIFFGetField(tif, TIFFTAG_PAGENUMBER, &page, &pages));
        EXPECT_EQ(compression, c.expectedCompression);
        EXPECT_EQ(bits, c.expectedBits);
        EXPECT_EQ(subfile, 0u);
        EXPECT_EQ(TIFFNumberOfDirectories(tif), 1);
        TIFFClose(tif);
        EXPECT_EQ(TempListing(), "");
    }
}

TEST_F(ExternalEngine, NoLibraryLoadsNothingAndPagesFail)
{
    EXPECT_EQ(Load(Out("")), 0);  // a folder without the library
    EXPECT_FALSE(ExternalEngineLoaded());
    EXPECT_FALSE(ExternalEntryFound());
    EXPECT_EQ(Convert({.format = PCFMT_PS}, "page.ps"), PCERR_WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(Out("page.ps")));
    EXPECT_EQ(TempListing(), "");
}

TEST_F(ExternalEngine, LibraryWithoutTheEntryLoadsAndWritesNothing)
{
    // Loading and finding the entry are tracked apart: the load succeeds, and the missing entry
    // shows in ExternalEntryFound and at the page.
    EXPECT_EQ(Load(kNoEntry), 1);
    EXPECT_TRUE(ExternalEngineLoaded());
    EXPECT_FALSE(ExternalEntryFound());
    EXPECT_EQ(ExternalEngineFolder(), kNoEntry);
    EXPECT_EQ(Convert({.format = PCFMT_MNG}, "page.mng"), PCERR_WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(Out("page.mng")));
    EXPECT_EQ(TempListing(), "");
}

TEST_F(ExternalEngine, SecondLoadChangesNothingAndFreeingTwiceIsHarmless)
{
    ASSERT_EQ(Load(kRecorder), 1);
    // A second load, even from another folder, keeps the library and the folder it came from.
    EXPECT_EQ(Load(kNoEntry), 0);
    EXPECT_EQ(ExternalEngineFolder(), kRecorder);
    EXPECT_TRUE(ExternalEntryFound());
    PdfConv_FreeExternalEngine();
    EXPECT_FALSE(ExternalEngineLoaded());
    EXPECT_FALSE(ExternalEntryFound());
    PdfConv_FreeExternalEngine();
    EXPECT_EQ(Load(kRecorder), 1);
    EXPECT_TRUE(ExternalEntryFound());
    // A real page proves that the entry found after the reload can be called.
    EXPECT_EQ(Convert({.format = PCFMT_SGI}, "page.sgi"), PC_OK);
    EXPECT_EQ(ReadLines(Out("page.sgi")).front(), "quillmar.dll");
}

// The library's helper never ends: it is killed at the library's time limit (one second in this
// build), the page fails and nothing of it stays behind.
TEST_F(ExternalEngine, AHungHelperIsKilledAndItsPageFails)
{
    ASSERT_EQ(Load(kHung), 1);
    // Makes sure the failure below comes from the running helper and not from a missing entry.
    ASSERT_TRUE(ExternalEntryFound());
    EXPECT_EQ(Convert({.format = PCFMT_PS}, "page.ps"), PCERR_WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(Out("page.ps")));
    EXPECT_EQ(TempListing(), "");
}

TEST_F(ExternalEngine, PageFailsUnlessTheLibraryLeavesANonEmptyFile)
{
    ASSERT_EQ(Load(kRecorder), 1);
    // The conversions in this test differ in nothing but the output name, from which the recorder
    // takes its cue to write no file or an empty one.
    EXPECT_EQ(Convert({.format = PCFMT_PS}, "no-output.ps"), PCERR_WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(Out("no-output.ps")));

    EXPECT_EQ(Convert({.format = PCFMT_PS}, "empty-output.ps"), PCERR_WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(Out("empty-output.ps")));

    // A file from an earlier run cannot pass for the page, and stays as it was.
    std::ofstream(Out("old-no-output.ps")) << "an earlier page";
    // The old file has content, so a check of the final name alone would pass; the page has to be
    // judged by the hidden file the library was told to fill.
    EXPECT_EQ(Convert({.format = PCFMT_PS}, "old-no-output.ps"), PCERR_WRITE_FAILED);
    std::ifstream old(Out("old-no-output.ps"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an earlier page");
    EXPECT_EQ(TempListing(), "");
    // Nothing is left of the failed pages' files.
    EXPECT_EQ(OutListing(), "last-input.tif old-no-output.ps");
}

TEST_F(ExternalEngine, EntryIsNotCalledWhenTheTemporaryTiffCannotBeWritten)
{
    // With a working library loaded, the failure below cannot be put down to a missing library or
    // entry.
    ASSERT_EQ(Load(kRecorder), 1);
    // A writer without a page image cannot write the TIFF.
    CImageWriter writer;
    const std::string path = Out("page.ps");
    writer.Configure(10, 10, 24, 0, PCFMT_PS, nullptr, 0, 0, 0);
    EXPECT_EQ(writer.Write(path.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(TempListing(), "");
}

}  // namespace
