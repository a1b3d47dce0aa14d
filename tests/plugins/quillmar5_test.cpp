// The external conversion library as the program uses it: every one of its 34 output types
// written from a fixture page and recognised by independent readers; its options applied; plain
// output paths; failures that leave nothing behind.
#include "engine/pdfconv.h"
#include "tests/support/run_program.h"
#include "tests/engine/session_support.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Converts one fixture page to the external library's types and checks the files by searching the
// printed text of independent readers for an expected fragment. One fixture drives the library
// through the engine's PdfConv calls; the other first has the engine write two TIFFs, then loads
// the shared library itself and calls its entry point with a command line. The last test starts
// the helper program on its own from a shell. Several tests change state of the whole process
// (current folder, TMPDIR, resource limits, a signal handler) and put it back before they check
// results, so they must not share a process with tests running at the same time.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using session_test::Fixture;
using session_test::TempFolder;

// What a reader prints, its standard output followed by its errors.
std::string ReaderOutput(const std::vector<std::string>& argv)
{
    // The exit status is not looked at: when a reader fails, its error text is returned, the
    // expected fragment is not found in it, and the caller's failure message shows why.
    const testsupport::ProgramResult r = testsupport::RunProgram(argv);
    return r.out + r.err;
}

std::string Tiffinfo(const std::string& path) { return ReaderOutput({"tiffinfo", path}); }
std::string FileType(const std::string& path) { return ReaderOutput({"file", "-b", path}); }
std::string GmIdentify(const std::string& path) { return ReaderOutput({"gm", "identify", path}); }
// The prefix tells gm which decoder to use, whatever the file's name or contents suggest.
std::string GmIdentifyPict(const std::string& path) { return ReaderOutput({"gm", "identify", "PICT:" + path}); }

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The empty braces give the end-of-stream iterator. A file that cannot be opened gives an
    // empty string, so a search for expected text fails.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// netpbm's Palm reader decodes the file; pnmfile describes the picture it gave.
std::string PalmDescription(const std::string& path)
{
    const testsupport::ProgramResult decoded = testsupport::RunProgram({"palmtopnm", path});
    // The decoder's error text takes the place of the description, so it appears in the caller's
    // failure message.
    if (decoded.status != 0)
        return decoded.err;
    TempFolder scratch;
    const std::string pnm = scratch.Path("decoded.pnm");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // pnmfile opens the file.
    std::ofstream(pnm, std::ios::binary) << decoded.out;
    return ReaderOutput({"pnmfile", pnm});
}

void ExpectReadersPresent()
{
    // Ghostscript is in the list because gm reads PostScript through it. ASSERT_TRUE needs a
    // function that returns void, and it leaves this function at the first tool not found, so
    // later ones are not reported.
    for (const char* tool : {"gm", "file", "gs", "palmtopnm", "pnmfile", "tiffinfo"})
        ASSERT_TRUE(testsupport::HaveProgram(tool)) << tool << " is needed to read the outputs";
}

// How an independent reader recognises a type.
enum class Reader {
    kGm,         // gm identify on a copy without extension: the type from the file's own bytes
    kGmAs,       // gm identify told the type (formats without a signature): decodes at page size
    kFile,       // file(1)
    kPalmtopnm,  // netpbm's Palm reader: decodes at page size
};

// One expectation about one type. A type may have several rows: PS is read by file for its
// language level and by gm for its size.
struct TypeCheck {
    // Also the index into FormatExtensionTable, which gives the name of the file to read.
    int format;
    Reader reader;
    // A fragment of the reader's output, not the whole. The leading space in many of them makes
    // the type a whole word: " PS 612x792" does not match "EPS 612x792".
    const char* expect;
};

// The page is 612 x 792 pixels (vector.pdf at 72 dpi).
const TypeCheck kTypeChecks[] = {
    {PCFMT_MNG, Reader::kGm, " MNG 612x792"},
    {PCFMT_DCX, Reader::kGm, " DCX 612x792"},
    {PCFMT_PSD, Reader::kFile, "Adobe Photoshop Image, 612 x 792"},
    {PCFMT_FITS, Reader::kGm, " FITS 612x792"},
    {PCFMT_XPM, Reader::kGm, " XPM 612x792"},
    {PCFMT_XBM, Reader::kGm, " XBM 612x792"},
    {PCFMT_VIFF, Reader::kGm, " VIFF 612x792"},
    {PCFMT_PCL, Reader::kFile, "HP PCL printer data"},
    {PCFMT_PS, Reader::kFile, "PostScript document text conforming DSC level 3.0, Level 1"},
    {PCFMT_PS, Reader::kGm, " PS 612x792"},
    {PCFMT_EPS, Reader::kFile, "type EPS, Level 1"},
    {PCFMT_EPS, Reader::kGm, " PS 612x792"},
    {PCFMT_PS2, Reader::kFile, "PostScript document text conforming DSC level 3.0, Level 2"},
    {PCFMT_PS2, Reader::kGm, " PS 612x792"},
    {PCFMT_EPS2, Reader::kFile, "type EPS, Level 2"},
    {PCFMT_EPS2, Reader::kGm, " PS 612x792"},
    {PCFMT_PS3, Reader::kFile, "PostScript document text conforming DSC level 3.0, Level 3"},
    {PCFMT_PS3, Reader::kGm, " PS 612x792"},
    {PCFMT_EPS3, Reader::kFile, "type EPS, Level 3"},
    {PCFMT_EPS3, Reader::kGm, " PS 612x792"},
    {PCFMT_PDB, Reader::kGm, " PDB "},
    {PCFMT_ART, Reader::kGmAs, " ART 612x792"},
    {PCFMT_JNG, Reader::kGm, " JNG 612x792"},
    {PCFMT_PALM, Reader::kPalmtopnm, "612 by 792"},
    {PCFMT_SGI, Reader::kGm, " SGI 612x792"},
    {PCFMT_VICAR, Reader::kGm, " VICAR 612x792"},
    {PCFMT_SUN, Reader::kGm, " SUN 612x792"},
    {PCFMT_PTIF, Reader::kGm, "[1] TIFF"},  // a pyramid: the page and smaller copies
    {PCFMT_PTIF, Reader::kGm, "[0] TIFF 612x792"},
    {PCFMT_PPM, Reader::kGm, " PPM 612x792"},
    {PCFMT_PGM, Reader::kGm, " PGM 612x792"},
    {PCFMT_PBM, Reader::kGm, " PBM 612x792"},
    {PCFMT_PAM, Reader::kGm, " PAM 612x792"},
    {PCFMT_PICT, Reader::kGmAs, " PICT 612x792"},
    {PCFMT_PCD, Reader::kGm, " PCD "},
    {PCFMT_EPSF, Reader::kFile, "type EPS"},
    {PCFMT_EPSF, Reader::kGm, " PS 612x792"},
    {PCFMT_MAT, Reader::kGm, " MAT 612x792"},
    {PCFMT_FAX, Reader::kFile, "raw G3 (Group 3) FAX"},
    {PCFMT_DPX, Reader::kGm, " DPX 612x792"},
    {PCFMT_DIB, Reader::kFile, "PC bitmap, Windows 3.x format, 612 x 792"},
    {PCFMT_AVS, Reader::kGmAs, " AVS 612x792"},
};

// Covers the types whose rows use kGmAs. A new kGmAs row needs a case here too, otherwise its
// argument starts with a bare colon and names no type.
const char* GmName(int format)
{
    switch (format) {
    case PCFMT_ART: return "ART";
    case PCFMT_PICT: return "PICT";
    case PCFMT_AVS: return "AVS";
    default: return "";
    }
}

std::string Identify(Reader reader, int format, const std::string& path, const TempFolder& scratch)
{
    switch (reader) {
    case Reader::kGm: {
        // The missing extension leaves gm nothing but the contents to judge by. The name is the
        // same for each check, so the copy has to replace the one before it.
        const std::string copy = scratch.Path("probe");
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        return GmIdentify(copy);
    }
    case Reader::kGmAs: return ReaderOutput({"gm", "identify", std::string(GmName(format)) + ":" + path});
    case Reader::kFile: return FileType(path);
    case Reader::kPalmtopnm: return PalmDescription(path);
    }
    // Reached only by a value outside the enum; an empty answer fails the caller's search.
    return {};
}

class Quillmar5 : public ::testing::Test {
protected:
    // A failed load ends the test before its body, but GoogleTest still runs TearDown.
    void SetUp() override { ASSERT_EQ(PdfConv_LoadExternalEngine(), 1); }
    void TearDown() override { PdfConv_FreeExternalEngine(); }

    // Page 1 of vector.pdf at 72 dpi into folder/name; the page call's result.
    static int ConvertPage(int format, int depth, const std::string& folder, const std::string& name)
    {
        const int handle = PdfConv_Open(Fixture("vector.pdf").c_str(), nullptr, nullptr);
        // An answer below 1 is an error code, not a handle. It is passed on as the result, and
        // there is nothing to close.
        if (handle < 1)
            return handle;
        // Text values go in the third argument and numbers in the fourth. They are set before the
        // page call, which works with what the handle holds by then.
        PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
        PdfConv_SetOption(handle, PCOPT_FORMAT, nullptr, format, nullptr);
        // A point is 1/72 inch, so at 72 dpi the page's 612 x 792 points become as many pixels,
        // the size the type checks expect.
        PdfConv_SetOption(handle, PCOPT_DPI_X, nullptr, 72, nullptr);
        PdfConv_SetOption(handle, PCOPT_DPI_Y, nullptr, 72, nullptr);
        PdfConv_SetOption(handle, PCOPT_BIT_DEPTH, nullptr, depth, nullptr);
        // Kept in a variable so that the handle is closed after a failed conversion as well as a
        // good one.
        const int result = PdfConv_ConvertPageTo(handle, 1, name.c_str());
        PdfConv_Close(handle);
        return result;
    }
};

TEST_F(Quillmar5, EveryTypeIsWrittenAndRecognisedInColourAndBilevel)
{
    ExpectReadersPresent();
    for (const int depth : {24, 1}) {
        // New folders for each depth, so the count of files and the checks see nothing from the
        // pass before.
        TempFolder out, scratch;
        // Relies on the format numbers running without gaps from PCFMT_MNG to PCFMT_LAST, since
        // each one apart from the two skipped is used as a table index.
        for (int format = PCFMT_MNG; format <= PCFMT_LAST; ++format) {
            if (format == PCFMT_SKA || format == PCFMT_EMF)
                continue;  // written by the engine itself
            // The extension is the only part of the name that differs. If two types shared one,
            // the second file would replace the first and the count below would be 33.
            const std::string name = std::string("page.") + FormatExtensionTable[format];
            SCOPED_TRACE(name + " at depth " + std::to_string(depth));
            // Ends the test at the first type that fails, because the reader checks further down
            // need the complete set of files.
            ASSERT_EQ(ConvertPage(format, depth, out.Path(), name), PC_OK);
            EXPECT_GT(fs::file_size(out.Path(name)), 0u);
        }
        // 34 types, each file under exactly its name.
        EXPECT_EQ(std::distance(fs::directory_iterator(out.Path()), fs::directory_iterator()), 34);
        for (const TypeCheck& check : kTypeChecks) {
            const std::string path = out.Path(std::string("page.") + FormatExtensionTable[check.format]);
            SCOPED_TRACE(path);
            const std::string seen = Identify(check.reader, check.format, path, scratch);
            EXPECT_NE(seen.find(check.expect), std::string::npos) << seen;
        }
    }
}

// The library called directly, as the engine does, on a TIFF of the page.
class Quillmar5Entry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not
        // in the middle of a test. RTLD_LOCAL keeps its symbols from serving libraries loaded
        // later.
        m_library = dlopen((std::string(TESS_BINARY_DIR) + "/bin/libquillmar5.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_entry = reinterpret_cast<Entry>(dlsym(m_library, "quillmar5"));
        ASSERT_NE(m_entry, nullptr);
        const int handle = PdfConv_Open(Fixture("vector.pdf").c_str(), nullptr, nullptr);
        ASSERT_GT(handle, 0);
        PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, m_input.Path().c_str(), 0, nullptr);
        PdfConv_SetOption(handle, PCOPT_DPI_X, nullptr, 72, nullptr);
        PdfConv_SetOption(handle, PCOPT_DPI_Y, nullptr, 72, nullptr);
        PdfConv_SetOption(handle, PCOPT_COMPRESSION, nullptr, PCCOMP_LZW, nullptr);
        ASSERT_EQ(PdfConv_ConvertPageTo(handle, 1, "page.tif"), PC_OK);
        // The engine hands bilevel pages over as Group 4 TIFFs.
        PdfConv_SetOption(handle, PCOPT_BIT_DEPTH, nullptr, 1, nullptr);
        // The folder and resolution are not set again: this second conversion counts on the handle
        // keeping them from the first.
        PdfConv_SetOption(handle, PCOPT_COMPRESSION, nullptr, PCCOMP_CCITT_G4, nullptr);
        ASSERT_EQ(PdfConv_ConvertPageTo(handle, 1, "bilevel.tif"), PC_OK);
        PdfConv_Close(handle);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at the failed load, and then there is no library
        // to close.
        if (m_library)
            dlclose(m_library);
    }

    // Takes its own copy of the arguments because the entry point wants writable text. The
    // pointers lead into these strings, so args must not change until the call returns.
    int Call(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // Ends the array as a program's argv ends, but is not counted: three arguments give a
        // count of 3 and an array of 4 pointers.
        argv.push_back(nullptr);
        return m_entry(static_cast<int>(args.size()), argv.data());
    }
    // "quillmar.dll" "convert" <page TIFF> options... output
    int Convert(const std::vector<std::string>& options, const std::string& output, bool bilevel = false)
    {
        // The order matters: input first, then the options in pairs, and the output last.
        std::vector<std::string> args = {"quillmar.dll", "convert", bilevel ? m_input.Path("bilevel.tif") : Tiff()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(output);
        return Call(args);
    }
    std::string Tiff() const { return m_input.Path("page.tif"); }

    // Kept apart from m_input, so its listing shows outputs and not the TIFFs made by SetUp.
    TempFolder m_out;

private:
    using Entry = int (*)(int, char**);
    void* m_library = nullptr;
    Entry m_entry = nullptr;
    TempFolder m_input;
};

TEST_F(Quillmar5Entry, OptionsReachTheFormatsThatHaveThem)
{
    ExpectReadersPresent();
    // The extension in name chooses the output type, options are passed on unchanged, and expect
    // is searched for in what read returns.
    struct Case {
        std::vector<std::string> options;
        const char* name;
        std::string (*read)(const std::string& path);
        const char* expect;
    };
    // The box in points is pixels x 72 / density, rounded. At 300 dpi, 612 gives 146.88, so 147,
    // and 792 gives 190.08, so 190. With 150 across, 612 gives 293.76, so 294, which shows that
    // the two directions are handled separately.
    const Case cases[] = {
        {{"-compress", "Group4", "-quality", "75"}, "g4.ptif", Tiffinfo, "CCITT Group 4"},
        {{"-compress", "Zip", "-quality", "75"}, "zip.ptif", Tiffinfo, "AdobeDeflate"},
        {{"-compress", "LZW", "-density", "300x300", "-quality", "75"}, "lzw.ps2", Contents, "/LZWDecode"},
        {{"-compress", "Zip", "-density", "300x300", "-quality", "75"}, "zip.eps3", Contents, "/FlateDecode"},
        // 612 x 792 pixels at 300 dpi are 147 x 190 points.
        {{"-compress", "None", "-density", "300x300", "-quality", "75"}, "dpi.ps3", Contents, "%%BoundingBox: 0 0 147 190"},
        {{"-density", "150x300", "-quality", "75"}, "dpi.ps", Contents, "%%BoundingBox: 0 0 294 190"},
        {{"-compress", "JPEG", "-quality", "75"}, "jpeg.mng", GmIdentify, " MNG 612x792"},
        {{"-compress", "RLE", "-quality", "75"}, "rle.palm", PalmDescription, "612 by 792"},
        {{"-compress", "Fax", "-quality", "75"}, "fax.palm", PalmDescription, "612 by 792"},
        // GraphicsMagick's PICT writer crashes on JPEG; the page is still written.
        {{"-compress", "JPEG", "-quality", "75"}, "jpeg.pict", GmIdentifyPict, " PICT 612x792"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_out.Path(c.name);
        ASSERT_EQ(Convert(c.options, path), 0);
        const std::string seen = c.read(path);
        // Cut to 2000 characters because Contents returns the whole output file.
        EXPECT_NE(seen.find(c.expect), std::string::npos) << seen.substr(0, 2000);
    }

    // GraphicsMagick's level 3 PostScript with JPEG makes a program that fails on bilevel pages.
    for (const char* name : {"bilevel.ps3", "bilevel.eps3"}) {
        SCOPED_TRACE(name);
        // At 72 dpi a pixel is one point, so gm, which has to run the PostScript program to
        // measure it, should again report 612 x 792.
        ASSERT_EQ(Convert({"-compress", "JPEG", "-density", "72x72", "-quality", "75"}, m_out.Path(name), true), 0);
        const std::string seen = GmIdentify(m_out.Path(name));
        EXPECT_NE(seen.find(" PS 612x792"), std::string::npos) << seen.substr(0, 2000);
    }

    // Quality reaches the JPEG inside a pyramid TIFF.
    ASSERT_EQ(Convert({"-compress", "JPEG", "-quality", "10"}, m_out.Path("q10.ptif")), 0);
    // Same page and same method, with only the quality changed, so a difference in size can come
    // from nothing else.
    ASSERT_EQ(Convert({"-compress", "JPEG", "-quality", "95"}, m_out.Path("q95.ptif")), 0);
    EXPECT_LT(fs::file_size(m_out.Path("q10.ptif")), fs::file_size(m_out.Path("q95.ptif")));
}

TEST_F(Quillmar5Entry, OutputPathIsAPlainPath)
{
    // Names that an image library could take for a coder prefix, a pipe or a frame pattern.
    const char* const names[] = {"|touch pwned|.ps", "PICT:page%d.ps", "a:b|c%d[0].pcl", "%d.ppm"};
    // The current folder belongs to the whole process. The results are collected first and checked
    // after the return, so a failed conversion cannot leave later tests in the wrong folder.
    const std::string previous = fs::current_path().string();
    ASSERT_EQ(chdir(m_out.Path().c_str()), 0);
    std::vector<int> results;
    for (const char* name : names)
        results.push_back(Convert({"-quality", "75"}, name));  // relative to the current folder
    ASSERT_EQ(chdir(previous.c_str()), 0);

    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], 0) << names[i];
    // The names come in byte order: '%', then 'P', 'a' and '|'. The exact match also proves that
    // no command ran, since a file named "pwned" would show up as one more entry.
    EXPECT_EQ(m_out.Listing(), "%d.ppm PICT:page%d.ps a:b|c%d[0].pcl |touch pwned|.ps");
    // The contents follow the extension: PostScript here, although the name begins like a request
    // for PICT.
    EXPECT_NE(FileType(m_out.Path("PICT:page%d.ps")).find("PostScript"), std::string::npos);
    EXPECT_NE(FileType(m_out.Path("a:b|c%d[0].pcl")).find("HP PCL"), std::string::npos);

    // Through the engine, with an absolute path.
    TempFolder out;
    // This fixture opens the library directly, so the engine has to load it for itself here and
    // release it afterwards.
    ASSERT_EQ(PdfConv_LoadExternalEngine(), 1);
    const int handle = PdfConv_Open(Fixture("vector.pdf").c_str(), nullptr, nullptr);
    ASSERT_GT(handle, 0);
    PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, out.Path().c_str(), 0, nullptr);
    PdfConv_SetOption(handle, PCOPT_FORMAT, nullptr, PCFMT_SUN, nullptr);
    PdfConv_SetOption(handle, PCOPT_DPI_X, nullptr, 72, nullptr);
    PdfConv_SetOption(handle, PCOPT_DPI_Y, nullptr, 72, nullptr);
    EXPECT_EQ(PdfConv_ConvertPageTo(handle, 1, "ps:x|y%d.sun"), PC_OK);
    PdfConv_Close(handle);
    PdfConv_FreeExternalEngine();
    EXPECT_EQ(out.Listing(), "ps:x|y%d.sun");
    EXPECT_NE(FileType(out.Path("ps:x|y%d.sun")).find("Sun raster"), std::string::npos);
}

TEST_F(Quillmar5Entry, FailuresReportAndLeaveNothing)
{
    // Serves twice: as an input that is no TIFF, and as the regular file that the last case uses
    // like a folder. It is also the one entry the listing may show after each case.
    std::ofstream(m_out.Path("text.tif")) << "not a TIFF";
    // A valid output name, shared by cases whose mistake lies elsewhere, so that the name cannot
    // be the reason they fail.
    const std::string out = m_out.Path("page.ps");
    struct Case {
        const char* label;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"extension of no external type", {"quillmar.dll", "convert", Tiff(), "-quality", "75", m_out.Path("page.png")}},
        {"no extension", {"quillmar.dll", "convert", Tiff(), "-quality", "75", m_out.Path("page")}},
        {"missing input", {"quillmar.dll", "convert", m_out.Path("none.tif"), "-quality", "75", out}},
        {"input not a TIFF", {"quillmar.dll", "convert", m_out.Path("text.tif"), "-quality", "75", out}},
        {"unknown option", {"quillmar.dll", "convert", Tiff(), "-resize", "50%", out}},
        {"unknown method", {"quillmar.dll", "convert", Tiff(), "-compress", "Wavelet", out}},
        {"quality out of range", {"quillmar.dll", "convert", Tiff(), "-quality", "101", out}},
        {"option without value", {"quillmar.dll", "convert", Tiff(), "-quality", out}},
        {"other verb", {"quillmar.dll", "identify", Tiff(), "-quality", "75", out}},
        {"no output", {"quillmar.dll", "convert", Tiff()}},
        {"output folder missing", {"quillmar.dll", "convert", Tiff(), "-quality", "75", m_out.Path("none/page.ps")}},
        // A folder below a regular file cannot be created or written, even by root.
        {"output below a file", {"quillmar.dll", "convert", Tiff(), "-quality", "75", m_out.Path("text.tif/page.ps")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NE(Call(c.args), 0);
        // Checked after each case and not once at the end, so a file left behind is reported under
        // the label of the case that left it.
        EXPECT_EQ(m_out.Listing(), "text.tif");
    }
}

// The helper is killed (SIGXFSZ from a file-size limit it inherits) while it writes its scratch
// copy of the page: it cannot clean up, and still nothing may stay in the temporary folder.
TEST_F(Quillmar5Entry, AHelperThatDiesLeavesNothingBehind)
{
    const TempFolder temp;
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the text that getenv returned. Afterwards oldTmp only
    // tells whether the variable was set at all.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    // The helper inherits this folder through the environment. It starts empty, so whatever is
    // found in it later came from this conversion.
    setenv("TMPDIR", temp.Path().c_str(), 1);
    rlimit fileSize{}, core{};
    getrlimit(RLIMIT_FSIZE, &fileSize);
    getrlimit(RLIMIT_CORE, &core);
    // Only the soft limit is lowered. An ordinary process cannot raise a hard limit again, so
    // lowering that one would make the change permanent.
    const rlimit small{1024, fileSize.rlim_max};
    const rlimit noCore{0, core.rlim_max};
    // The limit applies to the test process too. With the signal ignored, a write of its own past
    // 1024 bytes would fail with an error instead of killing it.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);  // the helper starts with the default
    // The default action of SIGXFSZ writes a core file; a limit of 0 prevents that.
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = Convert({"-quality", "75"}, m_out.Path("page.ps"));
    // Lifted before the checks, because a failing one prints a message, and that could hit the
    // limit if the output goes to a file.
    setrlimit(RLIMIT_FSIZE, &fileSize);
    setrlimit(RLIMIT_CORE, &core);
    signal(SIGXFSZ, oldHandler);
    // A variable that was not set must be removed again: an empty TMPDIR is not the same as none.
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");

    EXPECT_NE(result, 0);
    EXPECT_EQ(temp.Listing(), "");
    EXPECT_EQ(m_out.Listing(), "");
}

// The helper waits on an input that never comes (a pipe) when its caller is
// killed, as the engine's helper is on a stop request: it ends with it.
TEST(Quillmar5Helper, EndsWhenItsCallerIsKilled)
{
    const TempFolder folder;
    const std::string input = folder.Path("input.tif");
    // Opening a pipe for reading blocks until someone opens it for writing. Nobody does, so the
    // helper is held at its input for as long as the test needs.
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    const std::string helper = std::string(TESS_BINARY_DIR) + "/bin/quillmar5-convert";
    // The "&" makes the helper a child of the shell, and "wait" keeps the shell alive as its
    // parent. With the command alone, a shell may replace itself with the helper, and then killing
    // the caller would kill the helper directly. The quotes keep paths with spaces in one piece.
    const std::string script = "'" + helper + "' convert '" + input + "' -quality 75 '" + folder.Path("page.ps") +
                               "' & wait";
    char sh[] = "sh", dashC[] = "-c";
    // argv needs writable text that ends in a null character, so the script is copied into a
    // vector.
    std::vector<char> text(script.begin(), script.end());
    text.push_back('\0');
    char* argv[] = {sh, dashC, text.data(), nullptr};
    pid_t caller = 0;
    // Returns an error number instead of setting errno; 0 means that the shell was started.
    ASSERT_EQ(posix_spawnp(&caller, "sh", nullptr, nullptr, argv, environ), 0);

    // The helper: the caller's child once it runs the helper's program.
    const auto helperOf = [&]() -> pid_t {
        // The entries of /proc with purely numeric names are processes, and the name is the
        // process id.
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code ec;
            // Processes may end during the scan or belong to another user; the link is then
            // unreadable and the entry is skipped. A child that the shell has forked but that has
            // not yet started the helper still shows the shell's program and does not match.
            if (fs::read_symlink(entry.path() / "exe", ec).string() != helper || ec)
                continue;
            char buffer[2048];
            const int fd = open((entry.path() / "status").c_str(), O_RDONLY | O_CLOEXEC);
            const ssize_t size = fd < 0 ? -1 : read(fd, buffer, sizeof buffer);
            if (fd >= 0)
                close(fd);
            const std::string status(buffer, size > 0 ? static_cast<size_t>(size) : 0);
            // The newline ties the match to the start of a line. "\nPPid:" is 6 characters long,
            // so the number is read from at + 6, and atoi skips the tab before it.
            const size_t at = status.find("\nPPid:");
            // The parent must match as well, so a helper started by some other process is not
            // taken for this one.
            if (at != std::string::npos && std::atoi(status.c_str() + at + 6) == caller)
                return static_cast<pid_t>(std::atoi(name.c_str()));
        }
        // Not found yet; the loop below asks again.
        return 0;
    };
    pid_t running = 0;
    // Up to 1000 tries with 10 ms between them, so at least 10 seconds for a slow machine.
    for (int i = 0; i < 1000 && !(running = helperOf()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(running, 0) << "the helper did not start";
    // SIGKILL cannot be caught, so the shell has no chance to pass anything on: the helper must
    // end by itself.
    kill(caller, SIGKILL);
    // Collects the dead shell. The helper now has another parent and helperOf would not find it,
    // so the id saved in running is used from here on.
    waitpid(caller, nullptr, 0);

    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        // Dead: gone, or a zombie that whoever inherited it has not reaped yet.
        char buffer[512];
        const int fd = open(("/proc/" + std::to_string(running) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t size = fd < 0 ? -1 : read(fd, buffer, sizeof buffer);
        if (fd >= 0)
            close(fd);
        const std::string text(buffer, size > 0 ? static_cast<size_t>(size) : 0);
        // The program name stands in parentheses and may itself contain spaces or a ')', so the
        // last one is taken. The state letter follows two places on: in "812 (quillmar5-conve) Z
        // 1" the bracket is at 20 and the Z at 22.
        const size_t end = text.rfind(')');
        // Signal 0 delivers nothing and only asks whether the process exists. An unreadable stat
        // file gives an empty text, and then this answer alone decides.
        gone = kill(running, 0) != 0 || (end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'Z');
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the helper outlived its caller";
    // After a failure the helper would otherwise stay blocked on the pipe beyond the end of the
    // test.
    if (!gone)
        kill(running, SIGKILL);
    // The input never delivered a byte, so not even an empty output file may have been created.
    EXPECT_FALSE(fs::exists(folder.Path("page.ps")));
}

}  // namespace
