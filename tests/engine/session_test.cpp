/*
 * Checks PDF conversion sessions, partly through the PdfConv functions that take an integer handle
 * and partly on CConversionSession itself. OpenHandle joins the two: it opens a file through the
 * functions, looks the session up by its handle for direct checks, and closes it at the end of its
 * scope. The tests go from naming and opening through options to pages written to a temporary
 * folder and to stopping. The counts of open sessions and of settings users belong to the whole
 * process, so a session left open by one test would upset others. The callback counters are global
 * too and must be reset before use.
 */
#include "engine/conversion_session.h"
#include "engine/pdf_document.h"
#include "engine/pdfconv.h"
#include "tests/support/run_program.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using session_test::Corpus;
using session_test::CorpusPresent;
using session_test::Fixture;
using session_test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Opens a fixture through the flat interface and closes it at the end of the test.
struct OpenHandle {
    // The handle is kept as returned, so after a failed open it holds the negative error code,
    // which tests can compare directly.
    explicit OpenHandle(const std::string& path, const char* owner = nullptr,
                        const char* user = nullptr)
        : handle(PdfConv_Open(path.c_str(), owner, user))
    {
    }
    ~OpenHandle()
    {
        // Error codes and 0 are not handles. A test that closes the session itself can set handle
        // to 0 to keep this from closing it again.
        if (handle > 0)
            PdfConv_Close(handle);
    }
    // Dereferences the result of the lookup, so it may be called only with the handle of an open
    // session; tests check that handle is above 0 first.
    CConversionSession& Session() const { return *FindSession(handle); }
    // For options with a number: the text argument stays null.
    int Set(int option, intptr_t value) const
    {
        return PdfConv_SetOption(handle, option, nullptr, value, nullptr);
    }
    // For options with a text: the number stays 0, and text may be null.
    int SetText(int option, const char* text) const
    {
        return PdfConv_SetOption(handle, option, text, 0, nullptr);
    }
    // Small pages into folder: output folder and 72 dpi.
    bool WriteSmallInto(const std::string& folder) const
    {
        // Stops at the first option refused, so callers must check the result. With the zoom at
        // its default of 100, a page is then drawn at one pixel a point, which keeps the tests
        // fast.
        return SetText(PCOPT_OUTPUT_FOLDER, folder.c_str()) == PC_OK &&
               Set(PCOPT_DPI_X, 72) == PC_OK && Set(PCOPT_DPI_Y, 72) == PC_OK;
    }
    int handle;
};

}  // namespace

// No document is needed: the path follows from the folder, base name, format and multi-page
// setting alone. An automatic name is the base name and the page number padded to five digits, and
// longer numbers are not cut. A given name keeps its extension if that matches the format in any
// case; otherwise the format's own extension is added, even after another one.
TEST(SessionNames, OutputPathTable)
{
    struct Case {
        int format;
        int multipage;
        int page;
        const char* name;  // null: automatic name
        const char* expected;
    };
    const Case cases[] = {
        {PCFMT_TIF, 0, 12, nullptr, "/docs/a00012.tif"},
        {PCFMT_TIF, 0, 3, nullptr, "/docs/a00003.tif"},
        {PCFMT_TIF, 0, 123456, nullptr, "/docs/a123456.tif"},
        {PCFMT_TIF, 0, 1, "cover.TIF", "/docs/cover.TIF"},
        {PCFMT_TIF, 0, 1, "cover.png", "/docs/cover.png.tif"},
        {PCFMT_TIF, 0, 1, "cover", "/docs/cover.tif"},
        {PCFMT_PNG, 0, 1, "cover.PNG", "/docs/cover.PNG"},
        {PCFMT_VICAR, 0, 7, nullptr, "/docs/a00007.VICAR"},
        {PCFMT_VICAR, 0, 1, "cover.vicar", "/docs/cover.vicar"},
        {PCFMT_VICAR, 0, 1, "cover", "/docs/cover.VICAR"},
        // The extension is looked for in the last path component only.
        {PCFMT_TIF, 0, 1, "sub.tif/cover", "/docs/sub.tif/cover.tif"},
        {PCFMT_TIF, 0, 1, "sub/cover.tif", "/docs/sub/cover.tif"},
        // A leading dot belongs to the name: ".tif" has no extension.
        {PCFMT_TIF, 0, 1, ".tif", "/docs/.tif.tif"},
        // Multi-page TIFF: one name from the base name; a given name is not used.
        {PCFMT_TIF, 1, 1, "cover.tif", "/docs/a.tif"},
        {PCFMT_TIF, 1, 4, nullptr, "/docs/a.tif"},
        // Multi-page applies to TIFF only.
        {PCFMT_PNG, 1, 4, nullptr, "/docs/a00004.png"},
        {PCFMT_PNG, 1, 1, "cover", "/docs/cover.png"},
    };
    for (const Case& c : cases) {
        // A new session for each row, so that no setting carries over from the row before.
        CConversionSession s;
        ASSERT_TRUE(s.SetOutputFolder("/docs/"));
        ASSERT_TRUE(s.SetBaseName("a"));
        s.SetFormat(c.format);
        s.SetMultipage(c.multipage);
        EXPECT_EQ(s.MakeOutputPath(c.page, c.name), c.expected)
            << "format " << c.format << " name " << (c.name ? c.name : "(null)");
    }
}

TEST(SessionNames, PathsLongerThan259AreRefused)
{
    CConversionSession s;
    const std::string folder = "/" + std::string(240, 'f') + "/";  // 242 characters
    ASSERT_TRUE(s.SetOutputFolder(folder.c_str()));
    ASSERT_TRUE(s.SetBaseName("base"));
    // 242 + "base00001.tif" = 255: fits.
    EXPECT_EQ(s.MakeOutputPath(1, nullptr), folder + "base00001.tif");
    // 242 + 13 + 4 = 259 exactly fits; one more does not.
    EXPECT_EQ(s.MakeOutputPath(1, "abcdefghijklm.tif").size(), 259u);
    // 242 + 14 + 4 = 260. The refusal is an empty string, never a shortened path that could name
    // some other file.
    EXPECT_EQ(s.MakeOutputPath(1, "abcdefghijklmn.tif"), "");
    EXPECT_EQ(s.MakeOutputPath(1, "abcdefghijklmn"), "") << "the extension added makes it 260";
}

// Only a whole component of two dots is refused, wherever it stands in the name, even where the
// path as a whole would stay inside the folder. Dots that are part of a longer component are
// ordinary characters.
TEST(SessionNames, NamesWithADotDotComponentAreRefused)
{
    CConversionSession s;
    ASSERT_TRUE(s.SetOutputFolder("/docs/"));
    ASSERT_TRUE(s.SetBaseName("a"));
    for (const char* bad : {"..", "../etc/x", "sub/../../x", "sub/.."})
        EXPECT_EQ(s.MakeOutputPath(1, bad), "") << bad;
    for (const char* good : {"..x", "x..", "sub/..x"})
        EXPECT_EQ(s.MakeOutputPath(1, good), std::string("/docs/") + good + ".tif") << good;
}

// Without settings of its own a session writes next to the PDF: the folder comes from the file's
// path, with a '/' at the end, and the base name is the file name without its extension.
TEST(SessionOpen, SetsFolderAndBaseNameFromTheFile)
{
    OpenHandle h(Fixture("text3.pdf"));
    ASSERT_GT(h.handle, 0);
    EXPECT_EQ(PdfConv_PageCount(h.handle), 3);
    EXPECT_EQ(std::string(h.Session().OutputFolder()), std::string(TESS_FIXTURE_DIR) + "/");
    EXPECT_STREQ(h.Session().BaseName(), "text3");

    // A relative path is made full against the current directory.
    const fs::path cwd = fs::current_path();
    // The current directory belongs to the whole process. It is put back right after the open and
    // before any ASSERT can leave the test; the session must keep the full path it worked out in
    // between.
    fs::current_path(TESS_FIXTURE_DIR);
    OpenHandle rel("two.pdf");
    fs::current_path(cwd);
    ASSERT_GT(rel.handle, 0);
    EXPECT_EQ(std::string(rel.Session().OutputFolder()), std::string(TESS_FIXTURE_DIR) + "/");
    EXPECT_STREQ(rel.Session().BaseName(), "two");
}

// The defaults taken from the file fill in only what has not been set, so a caller may choose
// folder and name before opening. The folder still gets its closing '/'.
TEST(SessionOpen, FolderAndBaseNameSetBeforeTheOpenStay)
{
    CConversionSession s;
    s.SetOutputFolder("/elsewhere/out");
    s.SetBaseName("mine");
    ASSERT_EQ(s.Open(Fixture("text.pdf").c_str(), "", ""), PC_OK);
    EXPECT_STREQ(s.OutputFolder(), "/elsewhere/out/");
    EXPECT_STREQ(s.BaseName(), "mine");
}

TEST(SessionOpen, FailuresLeaveNoSessionBehind)
{
    TempFolder tmp;
    struct Case {
        std::string path;
        const char* owner;
        const char* user;
        int expected;
    };
    // Must stay alive as long as the table below, which keeps pointers into it.
    const std::string longPassword(300, 'p');
    const Case cases[] = {
        {tmp.Path("missing.pdf"), nullptr, nullptr, PCERR_FILE_NOT_FOUND},
        {tmp.Path(), nullptr, nullptr, PCERR_FILE_NOT_FOUND},  // a folder is not a file
        {"/" + std::string(300, 'x') + ".pdf", nullptr, nullptr, PCERR_FILE_NOT_FOUND},
        {Fixture("notpdf.pdf"), nullptr, nullptr, PCERR_OPEN_FAILED},
        {Fixture("damaged.pdf"), nullptr, nullptr, PCERR_OPEN_FAILED},
        {Fixture("enc-user-rc4.pdf"), nullptr, nullptr, PCERR_PASSWORD},
        {Fixture("enc-user-aes128.pdf"), "wrong", "wrong", PCERR_PASSWORD},
        {Fixture("enc-user-aes256.pdf"), longPassword.c_str(), longPassword.c_str(),
         PCERR_PASSWORD},
    };
    // Taken before the loop, so the check is that a failed open adds nothing.
    const int before = OpenSessionCount();
    for (const Case& c : cases) {
        EXPECT_EQ(PdfConv_Open(c.path.c_str(), c.owner, c.user), c.expected) << c.path;
        EXPECT_EQ(OpenSessionCount(), before) << c.path;
        // A failed open must also let go of the shared settings. The plain 0 relies on no session
        // being open anywhere else in the process.
        EXPECT_EQ(CPdfDocument::SharedSettingsUsers(), 0) << c.path;
    }
    // A null path is reported like a missing file.
    EXPECT_EQ(PdfConv_Open(nullptr, nullptr, nullptr), PCERR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenSessionCount(), before);
}

TEST(SessionOpen, PasswordsOpenEncryptedFiles)
{
    struct Case {
        const char* file;
        const char* owner;
        const char* user;
    };
    const Case cases[] = {
        {"enc-owner-rc4.pdf", nullptr, nullptr},
        {"enc-owner-rc4.pdf", "owner", nullptr},
        {"enc-user-rc4.pdf", "owner", nullptr},
        {"enc-user-rc4.pdf", nullptr, "user"},
        {"enc-user-aes128.pdf", nullptr, "user"},
        {"enc-user-aes256.pdf", "owner", nullptr},
        {"enc-user-aes256.pdf", nullptr, "user"},
    };
    for (const Case& c : cases) {
        OpenHandle h(Fixture(c.file), c.owner, c.user);
        EXPECT_GT(h.handle, 0) << c.file << " " << (c.owner ? c.owner : "-") << " "
                               << (c.user ? c.user : "-");
        // After a failed open handle holds an error code, and asking for its page count would only
        // add a second, misleading failure.
        if (h.handle > 0) {
            EXPECT_EQ(PdfConv_PageCount(h.handle), 1) << c.file;
        }
    }
}

TEST(SessionOpen, PasswordIsCutTo127Characters)
{
    // A 127-character user password; the engine opens the file when given a longer text that
    // begins with it, and refuses a text that differs within the first 127 characters.
    TempFolder tmp;
    const std::string password(127, 'k');
    const std::string encrypted = tmp.Path("long.pdf");
    // The first password is the user password, the second the owner password, and 256 is the key
    // length in bits.
    ASSERT_EQ(testsupport::RunProgram({"qpdf", "--encrypt", password, "owner", "256", "--", Fixture("text.pdf"),
                                       encrypted})
                  .status,
              0)
        << "qpdf is needed";
    // 327 characters, of which the first 127 are the real password.
    const std::string longer = password + std::string(200, 'z');
    OpenHandle cut(encrypted, nullptr, longer.c_str());
    EXPECT_GT(cut.handle, 0);
    // Also 127 characters, but the last one is wrong, so the whole length up to the cut must
    // count. The temporary string lives until the end of the declaration, long enough for the
    // constructor to use it.
    OpenHandle differs(encrypted, nullptr, (std::string(126, 'k') + "z").c_str());
    EXPECT_EQ(differs.handle, PCERR_PASSWORD);
}

TEST(SessionHandles, ZeroUnknownAndClosedHandlesAreRefused)
{
    OpenHandle open(Fixture("text.pdf"));
    ASSERT_GT(open.handle, 0);
    int closed = PdfConv_Open(Fixture("text.pdf").c_str(), nullptr, nullptr);
    ASSERT_GT(closed, 0);
    ASSERT_EQ(PdfConv_Close(closed), PC_OK);
    // Besides 0 and a negative number, the table has a handle that was valid once and two that
    // have not been given out.
    const int handles[] = {0, -1, closed, open.handle + 1000, INT_MAX};
    for (const int h : handles) {
        // A zoom of 50 would be visible if one of these calls reached the open session by mistake;
        // the check for 100 near the end relies on it.
        EXPECT_EQ(PdfConv_SetOption(h, PCOPT_ZOOM, nullptr, 50, nullptr), PCERR_BAD_HANDLE) << h;
        EXPECT_EQ(PdfConv_SetColourShift(h, 1, 2, 3), PCERR_BAD_HANDLE) << h;
        EXPECT_EQ(PdfConv_PageCount(h), PCERR_BAD_HANDLE) << h;
        EXPECT_EQ(PdfConv_ConvertPage(h, 1), PCERR_BAD_HANDLE) << h;
        EXPECT_EQ(PdfConv_ConvertPageTo(h, 1, "x"), PCERR_BAD_HANDLE) << h;
        EXPECT_EQ(PdfConv_Close(h), PCERR_BAD_HANDLE) << h;
    }
    // A handle is never handed out twice, so the closed one stays invalid after new opens.
    OpenHandle next(Fixture("text.pdf"));
    // If numbers were used again, a caller holding the old handle would be working on somebody
    // else's session.
    EXPECT_NE(next.handle, closed);
    EXPECT_EQ(PdfConv_PageCount(closed), PCERR_BAD_HANDLE);
    // The open session was not disturbed.
    EXPECT_EQ(open.Session().Zoom(), 100);
    EXPECT_EQ(PdfConv_PageCount(open.handle), 1);
}

TEST(SessionOptions, ClampsAndRules)
{
    OpenHandle h(Fixture("text.pdf"));
    ASSERT_GT(h.handle, 0);
    CConversionSession& s = h.Session();
    EXPECT_EQ(s.Zoom(), 100);
    EXPECT_EQ(s.Format(), PCFMT_TIF);
    EXPECT_EQ(s.DpiX(), 120);
    EXPECT_EQ(s.Compression(), PCCOMP_AUTO);
    EXPECT_EQ(s.Quality(), 75);
    EXPECT_EQ(s.BitDepth(), 24);
    EXPECT_EQ(s.DrawText(), 1);

    // One row sets an option and names the getter that must then return the expected value. The
    // pointer to a member function lets one loop serve options with different getters.
    struct Case {
        int option;
        intptr_t value;
        int (CConversionSession::*member)() const;
        int expected;
    };
    // The rows run in order on one session, and some build on the row before: a width of 0 or -5
    // is ignored, so it must still read 800. Zoom and resolution are clamped to 10..200 and
    // 72..1200, a format outside the range becomes BMP, and most switches turn any value but 0
    // into 1, while the text switch keeps its 5. For 1 << 40 the low 32 bits are 0, so a plain cut
    // to int would end at 10, not 200.
    const Case cases[] = {
        {PCOPT_ZOOM, 5, &CConversionSession::Zoom, 10},
        {PCOPT_ZOOM, 500, &CConversionSession::Zoom, 200},
        {PCOPT_ZOOM, 10, &CConversionSession::Zoom, 10},
        {PCOPT_ZOOM, 200, &CConversionSession::Zoom, 200},
        {PCOPT_ZOOM, intptr_t(1) << 40, &CConversionSession::Zoom, 200},  // saturates, does not wrap
        {PCOPT_ZOOM, -(intptr_t(1) << 40), &CConversionSession::Zoom, 10},
        {PCOPT_DPI_X, 50, &CConversionSession::DpiX, 72},
        {PCOPT_DPI_X, 2400, &CConversionSession::DpiX, 1200},
        {PCOPT_DPI_X, 300, &CConversionSession::DpiX, 300},
        {PCOPT_DPI_Y, 50, &CConversionSession::DpiY, 72},
        {PCOPT_DPI_Y, 2400, &CConversionSession::DpiY, 1200},
        {PCOPT_DPI_Y, 150, &CConversionSession::DpiY, 150},
        {PCOPT_FORMAT, 0, &CConversionSession::Format, PCFMT_BMP},
        {PCOPT_FORMAT, PCFMT_LAST, &CConversionSession::Format, PCFMT_LAST},
        {PCOPT_FORMAT, 53, &CConversionSession::Format, PCFMT_BMP},
        {PCOPT_FORMAT, -1, &CConversionSession::Format, PCFMT_BMP},
        {PCOPT_FORMAT, PCFMT_PNG, &CConversionSession::Format, PCFMT_PNG},
        {PCOPT_BIT_DEPTH, 7, &CConversionSession::BitDepth, 7},
        {PCOPT_QUALITY, 250, &CConversionSession::Quality, 250},
        {PCOPT_COMPRESSION, 12345, &CConversionSession::Compression, 12345},
        {PCOPT_ROTATION, -90, &CConversionSession::Rotation, -90},
        {PCOPT_WIDTH, 800, &CConversionSession::OutputWidth, 800},
        {PCOPT_WIDTH, 0, &CConversionSession::OutputWidth, 800},
        {PCOPT_WIDTH, -5, &CConversionSession::OutputWidth, 800},
        {PCOPT_HEIGHT, 600, &CConversionSession::OutputHeight, 600},
        {PCOPT_HEIGHT, 0, &CConversionSession::OutputHeight, 600},
        {PCOPT_MULTIPAGE, 7, &CConversionSession::Multipage, 1},
        {PCOPT_MULTIPAGE, 0, &CConversionSession::Multipage, 0},
        {PCOPT_GRAYSCALE, -3, &CConversionSession::Grayscale, 1},
        {PCOPT_SEPARATION_PLATE, 2, &CConversionSession::SeparationPlate, 1},
        {PCOPT_DRAW_TEXT, 0, &CConversionSession::DrawText, 0},
        {PCOPT_DRAW_TEXT, 5, &CConversionSession::DrawText, 5},
    };
    for (const Case& c : cases) {
        // Clamped and ignored values also return PC_OK, so a caller learns the value in force only
        // by reading it back.
        EXPECT_EQ(h.Set(c.option, c.value), PC_OK) << "option " << c.option;
        EXPECT_EQ((s.*c.member)(), c.expected) << "option " << c.option << " value " << c.value;
    }

    // Accepted without effect, and unknown codes refused, changing nothing.
    const std::string folder = s.OutputFolder();
    const int zoom = s.Zoom();
    // Text, number and pointer are all filled in, so an effect through any of them could show.
    for (const int option : {PCOPT_BACKGROUND_COLOUR, PCOPT_RESERVED_40, PCOPT_RESERVED_93})
        EXPECT_EQ(PdfConv_SetOption(h.handle, option, "x", 1, &s), PC_OK) << option;
    for (const int option : {0, 17, 19, 21, 90, 94, -1})
        EXPECT_EQ(h.Set(option, 1), PCERR_BAD_OPTION) << option;
    EXPECT_EQ(s.OutputFolder(), folder);
    EXPECT_EQ(s.Zoom(), zoom);

    // Both ends of the range 0..255 are stored as given.
    EXPECT_EQ(PdfConv_SetColourShift(h.handle, 0, 255, 255), PC_OK);
    EXPECT_EQ(s.ShiftRed(), 0);
    EXPECT_EQ(s.ShiftGreen(), 255);
    EXPECT_EQ(s.ShiftBlue(), 255);
}

TEST(SessionOptions, OutputFolderAndBaseNameTexts)
{
    OpenHandle h(Fixture("text.pdf"));
    ASSERT_GT(h.handle, 0);
    CConversionSession& s = h.Session();
    const std::string original = s.OutputFolder();

    // A missing or empty text is accepted and changes nothing, so a caller cannot clear the folder
    // this way.
    EXPECT_EQ(h.SetText(PCOPT_OUTPUT_FOLDER, nullptr), PC_OK);
    EXPECT_EQ(h.SetText(PCOPT_OUTPUT_FOLDER, ""), PC_OK);
    EXPECT_EQ(s.OutputFolder(), original);

    EXPECT_EQ(h.SetText(PCOPT_OUTPUT_FOLDER, "/out//x/./y"), PC_OK);
    // Doubled slashes and "." components are taken out of the folder, and the closing '/' is
    // added.
    EXPECT_STREQ(s.OutputFolder(), "/out/x/y/");
    EXPECT_EQ(h.SetText(PCOPT_OUTPUT_FOLDER, "rel"), PC_OK);
    EXPECT_EQ(std::string(s.OutputFolder()), fs::current_path().string() + "/rel/");

    // 258 characters plus the appended '/' fit; one more is refused and the folder stays,
    // so pages never land in some other folder.
    const std::string fits = "/" + std::string(257, 'a');
    EXPECT_EQ(h.SetText(PCOPT_OUTPUT_FOLDER, fits.c_str()), PC_OK);
    EXPECT_EQ(std::string(s.OutputFolder()), fits + "/");
    // 259 characters plus the '/' would make 260.
    EXPECT_EQ(h.SetText(PCOPT_OUTPUT_FOLDER, ("/" + std::string(258, 'b')).c_str()), PCERR_BAD_OPTION);
    EXPECT_EQ(std::string(s.OutputFolder()), fits + "/");

    EXPECT_EQ(h.SetText(PCOPT_BASE_NAME, nullptr), PC_OK);
    EXPECT_EQ(h.SetText(PCOPT_BASE_NAME, ""), PC_OK);
    // Still the name taken from text.pdf when it was opened.
    EXPECT_STREQ(s.BaseName(), "text");
    const std::string name255(255, 'n');
    EXPECT_EQ(h.SetText(PCOPT_BASE_NAME, name255.c_str()), PC_OK);
    EXPECT_EQ(std::string(s.BaseName()), name255);
    // Unlike an overlong folder, a base name above 255 characters gives PC_OK, yet the earlier
    // name stays. The return value alone does not tell the two cases apart.
    EXPECT_EQ(h.SetText(PCOPT_BASE_NAME, std::string(256, 'm').c_str()), PC_OK);
    EXPECT_EQ(std::string(s.BaseName()), name255);

    // A ".." component would leave the output folder; dots inside a name are plain.
    for (const char* bad : {"..", "../x", "a/../b", "a/..", "/.."})
        EXPECT_EQ(h.SetText(PCOPT_BASE_NAME, bad), PCERR_BAD_OPTION) << bad;
    EXPECT_EQ(std::string(s.BaseName()), name255);
    // A base name is stored exactly as given; even the "." component, which a folder would lose,
    // stays. Three dots are a plain name.
    for (const char* good : {"..a", "a..", "a/..b", "...", "a/./b"}) {
        EXPECT_EQ(h.SetText(PCOPT_BASE_NAME, good), PC_OK) << good;
        EXPECT_STREQ(s.BaseName(), good);
    }
}

namespace {

// Global because the callbacks are plain functions without an argument to carry a test's own
// state.
int g_queryCalls = 0;
int g_queryAnswer = 0;
int g_notifyCalls = 0;
// Starts at -1 so that a call with 0, the value expected, can be told from no call at all.
int g_notifyValue = -1;

int CountingQuery()
{
    ++g_queryCalls;
    return g_queryAnswer;
}

void RecordingNotify(int value)
{
    ++g_notifyCalls;
    g_notifyValue = value;
}

// Clears the counts and sets what the query will answer from now on. It does not touch the
// callbacks installed in a session.
void ResetCallbacks(int answer)
{
    g_queryCalls = 0;
    g_queryAnswer = answer;
    g_notifyCalls = 0;
    g_notifyValue = -1;
}

}  // namespace

TEST(SessionPages, OutOfRangeIsRefusedWithoutRendering)
{
    TempFolder tmp;
    OpenHandle h(Fixture("text3.pdf"));
    ASSERT_GT(h.handle, 0);
    ASSERT_EQ(h.SetText(PCOPT_OUTPUT_FOLDER, tmp.Path("out").c_str()), PC_OK);
    // The document has three pages, so 0 and 4 are the nearest numbers outside it.
    for (const int page : {0, 4, -1, INT_MAX}) {
        EXPECT_EQ(PdfConv_ConvertPage(h.handle, page), PCERR_BAD_PAGE) << page;
        EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, page, "x.tif"), PCERR_BAD_PAGE) << page;
    }
    // A width of 0 means that no page image has been made, so the refusal came before the
    // rendering. For the same reason the output folder has not been created.
    EXPECT_EQ(h.Session().Document().BitmapWidth(), 0);
    EXPECT_FALSE(fs::exists(tmp.Path("out")));

    // Names that leave the output folder, and output sizes no picture can have, are refused
    // before rendering as well.
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 1, "../escaped"), PCERR_BAD_PAGE);
    // Each side is accepted by itself when the option is set; the size as a whole is judged only
    // when a page is converted. 65536 * 65536 is 2 to the power 32, which would come out as 0 in
    // 32-bit arithmetic and look harmless.
    for (const auto& [width, height] : {std::pair{INT_MAX, 1}, std::pair{1, INT_MAX}, std::pair{65536, 65536}}) {
        ASSERT_EQ(h.Set(PCOPT_WIDTH, width), PC_OK);
        ASSERT_EQ(h.Set(PCOPT_HEIGHT, height), PC_OK);
        EXPECT_EQ(PdfConv_ConvertPage(h.handle, 1), PCERR_BAD_PAGE) << width << " x " << height;
    }
    EXPECT_EQ(h.Session().Document().BitmapWidth(), 0);
    EXPECT_FALSE(fs::exists(tmp.Path("out")));
    // Where "../escaped" would have ended up from the folder "out", with the extension of the
    // default format added.
    EXPECT_FALSE(fs::exists(tmp.Path("escaped.tif")));
}

// A page that cannot be rendered gives PCERR_BAD_PAGE and no file, and the same session can still
// convert once its settings make the page fit.
TEST(SessionPages, ZeroCropAndHugePagesFailAndTheSessionGoesOn)
{
    TempFolder tmp;
    OpenHandle zero(Fixture("zerocrop.pdf"));
    ASSERT_GT(zero.handle, 0);
    ASSERT_EQ(zero.SetText(PCOPT_OUTPUT_FOLDER, tmp.Path().c_str()), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPage(zero.handle, 1), PCERR_BAD_PAGE);
    EXPECT_EQ(tmp.Listing(), "");

    // Placed after the part that needs fixtures only, so that part runs without the corpus.
    if (!CorpusPresent())
        GTEST_SKIP() << "corpus absent: " << TESS_CORPUS_DIR;
    // 35000 x 35000 pixels at 300 dpi do not fit a page image; at 7.2 dpi the page does.
    OpenHandle huge(Corpus("large-hugemono-116in-35000px-ccitt.pdf"));
    ASSERT_GT(huge.handle, 0);
    ASSERT_EQ(huge.SetText(PCOPT_OUTPUT_FOLDER, tmp.Path().c_str()), PC_OK);
    huge.Set(PCOPT_DPI_X, 300);
    huge.Set(PCOPT_DPI_Y, 300);
    EXPECT_EQ(PdfConv_ConvertPage(huge.handle, 1), PCERR_BAD_PAGE);
    EXPECT_EQ(tmp.Listing(), "");
    huge.Set(PCOPT_DPI_X, 72);
    huge.Set(PCOPT_DPI_Y, 72);
    // 72 dpi at zoom 10 is 7.2 dpi. 35000 pixels at 300 dpi are 8400 points, so the page is now
    // only 840 pixels on a side. The resolution alone cannot go below 72, hence the zoom.
    huge.Set(PCOPT_ZOOM, 10);
    huge.Set(PCOPT_BIT_DEPTH, 1);
    EXPECT_EQ(PdfConv_ConvertPage(huge.handle, 1), PC_OK);
    EXPECT_EQ(tmp.Listing(), "large-hugemono-116in-35000px-ccitt00001.tif");
}

// The folder is created with all its missing parents when a page is converted; setting the option
// does not need it to exist.
TEST(SessionPages, MissingNestedOutputFolderIsCreated)
{
    TempFolder tmp;
    OpenHandle h(Fixture("text3.pdf"));
    ASSERT_GT(h.handle, 0);
    const std::string out = tmp.Path("out/x/y/");
    ASSERT_TRUE(h.WriteSmallInto(out));
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 2), PC_OK);
    // The base name "text3" is followed directly by the five digits 00002, which makes
    // "text300002".
    EXPECT_EQ(tmp.Listing("out/x/y"), "text300002.tif");
}

TEST(SessionPages, NamesReachTheDisk)
{
    TempFolder tmp;
    OpenHandle h(Fixture("text3.pdf"));
    ASSERT_GT(h.handle, 0);
    ASSERT_TRUE(h.WriteSmallInto(tmp.Path()));
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 1, "cover.TIF"), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 1, "cover.png"), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 1, "cover"), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 3, nullptr), PC_OK);
    // The listing is sorted by character code, so capitals come first: "cover.TIF", then
    // "cover.png.tif", then "cover.tif". The three names stay apart only on a file system that
    // tells capitals from small letters.
    EXPECT_EQ(tmp.Listing(), "cover.TIF cover.png.tif cover.tif text300003.tif");
}

// In multi-page mode the pages go into one file named after the base name. Names given with a page
// are ignored, whatever their extension, and pages may be left out.
TEST(SessionPages, MultipageTiffIgnoresNamesAndIsOneFile)
{
    TempFolder tmp;
    OpenHandle h(Fixture("five.pdf"));
    ASSERT_GT(h.handle, 0);
    ASSERT_TRUE(h.WriteSmallInto(tmp.Path()));
    ASSERT_EQ(h.SetText(PCOPT_BASE_NAME, "book"), PC_OK);
    h.Set(PCOPT_MULTIPAGE, 1);
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 1, "one.tif"), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 3, "three.png"), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 5), PC_OK);
    // Closed before the file is examined, so that the check sees what the session leaves behind.
    ASSERT_EQ(PdfConv_Close(h.handle), PC_OK);
    h.handle = 0;
    EXPECT_EQ(tmp.Listing(), "book.tif");
    EXPECT_GT(fs::file_size(tmp.Path("book.tif")), 0u);
}

TEST(SessionPages, UnwritableOutputGivesWriteFailed)
{
    TempFolder tmp;
    // The temporary stream is closed at the end of the statement, leaving a regular file where the
    // next option needs a folder. Creating "file/out" then fails for every user, root included,
    // which a test based on permissions could not promise.
    std::ofstream(tmp.Path("file")) << "a regular file";
    OpenHandle h(Fixture("text.pdf"));
    ASSERT_GT(h.handle, 0);
    ASSERT_TRUE(h.WriteSmallInto(tmp.Path("file/out")));
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 1), PCERR_WRITE_FAILED);
    // A name into a sub-folder that does not exist: only the output folder is created.
    ASSERT_EQ(h.SetText(PCOPT_OUTPUT_FOLDER, tmp.Path("out").c_str()), PC_OK);
    // The name itself is allowed, since "nosub" does not lead out of the folder. The failure comes
    // only on writing.
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 1, "nosub/page.tif"), PCERR_WRITE_FAILED);
    EXPECT_EQ(tmp.Listing("out"), "");
    // The session goes on.
    EXPECT_EQ(PdfConv_ConvertPageTo(h.handle, 1, "page.tif"), PC_OK);
    // Exactly one file: the failed attempts left nothing beside it.
    EXPECT_EQ(tmp.Listing("out"), "page.tif");
}

// The poll comes after a page has been written, once for each page, and only when both callbacks
// are set. An answer of 2 makes the call return PCERR_CANCELLED although its page is complete on
// disk, so that code does not mean that the page is missing.
TEST(SessionCancel, PollNeedsBothCallbacks)
{
    TempFolder tmp;
    OpenHandle h(Fixture("text3.pdf"));
    ASSERT_GT(h.handle, 0);
    ASSERT_TRUE(h.WriteSmallInto(tmp.Path()));

    // Query only: never called.
    ResetCallbacks(2);
    // The option takes a number, so the function's address is passed as one.
    ASSERT_EQ(h.Set(PCOPT_CANCEL_QUERY, reinterpret_cast<intptr_t>(&CountingQuery)), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 1), PC_OK);
    EXPECT_EQ(g_queryCalls, 0);

    // Both set, the query answers 2: the page is written, then the call reports the stop.
    ASSERT_EQ(h.Set(PCOPT_CANCEL_NOTIFY, reinterpret_cast<intptr_t>(&RecordingNotify)), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 2), PCERR_CANCELLED);
    EXPECT_TRUE(fs::exists(tmp.Path("text300002.tif")));
    EXPECT_EQ(g_queryCalls, 1);
    EXPECT_EQ(g_notifyCalls, 1);
    // The notify callback is given 0 when the stop is taken up.
    EXPECT_EQ(g_notifyValue, 0);

    // Any other answer goes on; a 0 value does not remove a callback.
    ResetCallbacks(1);
    ASSERT_EQ(h.Set(PCOPT_CANCEL_QUERY, 0), PC_OK);
    ASSERT_EQ(h.Set(PCOPT_CANCEL_NOTIFY, 0), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 3), PC_OK);
    // The count of 1 shows that the query is still installed after being set to 0; the answer 1
    // lets the conversion go on without a notice.
    EXPECT_EQ(g_queryCalls, 1);
    EXPECT_EQ(g_notifyCalls, 0);

    // A page that is refused is not followed by the poll.
    ResetCallbacks(2);
    // Page 9 does not exist, so the call ends before the poll, even though the query would answer
    // 2.
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 9), PCERR_BAD_PAGE);
    EXPECT_EQ(g_queryCalls, 0);
}

// Unlike the cancel poll, which leaves a finished page behind, a raised flag gives PCERR_ABANDONED
// and no file for that page.
TEST(SessionCancel, AnAbortFlagAbandonsThePageUnwritten)
{
    TempFolder tmp;
    OpenHandle h(Fixture("text3.pdf"));
    ASSERT_GT(h.handle, 0);
    ASSERT_TRUE(h.WriteSmallInto(tmp.Path()));
    std::atomic<bool> abort{false};
    // The session is given the address once and looks at the current value on later calls, so the
    // test steers it just by changing the variable.
    ASSERT_EQ(PdfConv_SetAbortFlag(h.handle, &abort), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 1), PC_OK);
    abort = true;
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 2), PCERR_ABANDONED);
    // A refused page is refused as before.
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 9), PCERR_BAD_PAGE);
    // Abandoning a page does not end the session; once the flag is lowered the next page is
    // written as usual.
    abort = false;
    EXPECT_EQ(PdfConv_ConvertPage(h.handle, 3), PC_OK);
    EXPECT_TRUE(fs::exists(tmp.Path("text300001.tif")));
    EXPECT_FALSE(fs::exists(tmp.Path("text300002.tif")));
    EXPECT_TRUE(fs::exists(tmp.Path("text300003.tif")));
    EXPECT_EQ(PdfConv_SetAbortFlag(0, &abort), PCERR_BAD_HANDLE);
}

// Each open session counts as one user of the shared settings, and closing the last one brings
// both counts back to 0.
TEST(SessionLifecycle, SharedSettingsLiveWhileASessionIsOpen)
{
    // Holds only if the tests that ran earlier in this process closed their sessions.
    EXPECT_EQ(CPdfDocument::SharedSettingsUsers(), 0);
    {
        // The inner block ends before the last checks, so both destructors have closed their
        // sessions by then.
        OpenHandle a(Fixture("text.pdf"));
        OpenHandle b(Fixture("two.pdf"));
        ASSERT_GT(a.handle, 0);
        ASSERT_GT(b.handle, 0);
        EXPECT_NE(a.handle, b.handle);
        EXPECT_EQ(CPdfDocument::SharedSettingsUsers(), 2);
        EXPECT_EQ(PdfConv_PageCount(b.handle), 2);
    }
    EXPECT_EQ(CPdfDocument::SharedSettingsUsers(), 0);
    EXPECT_EQ(OpenSessionCount(), 0);
}
