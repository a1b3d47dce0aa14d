// End to end through the built pdfconv driver, read back with tiffinfo.
#include "engine/pdfconv.h"
#include "tests/support/run_program.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>


namespace fs = std::filesystem;

namespace {

using testsupport::ProgramResult;
using testsupport::RunProgram;

// The tests run the built pdfconv as a child process and check what it prints and its exit status;
// several also list the output folder or read the files back through tiffinfo. Pdfconv puts the
// binary in front of the arguments, and TiffInfo turns a report into one record per directory. The
// expected status is 0 for success, 1 when a page or the output fails, 2 when the document does
// not open and 64 for a wrong command line. Output goes to temporary folders, so a listing shows
// what the runs left there.
ProgramResult Pdfconv(std::vector<std::string> args)
{
    args.insert(args.begin(), PDFCONV_BIN);
    return RunProgram(args);
}

using session_test::Fixture;
using session_test::TempFolder;

// What tiffinfo says about each directory of a TIFF file.
struct TiffPage {
    // Sizes stay 0 and the texts stay empty when the report has no matching line, so a comparison
    // with a real value then fails.
    int width = 0, height = 0;
    std::string resolution, compression, photometric;
};

// A "TIFF Directory" line starts a new record and the lines after it fill the last one; anything
// before the first directory is skipped. A failed tiffinfo run is recorded but does not stop the
// caller, and the list may come back empty, so check its size before indexing.
std::vector<TiffPage> TiffInfo(const std::string& path)
{
    const ProgramResult r = RunProgram({"tiffinfo", path});
    EXPECT_EQ(r.status, 0) << "tiffinfo is needed (libtiff-tools) and must read " << path;
    std::vector<TiffPage> pages;
    const std::regex size(R"(Image Width: (\d+) Image Length: (\d+))");
    // Only resolutions in pixels/inch match. The two numbers are later joined without a space, so
    // "144, 72" in the report becomes "144,72".
    const std::regex res(R"(Resolution: ([\d.]+), ([\d.]+) pixels/inch)");
    const std::regex comp(R"(Compression Scheme: (.*))");
    const std::regex photo(R"(Photometric Interpretation: (.*))");
    size_t start = 0;
    while (start < r.out.size()) {
        size_t end = r.out.find('\n', start);
        // A last line without a newline ends at the end of the text; start then moves past the
        // size and the loop stops.
        if (end == std::string::npos)
            end = r.out.size();
        const std::string line = r.out.substr(start, end - start);
        start = end + 1;
        std::smatch m;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.rfind("TIFF Directory", 0) == 0)
            pages.emplace_back();
        else if (pages.empty())
            continue;
        else if (std::regex_search(line, m, size)) {
            pages.back().width = std::stoi(m[1]);
            pages.back().height = std::stoi(m[2]);
        } else if (std::regex_search(line, m, res))
            pages.back().resolution = std::string(m[1]) + "," + std::string(m[2]);
        else if (std::regex_search(line, m, comp))
            pages.back().compression = m[1];
        else if (std::regex_search(line, m, photo))
            pages.back().photometric = m[1];
    }
    return pages;
}

}  // namespace

TEST(Pdfconv, HelpAndUsageErrors)
{
    const ProgramResult help = Pdfconv({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: pdfconv [options] FILE.pdf"), std::string::npos);
    // The values include a type code one past the last of the 52, a page range that runs
    // backwards, an option without its value, and --password together with --user-password.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--zoom", "abc", Fixture("text.pdf")}, {"--format", "xyz", Fixture("text.pdf")},
             {"--format", "53", Fixture("text.pdf")}, {"--pages", "3-1", Fixture("text.pdf")},
             {"--dpi"}, {"--bogus", Fixture("text.pdf")},
             {"--password", "a", "--user-password", "b", Fixture("text.pdf")}}) {
        const ProgramResult r = Pdfconv(args);
        // The first case has no arguments, so args[0] must not be read for it.
        EXPECT_EQ(r.status, 64) << (args.empty() ? "(no arguments)" : args[0]);
        EXPECT_EQ(r.out, "");
    }
}

// Every failure is also told on stderr in words, with the file; stdout keeps its code lines.
TEST(Pdfconv, FailuresInWordsOnStderr)
{
    TempFolder tmp;
    // A regular file where a folder is needed: tmp/file/out cannot be created below it, which
    // brings the "Not a directory" message.
    std::ofstream(tmp.Path("file")) << "a regular file";
    const std::string missing = Fixture("missing.pdf");
    const std::string five = Fixture("five.pdf");
    const std::string two = Fixture("two.pdf");
    const std::string locked = Fixture("enc-user-rc4.pdf");
    const std::string usage = "Try 'pdfconv --help'.\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int exit;
    };
    // The codes on stdout pair with the words on stderr: -2 for a missing file or a folder, -3 for
    // a damaged or foreign file, -4 for a password, -5 for a page out of range or not renderable,
    // -7 for a page not written. Pages are reported in the order asked, so "6,0" tells of page 6
    // first. Usage errors leave stdout empty and end with the hint to try --help.
    const Case cases[] = {
        {{missing}, "open: -2\n", "pdfconv: " + missing + ": no such file\n", 2},
        {{tmp.Path()}, "open: -2\n", "pdfconv: " + tmp.Path() + ": is a folder\n", 2},
        {{Fixture("notpdf.pdf")}, "open: -3\n",
         "pdfconv: " + Fixture("notpdf.pdf") + ": not a PDF or damaged\n", 2},
        {{Fixture("damaged.pdf")}, "open: -3\n",
         "pdfconv: " + Fixture("damaged.pdf") + ": not a PDF or damaged\n", 2},
        {{locked}, "open: -4\n", "pdfconv: " + locked + ": needs a password (see --password)\n", 2},
        {{"--password=wrong", locked}, "open: -4\n", "pdfconv: " + locked + ": the password is wrong\n", 2},
        {{"--out", tmp.Path("pages"), "--pages", "6,0", five}, "page 6: -5\npage 0: -5\n",
         "pdfconv: " + five + ": page 6 out of range (the document has 5 pages)\n"
         "pdfconv: " + five + ": page 0 out of range (the document has 5 pages)\n", 1},
        {{"--out", tmp.Path("pages"), "--size", "100000x100000", "--pages", "1", two}, "page 1: -5\n",
         "pdfconv: " + two + ": page 1 too large to render or could not be rendered\n", 1},
        {{"--out", tmp.Path("file/out"), "--dpi", "72", "--pages", "2", two}, "page 2: -7\n",
         "pdfconv: " + two + ": could not write " + tmp.Path("file/out") +
             "/two00002.tif: Not a directory\n", 1},
        {{"--out", tmp.Path("pages"), "--format", "ps", "--pages", "1", two}, "page 1: -7\n",
         "pdfconv: type ps needs the external library: add --external\n"
         "pdfconv: " + two + ": could not write " + tmp.Path("pages") +
             "/two00001.ps: the type needs the external library (--external)\n", 1},
        // One name for several pages would keep only the last page.
        {{"--out", tmp.Path("named"), "--name", "all.tif", two}, "",
         "pdfconv: --name writes one file, but several pages were asked for: choose one page with "
         "--pages, or write them into one TIFF with --multipage\n" + usage, 64},
        {{"--out", tmp.Path("named"), "--name", "all.tif", "--pages", "1-2", two}, "",
         "pdfconv: --name writes one file, but several pages were asked for: choose one page with "
         "--pages, or write them into one TIFF with --multipage\n" + usage, 64},
        {{"--bogus", two}, "", "pdfconv: unknown option: --bogus\n" + usage, 64},
        {{"-x", two}, "", "pdfconv: unknown option: -x\n" + usage, 64},
        {{"--gray=1", two}, "", "pdfconv: --gray takes no value\n" + usage, 64},
        {{"--zoom=abc", two}, "", "pdfconv: bad value of --zoom: abc\n" + usage, 64},
        {{two, "--dpi"}, "", "pdfconv: missing value of --dpi\n" + usage, 64},
        {{two, five}, "", "pdfconv: more than one file: " + five + "\n" + usage, 64},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        const ProgramResult r = Pdfconv(c.args);
        EXPECT_EQ(r.out, c.out) << label;
        EXPECT_EQ(r.err, c.err) << label;
        EXPECT_EQ(r.status, c.exit) << label;
    }
    // Both --name cases aim at this folder, so its absence shows that they were refused before any
    // output place was made.
    EXPECT_FALSE(fs::exists(tmp.Path("named")));
}

// GNU conventions: --opt=value, -h, --version, '--' before a file that starts with '-';
// "tiff" and "jpeg" name their types; one name is fine for pages in one multi-page TIFF.
TEST(Pdfconv, CommandLineConventions)
{
    TempFolder tmp;
    fs::copy_file(Fixture("two.pdf"), tmp.Path("-two.pdf"));
    // Run in tmp, where "-two.pdf" is the file's name as given.
    const auto inTmp = [&](const std::string& args) {
        // The folder and the binary reach the shell as $0 and $1, so special characters in those
        // paths are not interpreted. The args text is pasted into the script and split there, so
        // it must be plain words. With exec the driver takes the shell's place, and the status is
        // its own.
        return RunProgram({"sh", "-c", "cd \"$0\" && exec \"$1\" " + args, tmp.Path(), PDFCONV_BIN});
    };
    ProgramResult r = inTmp("--page-count -- -two.pdf");
    EXPECT_EQ(r.out, "2\n");
    EXPECT_EQ(r.status, 0);
    // Without "--" the name is read as a group of short options, and its first letter, t, is the
    // one reported.
    r = inTmp("--page-count -two.pdf");
    EXPECT_EQ(r.err, "pdfconv: unknown option: -t\nTry 'pdfconv --help'.\n");
    EXPECT_EQ(r.status, 64);

    r = Pdfconv({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("pdfconv (Tessaline) ", 0), 0u) << r.out;

    r = Pdfconv({"--out=" + tmp.Path("out"), "--format=tiff", "--dpi=72", "--pages=2", Fixture("two.pdf")});
    EXPECT_EQ(r.out, "page 2: 1\n");
    // Type names match in capitals too, and the file still gets the extension jpg, as the listing
    // below shows.
    r = Pdfconv({"--out=" + tmp.Path("out"), "--format", "JPEG", "--dpi=72", "--pages=1", Fixture("two.pdf")});
    EXPECT_EQ(r.out, "page 1: 1\n");
    // The same two pages with --name are a usage error without --multipage, as the failure table
    // above expects.
    r = Pdfconv({"--out=" + tmp.Path("out"), "--name", "book.tif", "--multipage", "--dpi=72",
                 "--base", "book", Fixture("two.pdf")});
    EXPECT_EQ(r.out, "page 1: 1\npage 2: 1\n");
    EXPECT_EQ(r.status, 0);
    // The three runs share one folder and leave one file each: the named TIFF, page 1 as jpg and
    // page 2 as tif.
    EXPECT_EQ(tmp.Listing("out"), "book.tif two00001.jpg two00002.tif");
    EXPECT_EQ(TiffInfo(tmp.Path("out/book.tif")).size(), 2u);
}

// --help lists the 52 output types by code and extension and marks the external library's.
TEST(Pdfconv, HelpListsEveryOutputType)
{
    const ProgramResult r = Pdfconv({"-h"});
    EXPECT_EQ(r.status, 0);
    // An entry is a code, a name and an optional star after spaces; the star marks a type of the
    // external library.
    const std::regex entry(R"((\d+) (\w+) *(\*?))");
    std::map<int, std::pair<std::string, bool>> types;
    // The search starts at the heading so that numbers in the option text above it are not taken
    // for types. If the heading is missing, substr throws and the test fails.
    const std::string list = r.out.substr(r.out.find("Output types"));
    for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it)
        types[std::stoi((*it)[1])] = {(*it)[2], (*it)[3] == "*"};
    // The map holds a repeated code once, so 52 entries running from 1 to 52 prove that no code is
    // missing. The assertion must also come before begin and rbegin are read, since those need a
    // map that is not empty.
    ASSERT_EQ(types.size(), 52u);
    EXPECT_EQ(types.begin()->first, 1);
    EXPECT_EQ(types.rbegin()->first, 52);
    const std::map<int, std::pair<std::string, bool>> samples = {
        {PCFMT_BMP, {"bmp", false}}, {PCFMT_TIF, {"tif", false}},  {PCFMT_WMF, {"wmf", false}},
        {PCFMT_JBG, {"jbg", false}}, {PCFMT_MNG, {"mng", true}},   {PCFMT_SKA, {"ska", false}},
        {PCFMT_DCX, {"dcx", true}},  {PCFMT_EMF, {"emf", false}},  {PCFMT_PS2, {"ps2", true}},
        {PCFMT_AVS, {"avs", true}},
    };
    for (const auto& [code, want] : samples)
        EXPECT_EQ(types[code], want) << code;
    // Codes 17 and 19 make two and 21 to 52 make thirty-two, which gives the 34 expected.
    int external = 0;
    for (const auto& [code, type] : types)
        external += type.second ? 1 : 0;
    EXPECT_EQ(external, 34);  // 17, 19 and 21..52
}

TEST(Pdfconv, OpenResultsAndPasswords)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int exit;
    };
    // --password takes either kind of password: "user" opens one file here and "owner" another.
    // The two longer options name the kind, and a wrong owner password gives -4 like any other
    // refusal. The file enc-owner-rc4.pdf opens with no password given.
    const Case cases[] = {
        {{Fixture("missing.pdf")}, "open: -2\n", 2},
        {{Fixture("notpdf.pdf")}, "open: -3\n", 2},
        {{Fixture("damaged.pdf")}, "open: -3\n", 2},
        {{Fixture("enc-user-rc4.pdf")}, "open: -4\n", 2},
        {{"--password", "wrong", Fixture("enc-user-rc4.pdf")}, "open: -4\n", 2},
        {{"--password", "user", Fixture("enc-user-rc4.pdf")}, "1\n", 0},
        {{"--password", "owner", Fixture("enc-user-aes128.pdf")}, "1\n", 0},
        {{"--user-password", "user", Fixture("enc-user-aes256.pdf")}, "1\n", 0},
        {{"--owner-password", "owner", Fixture("enc-user-aes256.pdf")}, "1\n", 0},
        {{"--owner-password", "wrong", Fixture("enc-user-aes256.pdf")}, "open: -4\n", 2},
        {{Fixture("enc-owner-rc4.pdf")}, "1\n", 0},
        {{Fixture("five.pdf")}, "5\n", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Put in front so that the PDF stays last and args.back() names it in a failure message.
        args.insert(args.begin(), "--page-count");
        const ProgramResult r = Pdfconv(args);
        EXPECT_EQ(r.out, c.out) << args.back();
        EXPECT_EQ(r.status, c.exit) << args.back();
    }
}

TEST(Pdfconv, MultipageG4TiffAsTiffinfoSeesIt)
{
    TempFolder tmp;
    // Compression 4 at depth 1 must read back as CCITT Group 4, a scheme for black-and-white
    // images only.
    const ProgramResult r = Pdfconv({"--out", tmp.Path(), "--base", "doc", "--format", "tif", "--depth",
                              "1", "--compression", "4", "--multipage", "--dpi", "300",
                              Fixture("text3.pdf")});
    EXPECT_EQ(r.out, "page 1: 1\npage 2: 1\npage 3: 1\n");
    EXPECT_EQ(r.status, 0);
    // With --multipage the base name gets no page number: one doc.tif, not doc00001.tif and its
    // followers.
    ASSERT_EQ(tmp.Listing(), "doc.tif");
    const auto pages = TiffInfo(tmp.Path("doc.tif"));
    ASSERT_EQ(pages.size(), 3u);
    for (const TiffPage& p : pages) {
        // A Letter page at 300 dpi: 8.5 times 300 is 2550 and 11 times 300 is 3300.
        EXPECT_EQ(p.width, 2550);
        EXPECT_EQ(p.height, 3300);
        EXPECT_EQ(p.resolution, "300,300");
        EXPECT_EQ(p.compression, "CCITT Group 4");
    }
}

TEST(Pdfconv, PagesNamesAndOptionsReachTheEngine)
{
    TempFolder tmp;
    // A page list in its own order, with pages the engine refuses.
    ProgramResult r = Pdfconv({"--out", tmp.Path(), "--dpi", "72", "--pages", "5,1-2,0,6",
                        Fixture("five.pdf")});
    // Pages keep the order of the list, with 1-2 spread out in its place. Pages 0 and 6 fail with
    // -5 without stopping the rest, but one failed page is enough for status 1.
    EXPECT_EQ(r.out, "page 5: 1\npage 1: 1\npage 2: 1\npage 0: -5\npage 6: -5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tmp.Listing(), "five00001.tif five00002.tif five00005.tif");

    // Ranges reaching far past the count: the pages in it, then the first page beyond it.
    TempFolder far;
    // 2147483647 is the largest 32-bit int, so counting one past it would overflow. The range from
    // 4 gives pages 4 and 5, then 6 as the first beyond the end, and stops; 9-12 starts beyond the
    // end, so only 9 is reported.
    r = Pdfconv({"--out", far.Path(), "--dpi", "72", "--pages", "2147483647,4-2147483647,9-12",
                 Fixture("five.pdf")});
    EXPECT_EQ(r.out, "page 2147483647: -5\npage 4: 1\npage 5: 1\npage 6: -5\npage 9: -5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(far.Listing(), "five00004.tif five00005.tif");

    // A multi-page file that cannot be completed fails at the close.
    TempFolder blocked;
    // A folder that is not empty holds the name two.tif, so the finished file cannot take it. Both
    // pages still report 1, and the failure appears on the close line alone.
    std::filesystem::create_directories(blocked.Path("two.tif/inside"));
    r = Pdfconv({"--out", blocked.Path(), "--dpi", "72", "--multipage", Fixture("two.pdf")});
    EXPECT_EQ(r.out, "page 1: 1\npage 2: 1\nclose: -7\n");
    EXPECT_EQ(r.status, 1);

    // One name for every page; the format by code; resolution per axis; a resampled size.
    TempFolder named;
    r = Pdfconv({"--out", named.Path(), "--format", "6", "--dpi", "144x72", "--name",
                 "cover.TIF", "--pages", "1", Fixture("two.pdf")});
    EXPECT_EQ(r.out, "page 1: 1\n");
    // The given name is used as it stands: the capitals in the extension stay and no page number
    // is added.
    ASSERT_EQ(named.Listing(), "cover.TIF");
    auto pages = TiffInfo(named.Path("cover.TIF"));
    ASSERT_EQ(pages.size(), 1u);
    // The axes scale apart: 8.5 inches at 144 dpi is 1224 across, and 11 inches at 72 dpi is 792
    // down.
    EXPECT_EQ(pages[0].width, 1224);
    EXPECT_EQ(pages[0].height, 792);
    EXPECT_EQ(pages[0].resolution, "144,72");

    // Many options go into one run to show that they are accepted together. The size given by
    // --size decides the pixels: the result is 200 by 100 whatever --dpi and --zoom would make of
    // the page, and compression 1 reads back as LZW.
    r = Pdfconv({"--out", named.Path(), "--base", "small", "--dpi", "72", "--size", "200x100",
                 "--gray", "--depth", "8", "--zoom", "50", "--no-text", "--rotate", "0",
                 "--quality", "80", "--compression", "1", "--external", "--pages", "2",
                 Fixture("two.pdf")});
    EXPECT_EQ(r.out, "page 2: 1\n");
    EXPECT_EQ(r.status, 0);
    pages = TiffInfo(named.Path("small00002.tif"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 200);
    EXPECT_EQ(pages[0].height, 100);
    EXPECT_EQ(pages[0].compression, "LZW");

    // A quarter turn swaps the sides.
    r = Pdfconv({"--out", named.Path(), "--base", "turned", "--dpi", "72", "--rotate", "90",
                 Fixture("text.pdf")});
    EXPECT_EQ(r.status, 0);
    pages = TiffInfo(named.Path("turned00001.tif"));
    ASSERT_EQ(pages.size(), 1u);
    // Unturned, the Letter page at 72 dpi is 612 by 792.
    EXPECT_EQ(pages[0].width, 792);
    EXPECT_EQ(pages[0].height, 612);

    // Separation plates: one plate per call with the colour shift.
    r = Pdfconv({"--out", named.Path(), "--base", "plate", "--dpi", "72", "--depth", "4",
                 "--plate", "0,255,255", Fixture("text.pdf")});
    EXPECT_EQ(r.out, "page 1: 1\n");
    EXPECT_TRUE(fs::exists(named.Path("plate00001.tif")));
}

TEST(Pdfconv, UnwritableOutputFolderFailsThePage)
{
    TempFolder tmp;
    std::ofstream(tmp.Path("file")) << "a regular file";
    // The folder cannot be made below a regular file. The failure of page 1 does not end the run:
    // page 2 is tried and reported as well.
    const ProgramResult r = Pdfconv({"--out", tmp.Path("file/out"), "--dpi", "72", Fixture("two.pdf")});
    EXPECT_EQ(r.out, "page 1: -7\npage 2: -7\n");
    EXPECT_EQ(r.status, 1);
}

// A refused output folder or base name would send the pages elsewhere (the
// PDF's folder, or out of the output folder): nothing is converted.
TEST(Pdfconv, RefusedOutputPlaceConvertsNothing)
{
    TempFolder tmp;
    // The PDF gets a folder of its own, so a page written beside it would show up in the listing
    // of src.
    std::filesystem::create_directories(tmp.Path("src"));
    std::filesystem::copy_file(Fixture("two.pdf"), tmp.Path("src/two.pdf"));
    // A name of 300 characters is over the 255-byte limit that common Linux file systems set for
    // one path component.
    const std::string longFolder = tmp.Path(std::string(300, 'f'));
    const std::vector<std::vector<std::string>> cases = {
        {"--out", longFolder},
        {"--out", tmp.Path("out"), "--base", "../escaped"},
    };
    // Taken by value because the loop body adds the shared arguments to it.
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(args.back());
        args.insert(args.end(), {"--dpi", "72", tmp.Path("src/two.pdf")});
        const ProgramResult r = Pdfconv(args);
        // No page line at all, unlike the -7 per page for an unwritable folder: the run ends
        // before the first page.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(tmp.Listing("src"), "two.pdf");
        // For the second case "../escaped" seen from out would land directly in tmp, so this
        // listing catches an escaped page as well as a folder left behind.
        EXPECT_EQ(tmp.Listing(), "src");
    }
}

// A well-formed document whose page tree is empty.
std::string WriteEmptyDocument(const TempFolder& tmp)
{
    // Objects are numbered by position from 1, and the references "2 0 R" here and "/Root 1 0 R"
    // in the trailer rely on this order.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is added, so it is the byte where "1 0 obj" begins. The header
        // is 9 bytes long, so the first offset is 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list: two objects give "0 3".
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t off : offsets) {
        char line[32];
        // A table entry must be exactly 20 bytes, hence the zero padding and the space before the
        // newline; offset 9 becomes "0000000009 00000 n ".
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    const std::string path = tmp.Path("empty.pdf");
    // Binary mode keeps each newline a single byte, which the offsets count on. The temporary
    // stream closes here, so the file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << pdf;
    return path;
}

TEST(Pdfconv, DocumentWithoutPagesIsNotASuccess)
{
    TempFolder tmp;
    const std::string pdf = WriteEmptyDocument(tmp);
    // The document opens and its count of 0 is a valid answer; only the conversion below, which
    // has no page to write, ends with status 1.
    EXPECT_EQ(Pdfconv({"--page-count", pdf}).out, "0\n");
    const ProgramResult r = Pdfconv({"--out", tmp.Path("out"), pdf});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
}

TEST(Pdfconv, EveryCorpusFileOpensOrFailsCleanly)
{
    const fs::path corpus = TESS_CORPUS_DIR;
    // The corpus is optional: without its folder the test is skipped, not failed.
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "corpus absent: " << corpus;
    struct Expect {
        std::string count;  // the page count line, or the open line
        std::vector<std::string> passwords;
    };
    // Page counts and passwords from the corpus README.
    const std::map<std::string, Expect> known = {
        {"text-geotopo-117p.pdf", {"117\n", {}}},
        {"text-multicolumn-3p.pdf", {"3\n", {}}},
        {"text-arabic-rotated-4p.pdf", {"4\n", {}}},
        {"scan-mixed-6p.pdf", {"6\n", {}}},
        {"broken-invalid.pdf", {"open: -3\n", {}}},
        {"enc-rc4-128-user-openpassword-owner-permissionpassword.pdf",
         {"1\n", {"--password", "openpassword"}}},
        {"enc-qpdf-rc4-128-owneronly-owner-pw-ccitt.pdf", {"1\n", {}}},
    };
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".pdf")
            continue;
        ++seen;
        const auto it = known.find(name);
        // A file missing from the table is expected to have one page and need no password, so a
        // longer or locked file added to the corpus needs an entry above.
        const Expect expect = it != known.end() ? it->second : Expect{"1\n", {}};
        std::vector<std::string> args = expect.passwords;
        args.push_back("--page-count");
        args.push_back(entry.path().string());
        const ProgramResult count = Pdfconv(args);
        EXPECT_EQ(count.out, expect.count) << name;
        // The status follows from the expected text: "open: -3" asks for 2, a page count for 0.
        EXPECT_EQ(count.status, expect.count.rfind("open:", 0) == 0 ? 2 : 0) << name;
        // A document that did not open has no first page to convert.
        if (count.status != 0)
            continue;
        // The first page, small, in colour.
        TempFolder tmp;
        // Starts again from the passwords alone, which drops --page-count so that this run
        // converts.
        args = expect.passwords;
        args.insert(args.end(), {"--out", tmp.Path(), "--dpi", "72", "--zoom", "50", "--pages",
                                 "1", entry.path().string()});
        const ProgramResult page = Pdfconv(args);
        EXPECT_EQ(page.out, "page 1: 1\n") << name;
        EXPECT_EQ(page.status, 0) << name;
        EXPECT_NE(tmp.Listing(), "") << name;
    }
    // Guards against a nearly empty folder, where the loop would pass after checking little or
    // nothing.
    EXPECT_GE(seen, 16);
    // The encrypted file needs its password: without it the open is refused.
    const ProgramResult refused = Pdfconv(
        {"--page-count", (corpus / "enc-rc4-128-user-openpassword-owner-permissionpassword.pdf").string()});
    EXPECT_EQ(refused.out, "open: -4\n");
}

TEST(Pdfconv, PageTooLargeForMemoryFailsWithItsCode)
{
    const fs::path huge = fs::path(TESS_CORPUS_DIR) / "large-hugemono-116in-35000px-ccitt.pdf";
    if (!fs::exists(huge))
        GTEST_SKIP() << "corpus absent: " << huge;
    TempFolder tmp;
    // One bit per pixel is the smallest depth, yet the page is still expected to be refused at 300
    // dpi.
    const ProgramResult r = Pdfconv({"--out", tmp.Path(), "--dpi", "300", "--depth", "1", huge.string()});
    EXPECT_EQ(r.out, "page 1: -5\n");
    // Status 1 shows that the driver ended by itself; RunProgram gives 128 plus the signal number
    // for a killed program.
    EXPECT_EQ(r.status, 1);
    // The failed page must leave no partial file behind.
    EXPECT_EQ(tmp.Listing(), "");
}
