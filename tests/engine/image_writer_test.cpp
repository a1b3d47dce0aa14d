// The page image writer: depth rules, setters, loading, reduction, rotation, spill of large pages.
#include "engine/image_writer.h"
#include "tests/imaging/page_image_builder.h"
#include "tests/engine/session_support.h"
#include "imaging/ximage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using testkit::MakePageImage;
using testkit::PositionColour;
using testkit::Rgb;

namespace {

std::vector<uint8_t> SmallPage() { return MakePageImage(8, 6, PositionColour); }

// The page is taken by non-const reference because the writer works on the caller's own bytes:
// Configure and the resolution setters write into its header. The vector has to stay alive, and
// must not reallocate, until the writer has loaded the page.
void ConfigureWith(CImageWriter& writer, std::vector<uint8_t>& page, int w, int h, int depth = 24, int grey = 0,
                   int format = PCFMT_BMP)
{
    writer.Configure(w, h, depth, grey, format, page.data(), static_cast<int64_t>(page.size()), 0, 0);
}

// The header lies unaligned inside the page image: read it by copy.
imaging::BitmapInfoHeader HeaderOf(const std::vector<uint8_t>& page)
{
    // The 14 bytes skipped are the BMP file header; the info header follows directly.
    imaging::BitmapInfoHeader h;
    std::memcpy(&h, page.data() + 14, sizeof h);
    return h;
}

// Names that start with a dot are left out, which drops "." and ".." but hidden files as well. A
// folder that cannot be opened gives an empty set, the same answer as an empty folder.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Points TMPDIR at a fresh folder for the length of a test.
class ScratchTemp {
public:
    std::string Folder() const { return m_folder.Path(); }

private:
    // Must stay declared before m_tmpdir, whose initialiser reads this folder's path. Destruction
    // runs the other way round, so the TMPDIR guard goes first and the folder after it.
    session_test::TempFolder m_folder;
    session_test::ScopedTmpdir m_tmpdir{m_folder.Path()};
};

}  // namespace

TEST(ImageWriterDepth, FormatDepthAndGreyGiveTargetDepth)
{
    // A target of 0 is what 24-bit colour gives for BMP, and what formats give that ignore the
    // asked depth, such as TGA at 4. PGX turns grey on by itself: {PGX, 24, 0} ends with target 8
    // and greyAfter 1. The last three rows use codes that are no format, and follow the BMP rules:
    // code 53 at depth 24 gives 0, code -3 at depth 1 gives 1.
    struct Case {
        int format, depth, grey;
        int target, greyAfter;
    } cases[] = {
        {PCFMT_BMP, 24, 0, 0, 0}, {PCFMT_BMP, 1, 0, 1, 0}, {PCFMT_BMP, 4, 1, 4, 1}, {PCFMT_BMP, 8, 1, 8, 1},
        {PCFMT_BMP, 16, 0, 0, 0}, {PCFMT_GIF, 24, 0, 8, 0}, {PCFMT_GIF, 1, 0, 1, 0}, {PCFMT_GIF, 4, 0, 4, 0},
        {PCFMT_GIF, 32, 1, 8, 1}, {PCFMT_JPG, 24, 0, 0, 0}, {PCFMT_JPG, 24, 1, 8, 1}, {PCFMT_JPG, 1, 0, 0, 0},
        {PCFMT_JPG, 8, 0, 0, 0}, {PCFMT_JPG, 1, 1, 8, 1}, {PCFMT_PNG, 4, 0, 4, 0}, {PCFMT_PNG, 24, 1, 0, 1},
        {PCFMT_ICO, 8, 0, 8, 0}, {PCFMT_TIF, 1, 0, 1, 0}, {PCFMT_TIF, 24, 0, 0, 0}, {PCFMT_TGA, 4, 0, 0, 0},
        {PCFMT_TGA, 1, 0, 0, 0}, {PCFMT_TGA, 8, 0, 8, 0}, {PCFMT_TGA, 24, 1, 0, 1}, {PCFMT_PCX, 4, 0, 4, 0},
        {PCFMT_WBMP, 24, 0, 1, 0}, {PCFMT_WBMP, 8, 1, 1, 1}, {PCFMT_JP2, 8, 0, 0, 0}, {PCFMT_JP2, 24, 1, 8, 1},
        {PCFMT_JPC, 4, 1, 8, 1}, {PCFMT_PGX, 24, 0, 8, 1}, {PCFMT_PGX, 1, 0, 8, 1}, {PCFMT_PNM, 1, 0, 0, 0},
        {PCFMT_PNM, 24, 1, 8, 1}, {PCFMT_RAS, 8, 0, 0, 0}, {PCFMT_RAS, 24, 1, 8, 1}, {PCFMT_JBG, 24, 0, 1, 0},
        {PCFMT_JBG, 8, 1, 1, 1}, {PCFMT_SKA, 1, 0, 4, 0}, {PCFMT_SKA, 4, 0, 4, 0}, {PCFMT_SKA, 8, 0, 8, 0},
        {PCFMT_SKA, 24, 0, 8, 0}, {PCFMT_EMF, 4, 0, 4, 0}, {PCFMT_EPS2, 24, 0, 0, 0}, {0, 8, 0, 8, 0},
        {53, 24, 0, 0, 0}, {-3, 1, 0, 1, 0},
    };
    std::vector<uint8_t> page = SmallPage();
    for (const Case& c : cases) {
        CImageWriter writer;
        ConfigureWith(writer, page, 8, 6, c.depth, c.grey, c.format);
        // A code outside the known formats is expected to be stored as BMP, not kept as passed in,
        // so later steps can switch on the stored format.
        const int format = IsFormatCode(c.format) ? c.format : PCFMT_BMP;
        EXPECT_EQ(ToInt(writer.Settings().format), format) << "format " << c.format;
        EXPECT_EQ(writer.Settings().targetDepth, c.target) << "format " << c.format << " depth " << c.depth << " grey " << c.grey;
        EXPECT_EQ(writer.Settings().grey, c.greyAfter != 0) << "format " << c.format << " depth " << c.depth << " grey " << c.grey;
    }
    // A shared writer derives the flag again for the next page.
    CImageWriter shared;
    // PGX is asked for with grey 0 yet reports grey. The BMP page that follows also passes 0 and
    // must read false, which fails if the flag from the first page sticks.
    ConfigureWith(shared, page, 8, 6, 24, 0, PCFMT_PGX);
    EXPECT_EQ(shared.Settings().grey, true);
    ConfigureWith(shared, page, 8, 6, 24, 0, PCFMT_BMP);
    EXPECT_EQ(shared.Settings().grey, false);
}

TEST(ImageWriterSetters, QualityResolutionSizeAndRotationRules)
{
    std::vector<uint8_t> page = SmallPage();
    CImageWriter writer;

    // Before Configure there is no header: nothing is stored.
    writer.SetDpiX(300);
    writer.SetDpiY(300);
    EXPECT_EQ(writer.Settings().dpiX, 120);
    EXPECT_EQ(writer.Settings().dpiY, 120);

    ConfigureWith(writer, page, 8, 6);
    // 120 dpi divided by 0.0254 metres per inch is 4724.4, stored as 4724.
    EXPECT_EQ(HeaderOf(page).biXPelsPerMeter, 4724) << "Configure writes the current 120 dpi";
    struct DpiCase {
        int dpi, stored;
        int32_t ppm;
    } dpis[] = {{50, 72, 2835}, {72, 72, 2835}, {300, 300, 11811}, {1200, 1200, 47244}, {-5, 72, 2835}};
    // Values under 72 are raised to 72, negative ones included. The header gets the corrected
    // value in pixels per metre, rounded to nearest: 72 / 0.0254 = 2834.6 becomes 2835. Both the
    // stored setting and the header in the page must change together.
    for (const DpiCase& c : dpis) {
        writer.SetDpiX(c.dpi);
        writer.SetDpiY(c.dpi);
        EXPECT_EQ(writer.Settings().dpiX, c.stored) << c.dpi;
        EXPECT_EQ(HeaderOf(page).biXPelsPerMeter, c.ppm) << c.dpi;
        EXPECT_EQ(HeaderOf(page).biYPelsPerMeter, c.ppm) << c.dpi;
    }

    // Quality is held in 1 to 100: 0 and -7 become 1, and 250 becomes 100.
    const int qualities[][2] = {{0, 1}, {-7, 1}, {1, 1}, {75, 75}, {100, 100}, {250, 100}};
    for (const auto& q : qualities) {
        writer.SetQuality(q[0]);
        EXPECT_EQ(writer.Settings().quality, q[1]) << q[0];
    }

    writer.SetOutputSize(0, 500);
    EXPECT_EQ(writer.Settings().outputWidth, 0);
    EXPECT_EQ(writer.Settings().outputHeight, 500);
    // The two sides are taken one by one: 800 replaces the width while -1 leaves the earlier
    // height of 500 in place.
    writer.SetOutputSize(800, -1);
    EXPECT_EQ(writer.Settings().outputWidth, 800);
    EXPECT_EQ(writer.Settings().outputHeight, 500);

    // The stored angle is the remainder by 360, with 360 added when the input is negative. So -450
    // leaves -90 and gives 270, while -360 leaves 0 and gives 360, unlike +360, which gives 0. The
    // last row is the smallest int: its remainder is -128, hence 232. It is spelled as a
    // subtraction because 2147483648 does not fit an int literal.
    const int rotations[][2] = {{0, 0},     {90, 90},    {359, 359},  {360, 0},     {450, 90},
                                {-90, 270}, {-450, 270}, {-360, 360}, {-720, 360},  {-1, 359},
                                {45, 45},   {-45, 315},  {-2147483647 - 1, 232}};
    for (const auto& r : rotations) {
        writer.SetRotation(r[0]);
        EXPECT_EQ(writer.Settings().rotation, r[1]) << r[0];
    }
}

TEST(ImageWriterLoad, PageComesWithItsResolutionAndBadBlocksFailCleanly)
{
    std::vector<uint8_t> page = SmallPage();
    CImageWriter writer;
    ConfigureWith(writer, page, 8, 6);
    // Only the horizontal value is set, so the vertical one must come back as the default 120;
    // equal values would hide a mix-up of the two axes.
    writer.SetDpiX(300);
    CxImage image;
    ASSERT_TRUE(writer.LoadPage(image)) << image.GetLastError();
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetYDPI(), 120);
    // The picture returns a true-colour pixel packed as 0xRRGGBB, so the expected value is built
    // with red in bits 16 to 23 and blue lowest.
    EXPECT_EQ(image.GetPixelIndexOrColour(3, 2), (uint32_t(PositionColour(3, 2).r) << 16)
                                                     | (uint32_t(PositionColour(3, 2).g) << 8) | PositionColour(3, 2).b);

    // A page image shorter than its header says is refused, as is a missing one.
    CImageWriter shortWriter;
    // The buffer itself is whole and only the stated size is 10 bytes short, so the refusal has to
    // come from comparing that size with the header.
    shortWriter.Configure(8, 6, 24, 0, PCFMT_BMP, page.data(), static_cast<int64_t>(page.size()) - 10, 0, 0);
    EXPECT_FALSE(shortWriter.LoadPage(image));
    CImageWriter noPage;
    // Configure has no header to write to here, and must still leave the default resolution in the
    // settings.
    noPage.Configure(8, 6, 24, 0, PCFMT_BMP, nullptr, 0, 0, 0);
    EXPECT_FALSE(noPage.LoadPage(image));
    EXPECT_EQ(noPage.Settings().dpiX, 120);
}

// Once the page is in the picture its page image is let go, exactly once, and not read again.
TEST(ImageWriterLoad, PageImageIsReleasedOnceLoaded)
{
    // Held through a pointer so the release callback can really free the bytes. Any later access
    // by the writer would then touch freed memory instead of quietly reading a vector that is
    // still there.
    auto page = std::make_unique<std::vector<uint8_t>>(SmallPage());
    CImageWriter writer;
    ConfigureWith(writer, *page, 8, 6);
    int releases = 0;
    writer.SetPageRelease([&] {
        ++releases;
        page.reset();  // as the session does: the memory is gone
    });
    CxImage image;
    ASSERT_TRUE(writer.LoadPage(image)) << image.GetLastError();
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(writer.HoldsPageImage());
    EXPECT_EQ(image.GetPixelIndexOrColour(3, 2), (uint32_t(PositionColour(3, 2).r) << 16)
                                                     | (uint32_t(PositionColour(3, 2).g) << 8) | PositionColour(3, 2).b);
    // Setting a resolution afterwards touches no freed header.
    writer.SetDpiX(200);
    // The page is gone after the first load, so a second load has to fail, and the release must
    // not be called a second time.
    CxImage again;
    EXPECT_FALSE(writer.LoadPage(again));
    EXPECT_EQ(releases, 1);

    // A whole page written through the writer, the way the session drives it.
    std::vector<uint8_t> second = SmallPage();
    // Configure makes the same writer ready for a new page after the old one was released. The
    // release callback is set after it, once per page.
    ConfigureWith(writer, second, 8, 6, 24, 0, PCFMT_PNG);
    int pngReleases = 0;
    writer.SetPageRelease([&] { ++pngReleases; });
    // mkstemps overwrites the six X in place, so this has to be a writable array and not a pointer
    // to a literal. The 4 passed below is the length of ".png", which stays as it is.
    char path[] = "/tmp/tess-release-XXXXXX.png";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(writer.Write(path), 1);
    EXPECT_EQ(pngReleases, 1);
    unlink(path);
}

TEST(ImageWriterReduce, PalettesHoldTwoSixteenOrTwoHundredFiftySixColours)
{
    // A rich colour page: far more colours than any palette holds.
    std::vector<uint8_t> page =
        MakePageImage(96, 96, [](int x, int y) { return Rgb{uint8_t(x * 8), uint8_t(y * 8), uint8_t((x + y) * 4)}; });
    // Red and green each repeat every 32 pixels, which alone makes 32 * 32 = 1024 pairs, so even
    // the 256-colour palette cannot hold the page without reduction.
    struct Case {
        int depth, grey, bpp;
        size_t maxColours;
    } cases[] = {{1, 0, 1, 2}, {4, 0, 4, 16}, {8, 0, 8, 256}, {4, 1, 4, 16}, {8, 1, 8, 256}};
    for (const Case& c : cases) {
        CImageWriter writer;
        ConfigureWith(writer, page, 96, 96, c.depth, c.grey, 1);
        CxImage image;
        ASSERT_TRUE(writer.LoadPage(image));
        // ReduceColours is given only a depth and knows nothing of the grey setting. Greying the
        // picture first is what makes the chosen palette consist of greys.
        if (writer.Settings().grey && writer.Settings().targetDepth != 1) {
            ASSERT_TRUE(image.GrayScale());
        }
        CImageWriter::ReduceColours(image, writer.Settings().targetDepth);
        EXPECT_EQ(image.GetBpp(), c.bpp) << c.depth;
        std::set<uint32_t> used;
        bool greysOnly = true;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const imaging::RGBQuad q = image.GetPixelColour(x, y);
                used.insert((uint32_t(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue);
                greysOnly = greysOnly && q.rgbRed == q.rgbGreen && q.rgbGreen == q.rgbBlue;
            }
        EXPECT_LE(used.size(), c.maxColours) << c.depth;
        // The upper limit alone would pass for a picture of one flat colour. Requiring more than
        // half asks for both colours at depth 1, at least 9 at depth 4 and at least 129 at depth
        // 8.
        EXPECT_GT(used.size(), c.maxColours / 2) << "the palette should be well used at depth " << c.depth;
        if (c.grey) {
            EXPECT_TRUE(greysOnly) << c.depth;
        }
        if (c.grey && c.depth == 8) {
            EXPECT_TRUE(image.IsGrayScale()) << "\"256 Grayscale\" keeps the identity grey palette";
            EXPECT_EQ(image.GetPaletteSize(), 256);
        }
    }
    // Target 0 (the plate writer's) is black and white.
    CImageWriter writer;
    ConfigureWith(writer, page, 96, 96);
    CxImage image;
    ASSERT_TRUE(writer.LoadPage(image));
    ASSERT_EQ(writer.Settings().targetDepth, 0);
    // A caller that means to keep true colour must not call this with target 0: the result is one
    // bit per pixel, not an unchanged picture.
    CImageWriter::ReduceColours(image, writer.Settings().targetDepth);
    EXPECT_EQ(image.GetBpp(), 1);
}

TEST(ImageWriterRotation, QuarterTurnsAreExactOtherAnglesFree)
{
    std::vector<uint8_t> page = MakePageImage(10, 4, PositionColour);
    auto colour = [](int x, int y) {
        const Rgb c = PositionColour(x, y);
        return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    };
    // Positive angles turn clockwise. After 90 degrees the 10 x 4 page is 4 x 10 and its old
    // bottom-left pixel (0, 3) is at the top left; after -90 it is the old top-right pixel (9, 0).
    struct Case {
        int degrees, width, height;
        int srcX, srcY;  // source of the top-left pixel afterwards
    } cases[] = {{0, 10, 4, 0, 0}, {90, 4, 10, 0, 3}, {180, 10, 4, 9, 3}, {-90, 4, 10, 9, 0}};
    for (const Case& c : cases) {
        CImageWriter writer;
        ConfigureWith(writer, page, 10, 4);
        writer.SetRotation(c.degrees);
        CxImage image;
        ASSERT_TRUE(writer.LoadPage(image));
        // The angle goes through Settings, so the -90 case reaches the rotation as 270.
        EXPECT_TRUE(CImageWriter::ApplyRotation(&image, writer.Settings().rotation)) << c.degrees;
        EXPECT_EQ(image.GetWidth(), c.width) << c.degrees;
        EXPECT_EQ(image.GetHeight(), c.height) << c.degrees;
        EXPECT_EQ(image.GetPixelIndexOrColour(0, 0), colour(c.srcX, c.srcY)) << c.degrees;
    }
    // 45 degrees: the free rotation, a larger canvas with white corners.
    CImageWriter writer;
    // An all-black page lets any white pixel after the turn be recognised as canvas fill.
    std::vector<uint8_t> square = MakePageImage(40, 40, [](int, int) { return Rgb{0, 0, 0}; });
    ConfigureWith(writer, square, 40, 40);
    writer.SetRotation(45);
    CxImage image;
    ASSERT_TRUE(writer.LoadPage(image));
    EXPECT_TRUE(CImageWriter::ApplyRotation(&image, writer.Settings().rotation));
    // The diagonal of a 40-pixel square is 40 * 1.4142 = 56.57, rounded up to 57. Pixel (28, 28)
    // is the middle of that canvas and must still show the page.
    EXPECT_EQ(image.GetWidth(), 57);
    EXPECT_EQ(image.GetHeight(), 57);
    EXPECT_EQ(image.GetPixelIndexOrColour(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixelIndexOrColour(28, 28), 0u);
    // Writers fail the page on false rather than write it unturned.
    EXPECT_FALSE(CImageWriter::ApplyRotation(nullptr, 45));
}

TEST(ImageWriterResample, OutputSizeIsExactAndKeepsDepth)
{
    std::vector<uint8_t> page = MakePageImage(300, 200, PositionColour);
    CImageWriter writer;
    ConfigureWith(writer, page, 300, 200, 4, 0, 1);
    writer.SetOutputSize(800, 600);
    CxImage image;
    ASSERT_TRUE(writer.LoadPage(image));
    CImageWriter::ReduceColours(image, writer.Settings().targetDepth);
    // Nearest-neighbour sampling copies palette indices and mixes no new colours, so the 4-bit
    // picture can be enlarged after its reduction. The sides scale separately, by 2.67 and 3; the
    // aspect ratio is not kept.
    ASSERT_TRUE(image.Resample(writer.Settings().outputWidth, writer.Settings().outputHeight, CxImage::RESAMPLE_NEAREST));
    EXPECT_EQ(image.GetWidth(), 800);
    EXPECT_EQ(image.GetHeight(), 600);
    EXPECT_EQ(image.GetBpp(), 4);
}

// A page of 9500 x 9500 pixels takes more than 256 MiB and goes through a temporary BMP.
TEST(ImageWriterSpill, VeryLargePageGoesThroughATemporaryBmp)
{
    ScratchTemp temp;
    const int side = 9500;
    // 54 header bytes and 9500 rows of 28500 bytes make 270750054, above the 268435456 of 256 MiB.
    const int64_t size = 54 + imaging::DibStride(side, 24) * side;
    // calloc leaves untouched pages unmapped, so the block costs little until read.
    std::unique_ptr<uint8_t, decltype(&std::free)> block(static_cast<uint8_t*>(std::calloc(size, 1)), &std::free);
    ASSERT_TRUE(block);
    testkit::WritePageHeader(block.get(), side, side);
    // Pixels start after the 54 header bytes, and rows are stored bottom up with blue first. This
    // byte therefore comes back below as colour 0x11 at (0, side - 1).
    block.get()[54] = 0x11;  // bottom-left pixel, blue
    block.get()[size - 1] = 0x22;  // top row's last padding byte

    // A temporary file that cannot be written whole is removed; the page stays in memory.
    {
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        // Only the soft limit is lowered, to 1 MiB, so the test may raise it again afterwards.
        small.rlim_cur = 1 << 20;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write call fails instead, and the writer gets to handle the
        // error.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        CImageWriter writer;
        writer.Configure(side, side, 24, 0, PCFMT_BMP, block.get(), size, 0, 0);
        // The limit is needed only during Configure, which is where the spill is written. It is
        // lifted before the checks so that nothing else the test writes is cut short.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(writer.SpillFd(), -1);
        EXPECT_TRUE(FilesIn(temp.Folder()).empty());
    }

    {
        CImageWriter writer;
        writer.Configure(side, side, 24, 0, PCFMT_BMP, block.get(), size, 0, 0);
        // The file is already written at this point, so the new resolution has to reach the loaded
        // picture by another way than the header bytes of the first pass.
        writer.SetDpiX(200);  // after the spill, as the session does
        // The spill has no name: a killed process leaves nothing in the temporary folder.
        EXPECT_TRUE(FilesIn(temp.Folder()).empty());
        ASSERT_GE(writer.SpillFd(), 0);
        // The descriptor is the only handle left on the file. Linux shows its former path through
        // this link and adds " (deleted)" once the name is removed.
        const std::string link = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(writer.SpillFd()));
        EXPECT_EQ(link.rfind(temp.Folder() + "/quil_", 0), 0u) << link;
        EXPECT_NE(link.find(".bmp (deleted)"), std::string::npos) << link;
        CxImage image;
        ASSERT_TRUE(writer.LoadPage(image)) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), side);
        EXPECT_EQ(image.GetHeight(), side);
        EXPECT_EQ(image.GetBpp(), 24);
        EXPECT_EQ(image.GetXDPI(), 200);
        EXPECT_EQ(image.GetYDPI(), 120);
        EXPECT_EQ(image.GetPixelIndexOrColour(0, side - 1), 0x11u);
        // The picture's rows outlive the file, and changing them leaves the file alone.
        writer.Cleanup();
        EXPECT_EQ(image.GetPixelIndexOrColour(0, side - 1), 0x11u);
        // Converting to grey rewrites the pixels, which must work although the file they were
        // loaded from has been let go.
        ASSERT_TRUE(image.GrayScale());
        EXPECT_EQ(image.GetBpp(), 8);
        image.Destroy();
        EXPECT_TRUE(FilesIn(temp.Folder()).empty());
        EXPECT_EQ(writer.SpillFd(), -1);
    }
    {
        // The destructor lets go of the file too.
        auto writer = std::make_unique<CImageWriter>();
        writer->Configure(side, side, 24, 0, PCFMT_BMP, block.get(), size, 0, 0);
        // The number is copied while the writer lives; after the reset, fcntl on a closed
        // descriptor returns -1.
        const int fd = writer->SpillFd();
        ASSERT_GE(fd, 0);
        writer.reset();
        EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    }
    // A page just under the limit stays in memory.
    {
        CImageWriter writer;
        // 9459 * 9459 * 3 is 268418043, just under 256 MiB without row padding; 9460 a side would
        // give 268474800. The byte count passed is still that of the larger block, so the expected
        // -1 ties the choice to the dimensions and not to the stated size.
        writer.Configure(9459, 9459, 24, 0, PCFMT_BMP, block.get(), size, 0, 0);
        EXPECT_EQ(writer.SpillFd(), -1);
        EXPECT_TRUE(FilesIn(temp.Folder()).empty());
    }
}

TEST(ImageWriterDispatch, FormatPicksTheWriterAndFailuresReportZero)
{
    ScratchTemp temp;
    std::vector<uint8_t> page = SmallPage();
    // A file that cannot be opened yields four zero bytes and a short one yields just the bytes
    // read, so neither matches a signature by accident.
    auto magic = [](const std::string& path) {
        std::string head(4, '\0');
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            head.resize(std::fread(head.data(), 1, 4, f));
            std::fclose(f);
        }
        return head;
    };
    struct Case {
        int format, plate;
        const char* magic;
    } cases[] = {{0, 0, "BM"}, {53, 0, "BM"}, {PCFMT_BMP, 0, "BM"}, {PCFMT_GIF, 0, "GIF8"}, {PCFMT_PNG, 0, "\x89PNG"},
                 {PCFMT_TIF, 0, "II*"}, {PCFMT_TIF, 1, "II*"}};
    for (const Case& c : cases) {
        // The name carries no extension: the format given to Configure alone decides what is
        // written.
        const std::string path = temp.Folder() + "/page" + std::to_string(c.format) + "_" + std::to_string(c.plate);
        CImageWriter writer;
        writer.Configure(8, 6, 24, 0, c.format, page.data(), static_cast<int64_t>(page.size()), 0,
                         c.plate);
        EXPECT_EQ(writer.Write(path.c_str()), 1) << "format " << c.format;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // "begins with" test.
        EXPECT_EQ(magic(path).rfind(c.magic, 0), 0u) << "format " << c.format;
    }
    // A path that cannot be created (below a regular file) is a failed page, and leaves nothing.
    const std::string file = temp.Folder() + "/plain";
    // Using a regular file as a folder makes creation fail whatever rights the test runs with,
    // root included.
    std::fclose(std::fopen(file.c_str(), "wb"));
    for (int format : {PCFMT_BMP, PCFMT_JPG, PCFMT_TIF}) {
        const std::string bad = file + "/page.out";
        CImageWriter writer;
        writer.Configure(8, 6, 24, 0, format, page.data(), static_cast<int64_t>(page.size()), 0, 0);
        EXPECT_EQ(writer.Write(bad.c_str()), 0) << "format " << format;
    }
}
