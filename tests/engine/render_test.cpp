// The PDF document wrapper: opening with passwords, render options, crop boxes, page sizes,
// the shared settings object, and a check against poppler's own command-line renderer.
#include "engine/pdf_document.h"
#include "tests/engine/render_support.h"
#include "tests/support/run_program.h"
#include "engine/pdf/saslprep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

using namespace render_test;
namespace fs = std::filesystem;

namespace {

using session_test::Corpus;
using session_test::CorpusPresent;

// Copies the page image out of the document, so the bytes stay usable after the document renders
// another page or goes away. A refused render and a missing image both give an empty vector, so a
// caller that compares two results must first make sure that one of them is not empty.
std::vector<unsigned char> RenderBytes(CPdfDocument& doc, int page)
{
    int size = 0;
    if (doc.RenderPage(page) != 1)
        return {};
    const unsigned char* data = doc.GetBmpImage(size);
    return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>{};
}

// Each row gives the owner and user password in their own argument and the result of Open: 1 for
// opened, -1 for a file that cannot be read as a PDF or is not there, -2 for a password that does
// not fit. Null and empty passwords come to the same result for a file that needs one.
TEST(PdfOpen, ResultsForFilesAndPasswords)
{
    const char* kUtf8 = "Gr\u00fc\u00dfe Welt";
    struct Case {
        const char* file;
        const char* owner;
        const char* user;
        int want;
    };
    const Case cases[] = {
        {"text.pdf", nullptr, nullptr, 1},
        {"text.pdf", "any", "thing", 1},
        {"damaged.pdf", nullptr, nullptr, -1},
        {"notpdf.pdf", nullptr, nullptr, -1},
        {"no-such-file.pdf", nullptr, nullptr, -1},
        {"enc-owner-rc4.pdf", nullptr, nullptr, 1},
        {"enc-owner-rc4.pdf", "owner", nullptr, 1},
        {"enc-owner-rc4.pdf", "wrong", nullptr, 1}, // the empty user password still opens it
        {"enc-user-rc4.pdf", nullptr, nullptr, -2},
        {"enc-user-rc4.pdf", nullptr, "wrong", -2},
        {"enc-user-rc4.pdf", "wrong", nullptr, -2},
        {"enc-user-rc4.pdf", nullptr, "user", 1},
        {"enc-user-rc4.pdf", "owner", nullptr, 1},
        {"enc-user-rc4.pdf", "", "", -2},
        {"enc-user-aes128.pdf", nullptr, "wrong", -2},
        {"enc-user-aes128.pdf", nullptr, "user", 1},
        {"enc-user-aes128.pdf", "owner", nullptr, 1},
        {"enc-user-aes256.pdf", nullptr, "wrong", -2},
        {"enc-user-aes256.pdf", nullptr, "user", 1},
        {"enc-user-aes256.pdf", "owner", nullptr, 1},
        {"enc-utf8-aes256.pdf", nullptr, kUtf8, 1},
        // typed with a no-break space, or with a soft hyphen: SASLprep maps both away
        {"enc-utf8-aes256.pdf", nullptr, "Gr\u00fc\u00dfe\u00a0Welt", 1},
        {"enc-utf8-aes256.pdf", nullptr, "Gr\u00fc\u00ad\u00dfe Welt", 1},
        {"enc-utf8-aes256.pdf", "\u00adowner", nullptr, 1},
        {"enc-utf8-aes256.pdf", nullptr, "Grusse Welt", -2},
        {"enc-utf8-aes256.pdf", nullptr, nullptr, -2},
    };
    for (const Case& c : cases) {
        // A new wrapper for each row, so that a failed open is seen with no earlier document
        // behind it; keeping an earlier one is tested separately below.
        CPdfDocument doc;
        const int got = doc.Open(Fixture(c.file).c_str(), c.owner, c.user);
        EXPECT_EQ(got, c.want) << c.file << " owner " << (c.owner ? c.owner : "(null)")
                               << " user " << (c.user ? c.user : "(null)");
        // Compared with the result actually returned, not the wanted one, so a wrong result still
        // shows whether the wrapper's state agrees with it. The page count can be a plain 1
        // because the files that open here have one page.
        EXPECT_EQ(doc.IsOpen(), got == 1 ? 1 : 0) << c.file;
        EXPECT_EQ(doc.GetPageCount(), got == 1 ? 1 : 0) << c.file;
    }
}

// An open that fails, whether for a damaged file or a wrong password, must not disturb the
// document opened before it; only a successful open replaces it.
TEST(PdfOpen, FailedOpenLeavesTheOpenDocument)
{
    CPdfDocument doc;
    ASSERT_EQ(doc.Open(Fixture("five.pdf").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(doc.Open(Fixture("damaged.pdf").c_str(), nullptr, nullptr), -1);
    EXPECT_EQ(doc.Open(Fixture("enc-user-rc4.pdf").c_str(), nullptr, "wrong"), -2);
    EXPECT_EQ(doc.GetPageCount(), 5);
    // Page 5 exists only in the first document, so rendering it shows that its content is still
    // there and not just its page count.
    EXPECT_EQ(doc.RenderPage(5), 1);
    ASSERT_EQ(doc.Open(Fixture("text3.pdf").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(doc.GetPageCount(), 3);
}

// Encryption must make no difference to the picture: the same page is compared byte for byte,
// header included, with the unencrypted file under each of the three encryption methods.
TEST(PdfOpen, DecryptedPageMatchesThePlainOne)
{
    CPdfDocument plain;
    ASSERT_EQ(plain.Open(Fixture("text.pdf").c_str(), nullptr, nullptr), 1);
    const std::vector<unsigned char> want = RenderBytes(plain, 1);
    // Without this check a render that failed everywhere would compare empty with empty and pass.
    ASSERT_FALSE(want.empty());
    for (const char* name : {"enc-user-rc4.pdf", "enc-user-aes128.pdf", "enc-user-aes256.pdf"}) {
        CPdfDocument doc;
        ASSERT_EQ(doc.Open(Fixture(name).c_str(), nullptr, "user"), 1) << name;
        EXPECT_EQ(RenderBytes(doc, 1), want) << name;
    }
}

TEST(PdfOpen, CorpusFiles)
{
    if (!CorpusPresent())
        GTEST_SKIP() << "corpus folder absent: " << TESS_CORPUS_DIR;
    const std::string userPw = Corpus("enc-rc4-128-user-openpassword-owner-permissionpassword.pdf");
    const std::string ownerOnly = Corpus("enc-qpdf-rc4-128-owneronly-owner-pw-ccitt.pdf");
    struct Case {
        std::string file;
        const char* owner;
        const char* user;
        int want;
    };
    // The two passwords are not interchangeable: the owner password given as the user password is
    // refused with -2, and so is the user password given as the owner's. The last two rows need no
    // user password, with or without the owner's.
    const Case cases[] = {
        {Corpus("broken-invalid.pdf"), nullptr, nullptr, -1},
        {userPw, nullptr, nullptr, -2},
        {userPw, nullptr, "permissionpassword", -2},
        {userPw, nullptr, "openpassword", 1},
        {userPw, "permissionpassword", nullptr, 1},
        {userPw, "openpassword", nullptr, -2},
        {ownerOnly, nullptr, nullptr, 1},
        {ownerOnly, "owner-pw", nullptr, 1},
    };
    for (const Case& c : cases) {
        CPdfDocument doc;
        EXPECT_EQ(doc.Open(c.file.c_str(), c.owner, c.user), c.want)
            << c.file << " owner " << (c.owner ? c.owner : "(null)") << " user "
            << (c.user ? c.user : "(null)");
    }
    // Getting past the password is not enough; the page's content must be decrypted as well, which
    // only rendering shows.
    CPdfDocument doc;
    ASSERT_EQ(doc.Open(userPw.c_str(), nullptr, "openpassword"), 1);
    EXPECT_EQ(doc.RenderPage(1), 1);
}

// The library reports its parsing problems nowhere: nothing reaches the standard error.
TEST(PdfOpen, LibraryPrintsNothing)
{
    // The standard error is redirected at descriptor level, so output is caught whether it comes
    // through stdio, C++ streams or a direct write.
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stderr);
    const int saved = dup(2);
    // Checked before the redirection: an ASSERT returns from the test at once, and a return after
    // the dup2 below would leave the rest of the run without its standard error.
    ASSERT_GE(saved, 0);
    dup2(fileno(capture), 2);
    {
        // The inner block makes the wrapper's destructor run while the capture is still in place,
        // so output on closing counts too.
        CPdfDocument doc;
        doc.Open(Fixture("damaged.pdf").c_str(), nullptr, nullptr);
        doc.Open(Fixture("notpdf.pdf").c_str(), nullptr, nullptr);
        doc.Open(Fixture("enc-user-aes256.pdf").c_str(), nullptr, "wrong");
        doc.Open(Fixture("inline.pdf").c_str(), nullptr, nullptr);
        doc.RenderPage(2);
    }
    // Anything still buffered has to go into the capture before descriptor 2 is pointed back at
    // the saved one.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The position at the end of the capture is the number of bytes written, so 0 means silence.
    std::fseek(capture, 0, SEEK_END);
    EXPECT_EQ(std::ftell(capture), 0L);
    std::fclose(capture);
}

// SaslPrep returns an optional: text that can be prepared comes back as a value, and prohibited
// characters or bytes that are not valid UTF-8 give no value at all.
TEST(SaslPrep, MapsSpacesAndDropsSoftHyphens)
{
    EXPECT_EQ(SaslPrep("plain"), "plain");
    EXPECT_EQ(SaslPrep("a\u00a0b"), "a b");
    EXPECT_EQ(SaslPrep("a\u00adb"), "ab");
    EXPECT_EQ(SaslPrep("\u2168"), "IX"); // compatibility forms are normalised
    EXPECT_FALSE(SaslPrep("bad\x07").has_value()); // control characters are prohibited
    EXPECT_FALSE(SaslPrep("\xff\xfe").has_value());
}

TEST(PdfRenderOptions, ResolutionZoomAndRefusals)
{
    CPdfDocument doc;
    EXPECT_EQ(doc.SetRenderOption(CPdfDocument::kRenderZoom, 100, 0), 0) << "nothing open";
    EXPECT_EQ(doc.RenderPage(1), 0);
    // An arbitrary start value that no image size could have; finding it unchanged afterwards
    // shows that a call without an image leaves the argument alone.
    int size = -7;
    EXPECT_EQ(doc.GetBmpImage(size), nullptr);
    EXPECT_EQ(size, -7);
    ASSERT_EQ(doc.Open(Fixture("text.pdf").c_str(), nullptr, nullptr), 1);

    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderZoom, 100, 0), 1);
    // Different resolutions across and down, so that mixed-up axes would show in the sizes and
    // scales below.
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 300, 150), 1);
    ASSERT_EQ(doc.RenderPage(1), 1);
    EXPECT_EQ(doc.BitmapWidth(), 2550); // 612 pt at 300 dpi
    EXPECT_EQ(doc.BitmapHeight(), 1650); // 792 pt at 150 dpi
    EXPECT_DOUBLE_EQ(doc.ScaleX(), 300.0 / 72);
    EXPECT_DOUBLE_EQ(doc.ScaleY(), 150.0 / 72);

    // Refused values leave the previous ones in force.
    EXPECT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 0, 300), 0);
    // The pair is taken or refused as a whole. Had the call above stored its valid half, DpiY
    // would now be 300 instead of the 150 checked below.
    EXPECT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 300, -1), 0);
    EXPECT_EQ(doc.SetRenderOption(CPdfDocument::kRenderZoom, 0, 0), 0);
    EXPECT_EQ(doc.SetRenderOption(CPdfDocument::kRenderZoom, -50, 0), 0);
    EXPECT_EQ(doc.SetRenderOption(3, 1, 1), 0);
    EXPECT_EQ(doc.DpiX(), 300);
    EXPECT_EQ(doc.DpiY(), 150);
    EXPECT_EQ(doc.Zoom(), 100);
    // Rendering again shows that the values in force, and not only the getters, are the old ones.
    ASSERT_EQ(doc.RenderPage(1), 1);
    EXPECT_EQ(doc.BitmapWidth(), 2550);
    EXPECT_EQ(doc.BitmapHeight(), 1650);

    // Zoom 150 at 120 dpi renders at 180 dpi.
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 120, 120), 1);
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderZoom, 150, 0), 1);
    ASSERT_EQ(doc.RenderPage(1), 1);
    // The zoom multiplies the resolution: 120 * 150 / 100 = 180 dpi, so 612 pt become 612 * 180 /
    // 72 = 1530 pixels and 792 pt become 1980.
    EXPECT_EQ(doc.BitmapWidth(), 1530);
    EXPECT_EQ(doc.BitmapHeight(), 1980);

    // A released page image is gone until the next render.
    EXPECT_NE(doc.GetBmpImage(size), nullptr);
    doc.ReleaseBmpImage();
    EXPECT_EQ(doc.GetBmpImage(size), nullptr);
    ASSERT_EQ(doc.RenderPage(1), 1);
    EXPECT_NE(doc.GetBmpImage(size), nullptr);

    EXPECT_EQ(doc.Close(), 1);
    // Closing a document that is already closed also reports success.
    EXPECT_EQ(doc.Close(), 1);
    EXPECT_EQ(doc.GetBmpImage(size), nullptr);
    // After Close even a valid option is refused, just as before the first Open.
    EXPECT_EQ(doc.SetRenderOption(CPdfDocument::kRenderText, 0, 0), 0);
}

TEST(PdfRenderPage, PageNumbersAndCropBoxes)
{
    CPdfDocument doc;
    ASSERT_EQ(doc.Open(Fixture("five.pdf").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(doc.GetPageCount(), 5);
    ASSERT_EQ(doc.RenderPage(5), 1);
    int size = 0;
    const unsigned char* last = doc.GetBmpImage(size);
    ASSERT_NE(last, nullptr);
    // A copy, because the loop below compares it with the image the document holds after each
    // refused call.
    const std::vector<unsigned char> page5(last, last + size);
    // 0 and 6 lie just outside the valid pages 1 to 5.
    for (int bad : {0, -1, 6}) {
        EXPECT_EQ(doc.RenderPage(bad), 0) << "page " << bad;
        const unsigned char* kept = doc.GetBmpImage(size);
        ASSERT_NE(kept, nullptr) << "a refused page keeps the previous image";
        EXPECT_EQ(std::vector<unsigned char>(kept, kept + size), page5);
    }

    for (const char* name : {"zerocrop.pdf", "zerocroph.pdf"}) {
        CPdfDocument zero;
        ASSERT_EQ(zero.Open(Fixture(name).c_str(), nullptr, nullptr), 1) << name;
        // These files open, but their page is refused. Nothing was rendered before, so there is no
        // previous image to keep and the pointer is null.
        EXPECT_EQ(zero.RenderPage(1), 0) << name;
        EXPECT_EQ(zero.GetBmpImage(size), nullptr) << name;
    }

    struct Shape {
        const char* file;
        int width, height;
        int x, y; // a pixel that shows the page is framed and turned right
        Rgb colour;
    };
    const Shape shapes[] = {
        // The crop box starts at (100, 100): the blue square at x 440..540, y 620..720 is inside.
        {"swapped.pdf", 400, 600, 390, 30, {0, 0, 255}},
        // The unturned page's top-left corner turns to the top-right.
        {"rotate90.pdf", 792, 612, 741, 50, {255, 0, 0}},
    };
    for (const Shape& c : shapes) {
        CPdfDocument doc;
        ASSERT_EQ(doc.Open(Fixture(c.file).c_str(), nullptr, nullptr), 1) << c.file;
        ASSERT_EQ(doc.RenderPage(1), 1) << c.file;
        EXPECT_EQ(doc.BitmapWidth(), c.width) << c.file;
        EXPECT_EQ(doc.BitmapHeight(), c.height) << c.file;
        // In swapped.pdf the crop box spans x 100..500 and y 100..700, so pixel (390, 30) is the
        // point (490, 670), in the middle of the blue square. In rotate90.pdf the unturned point
        // 50 pixels from the left and 50 from the top lands at x = 792 - 1 - 50 = 741, y = 50.
        EXPECT_EQ(PageImageOf(doc).At(c.x, c.y), c.colour) << c.file;
    }
}

TEST(PdfRenderPage, OversizePageIsRefusedWithoutACrash)
{
    CPdfDocument doc;
    ASSERT_EQ(doc.Open(Fixture("text.pdf").c_str(), nullptr, nullptr), 1);
    // 85000 x 110000 pixels: far beyond 31 bits, and not cut by the 14400-point clamp.
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 10000, 10000), 1);
    EXPECT_EQ(doc.RenderPage(1), 0);
    int size = 0;
    EXPECT_EQ(doc.GetBmpImage(size), nullptr);
    // Just above 31 bits: 26800 x 26800 pixels of 3 bytes.
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 3153, 2437), 1);
    // 612 pt at 3153 dpi and 792 pt at 2437 dpi both come to about 26800 pixels. 26800 * 26800 * 3
    // = 2154720000 bytes, only just above the 31-bit limit of 2147483647, so this tests the limit
    // closely where the first size was far past it.
    EXPECT_EQ(doc.RenderPage(1), 0);
    // The document is still usable.
    ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, 72, 72), 1);
    EXPECT_EQ(doc.RenderPage(1), 1);
    EXPECT_EQ(doc.BitmapWidth(), 612);

    // The skip stands after the fixture checks, so those run even where the corpus is absent.
    if (!CorpusPresent())
        GTEST_SKIP() << "corpus folder absent: " << TESS_CORPUS_DIR;
    CPdfDocument huge;
    ASSERT_EQ(huge.Open(Corpus("large-hugemono-116in-35000px-ccitt.pdf").c_str(), nullptr, nullptr),
              1);
    ASSERT_EQ(huge.SetRenderOption(CPdfDocument::kRenderDpi, 300, 300), 1);
    // 35000 * 35000 * 3 is 3675000000 bytes.
    EXPECT_EQ(huge.RenderPage(1), 0) << "35000 x 35000 pixels do not fit in 31 bits";
}

#ifndef __SANITIZE_ADDRESS__
// Renders a page of 17000 x 22000 pixels (within 31 bits and this machine's memory) with too
// little address space left for its bitmap; 0 when the page is refused.
int RenderUnderAddressLimit()
{
    // Meant for a child process that ends afterwards, as the limit set here stays in force. The
    // result becomes the exit status: 0 refused, 1 not refused, 2 the file did not open, 3 the
    // limit could not be set.
    CPdfDocument doc;
    // Opened before the limit is lowered, so that only the rendering has to manage with the little
    // space left.
    if (doc.Open(Fixture("text.pdf").c_str(), nullptr, nullptr) != 1)
        return 2;
    doc.SetRenderOption(CPdfDocument::kRenderDpi, 2000, 2000);
    long pages = 0;
    // The first number in statm is the size of the process's address space in pages. If it cannot
    // be read, pages stays or becomes 0 and the function gives up with 3 below.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    // The limit is what the process uses now plus 256 MiB, while the bitmap needs 17000 * 22000 *
    // 3 = 1122000000 bytes. A limit relative to present use holds however large the program itself
    // is.
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256 << 20);
    if (pages == 0 || setrlimit(RLIMIT_AS, &lim) != 0)
        return 3;
    int size = 0;
    // All three signs are required, since a 1 x 1 bitmap passed on as the page would show in the
    // width or the image.
    const bool refused = doc.RenderPage(1) == 0 && doc.GetBmpImage(size) == nullptr &&
                         doc.BitmapWidth() == 0;
    return refused ? 0 : 1;
}
#endif

// poppler quietly renders into a 1 x 1 bitmap when the page's cannot be allocated; such a page
// must be refused, not handed on as a 1 x 1 image.
TEST(PdfRenderPageDeathTest, BitmapThatCannotBeAllocatedIsRefused)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "address-space limits cannot be used under AddressSanitizer";
#else
    // In this style the child runs the test program afresh instead of going on from a fork of a
    // process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child only, so the address limit never reaches the other tests.
    // _exit passes the result on without running exit handlers or static destructors under that
    // limit.
    EXPECT_EXIT(_exit(RenderUnderAddressLimit()), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(PdfSettings, WrappersShareOneSettingsObject)
{
    // Holds only while no other wrapper is alive in the process; a test that kept one would make
    // this one fail.
    ASSERT_EQ(CPdfDocument::SharedSettings(), nullptr);
    auto first = std::make_unique<CPdfDocument>();
    GlobalParams* shared = CPdfDocument::SharedSettings();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(CPdfDocument::SharedSettingsUsers(), 1);
    auto second = std::make_unique<CPdfDocument>();
    EXPECT_EQ(CPdfDocument::SharedSettings(), shared);
    EXPECT_EQ(CPdfDocument::SharedSettingsUsers(), 2);
    // Opened while the first wrapper still exists and rendered after it is gone, so the settings
    // must outlive the wrapper that caused them to be built.
    ASSERT_EQ(second->Open(Fixture("text.pdf").c_str(), nullptr, nullptr), 1);
    first.reset();
    EXPECT_EQ(CPdfDocument::SharedSettings(), shared) << "deleted before the second wrapper";
    EXPECT_EQ(CPdfDocument::SharedSettingsUsers(), 1);
    EXPECT_EQ(second->RenderPage(1), 1);
    second.reset();
    EXPECT_EQ(CPdfDocument::SharedSettings(), nullptr);
    EXPECT_EQ(CPdfDocument::SharedSettingsUsers(), 0);
    CPdfDocument third;
    // Only checked for not being null: a new object may well get the old address, so comparing the
    // pointers would prove nothing.
    EXPECT_NE(CPdfDocument::SharedSettings(), nullptr) << "a later session builds it anew";
}

// poppler's command-line renderer draws the same pages with the same library: the pixels must
// agree exactly. It rounds a page's size in pixels up where the rasteriser rounds to the nearest,
// so on pages of fractional size its image may have one more column or row; both are anchored
// at the top-left corner, and the shared area is compared.
struct ReferencePage {
    std::string file;
    int page;
    int dpi;
};

// Renders each page with both programs and counts the pixels that differ. A failed ASSERT leaves
// this function but not the test that called it, so the pages after it are not compared.
void ExpectSameAsPdftoppm(const std::vector<ReferencePage>& pages)
{
    // The process number in the name keeps test programs that run at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("tess-render-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string root = (dir / "page").string();
    for (const ReferencePage& c : pages) {
        const std::string label =
            c.file + " page " + std::to_string(c.page) + " at " + std::to_string(c.dpi) + " dpi";
        const std::string page = std::to_string(c.page);
        // -cropbox makes pdftoppm draw the crop box, as the wrapper does, and -singlefile leaves
        // the page number out of the name, so the output is always root.ppm and each page
        // overwrites the last.
        ASSERT_EQ(testsupport::RunProgram({"pdftoppm", "-r", std::to_string(c.dpi), "-cropbox",
                                           "-singlefile", "-f", page, "-l", page, c.file, root})
                      .status,
                  0)
            << "pdftoppm (poppler-utils) must be installed; " << label;
        Ppm want;
        ASSERT_TRUE(want.Load(root + ".ppm")) << label;

        CPdfDocument doc;
        ASSERT_EQ(doc.Open(c.file.c_str(), nullptr, nullptr), 1) << label;
        ASSERT_EQ(doc.SetRenderOption(CPdfDocument::kRenderDpi, c.dpi, c.dpi), 1);
        ASSERT_EQ(doc.RenderPage(c.page), 1) << label;
        // The view points into the document's own image, so doc must stay open and unrendered
        // while got is read.
        const BmpView got = PageImageOf(doc);
        ASSERT_TRUE(want.width - got.width == 0 || want.width - got.width == 1)
            << label << ": " << got.width << " against " << want.width;
        ASSERT_TRUE(want.height - got.height == 0 || want.height - got.height == 1)
            << label << ": " << got.height << " against " << want.height;
        // Counted over the smaller image, got. Each At uses its own image's row length, so an
        // extra column or row in want is passed over without shifting the rest. One count also
        // gives one message instead of one for each pixel.
        int differing = 0;
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x)
                differing += !(got.At(x, y) == want.At(x, y));
        EXPECT_EQ(differing, 0) << label;
    }
    fs::remove_all(dir);
}

TEST(PdfRenderPage, MatchesPdftoppm)
{
    ExpectSameAsPdftoppm({
        {Fixture("vector.pdf"), 1, 72}, {Fixture("image.pdf"), 1, 100},
        {Fixture("two.pdf"), 1, 72}, {Fixture("two.pdf"), 2, 100},
        {Fixture("rotate90.pdf"), 1, 72}, {Fixture("text.pdf"), 1, 100},
        {Fixture("swapped.pdf"), 1, 72}, {Fixture("type3.pdf"), 1, 72},
    });
}

TEST(PdfRenderPage, MatchesPdftoppmOnCorpusPages)
{
    if (!CorpusPresent())
        GTEST_SKIP() << "corpus folder absent: " << TESS_CORPUS_DIR;
    const std::string rotated = Corpus("text-arabic-rotated-4p.pdf");
    ExpectSameAsPdftoppm({
        {rotated, 1, 72}, {rotated, 2, 72}, {rotated, 3, 72}, {rotated, 4, 72},
        {Corpus("vector-curves-nofonts.pdf"), 1, 100},
        {Corpus("image-cmyk-indexed.pdf"), 1, 72},
    });
}

} // namespace
