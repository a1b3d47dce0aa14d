// EMF and WMF output of the page writer: headers read back byte by byte, and
// the files decoded by independent readers (emf2svg-conv, wmf2gd) to see the
// page's pixels where they belong.
#include "engine/image_writer.h"
#include "engine/pdfconv.h"
#include "tests/imaging/page_image_builder.h"
#include "tests/engine/render_support.h"
#include "tests/support/run_program.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using render_test::Ppm;
using render_test::Rgb;
using render_test::U16;
using render_test::U32;
using session_test::TempFolder;
using testsupport::RunProgram;

// Each pair of these colours differs by 255 in at least one channel, far beyond the tolerance of 8
// in Near, so a swapped quadrant cannot pass as the right one.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 160, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};

// Four quadrants of different colours, so that a turn or a mirror shows.
Rgb QuadrantColour(bool left, bool top)
{
    return top ? (left ? kRed : kGreen) : (left ? kBlue : kYellow);
}

// A page image as the renderer hands it over: a BMP file image in memory.
struct Page {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> image;

    // The lambda captures the parameters, not the members, and halves them as integers: on a page
    // 1 pixel high, y < 0 is never true, so only the two bottom colours appear.
    Page(int w, int h)
        : width(w), height(h), image(testkit::MakePageImage(w, h, [w, h](int x, int y) {
              const Rgb c = QuadrantColour(x < w / 2, y < h / 2);
              return testkit::Rgb{static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)};
          }))
    {
    }
    // Colour at a point given as fractions of the page's width and height.
    Rgb At(double u, double v) const { return QuadrantColour(u < 0.5, v < 0.5); }
};

// The defaults let a test name just the setting it is about. A size of 0 means that WritePage
// never calls SetOutputSize.
struct WriteRequest {
    int rotation = 0;
    int outputWidth = 0;
    int outputHeight = 0;
};

// Runs the page through the writer as the session does; true when written.
bool WritePage(Page& page, int format, const std::string& path, const WriteRequest& request = {})
{
    // A new writer for each call, so no rotation or size carries over from one case to the next.
    CImageWriter writer;
    writer.Configure(page.width, page.height, 24, 0, format, page.image.data(),
                     static_cast<int64_t>(page.image.size()), 0, 0);
    writer.SetDpiX(150);
    writer.SetDpiY(150);
    writer.SetRotation(request.rotation);
    if (request.outputWidth > 0 && request.outputHeight > 0)
        writer.SetOutputSize(request.outputWidth, request.outputHeight);
    // Exactly 1 counts as written; any other result, non-zero ones included, is reported as a
    // failure.
    return writer.Write(path.c_str()) == 1;
}

// A file that cannot be opened reads as empty, so two missing files would compare equal. Tests
// that compare contents assert first that the writing succeeded.
std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Holds edges when it comes from an EMF header, but x, y, width and height when it comes from an
// SVG tag; there, right and bottom are the width and height.
struct Box {
    int32_t left, top, right, bottom;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}

// Reads 16 bytes without a check of its own: the caller must have made sure that they exist. The
// casts keep negative coordinates negative.
Box BoxAt(const unsigned char* p)
{
    return Box{static_cast<int32_t>(U32(p)), static_cast<int32_t>(U32(p + 4)),
               static_cast<int32_t>(U32(p + 8)), static_cast<int32_t>(U32(p + 12))};
}

struct EmfHeader {
    bool valid = false;
    Box bounds{}, frame{};
    uint32_t bytes = 0;
    std::u16string description;
    int32_t deviceWidth = 0, deviceHeight = 0, widthMm = 0, heightMm = 0;
};

EmfHeader ReadEmfHeader(const std::vector<unsigned char>& file)
{
    EmfHeader h;
    // The size test comes first and stops the others from reading a short file. 88 bytes cover the
    // last field read below, four bytes at offset 84. The other two tests check the record type
    // and the signature of an EMF header.
    if (file.size() < 88 || U32(file.data()) != 1 || U32(file.data() + 40) != 0x464D4520)
        return h;
    const unsigned char* p = file.data();
    h.bounds = BoxAt(p + 8);
    h.frame = BoxAt(p + 24);
    h.bytes = U32(p + 48);
    const uint32_t count = U32(p + 60), offset = U32(p + 64);
    // 2ull makes the sum 64 bits wide. In 32 bits a count of 0x80000000 would double to 0 and
    // pass, and the loop would then run past the end of the file.
    if (offset + 2ull * count > file.size())
        return h;
    for (uint32_t i = 0; i < count; ++i)
        h.description.push_back(static_cast<char16_t>(U16(p + offset + 2 * i)));
    h.deviceWidth = static_cast<int32_t>(U32(p + 72));
    h.deviceHeight = static_cast<int32_t>(U32(p + 76));
    h.widthMm = static_cast<int32_t>(U32(p + 80));
    h.heightMm = static_cast<int32_t>(U32(p + 84));
    // Set last, so a header whose description lies outside the file stays invalid, although its
    // bounds and frame are already filled in.
    h.valid = true;
    return h;
}

std::vector<unsigned char> Base64Decode(const std::string& text)
{
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t v = alphabet.find(c);
        if (v == std::string::npos)
            continue;  // padding and line breaks
        // Each character adds six bits at the low end; bits already used drift upwards and fall
        // off the unsigned value harmlessly. For "TW", 19 and 22 give 1238 with count 12; shifting
        // right by 4 yields 77, the letter M, and leaves four bits waiting.
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        // A single test is enough: fewer than 8 bits are waiting before each character, so six
        // more never complete two bytes.
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return out;
}

bool PngToPpm(const std::string& png, const std::string& ppm, Ppm& out)
{
    return RunProgram({"gm", "convert", png, "ppm:" + ppm}).status == 0 && out.Load(ppm);
}

double Attribute(const std::string& tag, const std::string& name)
{
    std::smatch m;
    // The word boundary keeps "x" from matching the end of "rx". The number must fill the quotes,
    // so a value with a unit, such as "64px", gives -1 just as a missing attribute does.
    const std::regex re("\\b" + name + "=\"(-?[0-9.]+)\"");
    return std::regex_search(tag, m, re) ? std::stod(m[1].str()) : -1.0;
}

// What emf2svg-conv made of an EMF: the white rectangle, and the embedded picture decoded.
struct EmfDrawing {
    // Becomes true only once the embedded picture has been decoded and loaded; the boxes may be
    // filled while this is still false.
    bool ok = false;
    Box rectangle{};  // x, y, width, height of the SVG rect
    Box image{};      // x, y, width, height of the SVG image
    Ppm picture;
};

EmfDrawing DecodeEmf(const TempFolder& dir, const std::string& emf)
{
    EmfDrawing d;
    const std::string svgPath = dir.Path("decoded.svg");
    if (RunProgram({"emf2svg-conv", "-i", emf, "-o", svgPath}).status != 0)
        return d;
    const auto bytes = ReadAll(svgPath);
    const std::string svg(bytes.begin(), bytes.end());
    std::smatch rect, image, data;
    if (!std::regex_search(svg, rect, std::regex("<rect [^>]*>")) ||
        !std::regex_search(svg, image, std::regex("<image [^>]*>")))
        return d;
    auto box = [](const std::string& tag) {
        return Box{static_cast<int32_t>(Attribute(tag, "x")), static_cast<int32_t>(Attribute(tag, "y")),
                   static_cast<int32_t>(Attribute(tag, "width")), static_cast<int32_t>(Attribute(tag, "height"))};
    };
    d.rectangle = box(rect.str());
    d.image = box(image.str());
    // Needs a named string: the matches in data point into it and are read after the search, so a
    // temporary would not live long enough.
    const std::string imageTag = image.str();
    if (!std::regex_search(imageTag, data, std::regex("base64,([^\"]+)")))
        return d;
    const auto png = Base64Decode(data[1].str());
    const std::string pngPath = dir.Path("picture.png");
    // The temporary stream is closed at the end of this statement, so the whole PNG is on disk
    // before gm opens it.
    std::ofstream(pngPath, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                   static_cast<std::streamsize>(png.size()));
    d.ok = PngToPpm(pngPath, dir.Path("picture.ppm"), d.picture);
    return d;
}

bool DecodeWmf(const TempFolder& dir, const std::string& wmf, Ppm& out)
{
    const std::string png = dir.Path("decoded.png");
    return RunProgram({"wmf2gd", "-t", "png", "-o", png, wmf}).status == 0 && PngToPpm(png, dir.Path("decoded.ppm"), out);
}

bool Near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

// Samples the quadrant centres of a decoded picture and compares them with
// the page turned by rotation (0, 90 or 270 degrees clockwise).
void ExpectShowsPage(const Ppm& decoded, const Page& page, int rotation, const std::string& label)
{
    // Quadrant centres lie far from the colour borders, so an extra edge pixel or some blending
    // there does not change the result.
    for (double u : {0.25, 0.75}) {
        for (double v : {0.25, 0.75}) {
            // Where the point of the turned picture lies on the page.
            double pu = u, pv = v;
            // Undoes the clockwise turn. The picture's top left (0.25, 0.25) comes from (0.25,
            // 0.75) on the page, the blue bottom left; at 270 degrees it comes from (0.75, 0.25),
            // the green top right. Any other rotation, 180 included, is compared as if unturned.
            if (rotation == 90) {
                pu = v;
                pv = 1 - u;
            } else if (rotation == 270) {
                pu = 1 - v;
                pv = u;
            }
            const Rgb got = decoded.At(static_cast<int>(u * decoded.width), static_cast<int>(v * decoded.height));
            const Rgb want = page.At(pu, pv);
            EXPECT_TRUE(Near(got, want)) << label << " at (" << u << ", " << v << "): got " << got.r << ","
                                         << got.g << "," << got.b << " want " << want.r << "," << want.g << ","
                                         << want.b;
        }
    }
}

TEST(MetafileWriter, EmfHeaderFrameBoundsAndDescription)
{
    // 1020 x 1320 is the page of the worked example; turned pages swap the frame.
    struct Case { int rotation; Box frame; Box bounds; };
    // Frames are in hundredths of a millimetre and follow from the device size checked below, not
    // from the 150 dpi: 1020 * 50800 / 1920 = 26987.5 and 1320 * 28600 / 1080 = 34955.6, both cut
    // to whole numbers. The device's two scales differ slightly, so a turned frame is not the
    // upright one with its sides swapped. Bounds include their last pixel, hence 1019 for 1020.
    const Case cases[] = {
        {0, {0, 0, 26987, 34955}, {0, 0, 1019, 1319}},
        {180, {0, 0, 26987, 34955}, {0, 0, 1019, 1319}},
        {90, {0, 0, 34925, 27011}, {0, 0, 1319, 1019}},
        {270, {0, 0, 34925, 27011}, {0, 0, 1319, 1019}},
    };
    TempFolder dir;
    Page page(1020, 1320);
    for (const Case& c : cases) {
        const std::string path = dir.Path("page" + std::to_string(c.rotation) + ".emf");
        ASSERT_TRUE(WritePage(page, PCFMT_EMF, path, {.rotation = c.rotation})) << c.rotation;
        const auto file = ReadAll(path);
        const EmfHeader h = ReadEmfHeader(file);
        ASSERT_TRUE(h.valid) << c.rotation;
        EXPECT_EQ(h.frame, c.frame) << c.rotation;
        EXPECT_EQ(h.bounds, c.bounds) << c.rotation;
        EXPECT_EQ(h.bytes, file.size()) << c.rotation;
        // The explicit length of 5 keeps the two closing nulls in the expected text; without it
        // the string would end after "www".
        EXPECT_EQ(h.description, std::u16string(u"www\0\0", 5)) << c.rotation;
        EXPECT_EQ(h.deviceWidth, 1920);
        EXPECT_EQ(h.deviceHeight, 1080);
        EXPECT_EQ(h.widthMm, 508);
        EXPECT_EQ(h.heightMm, 286);
    }
}

TEST(MetafileWriter, OutputSizeHasNoEffect)
{
    TempFolder dir;
    Page page(64, 48);
    for (int format : {PCFMT_EMF, PCFMT_WMF}) {
        const std::string plain = dir.Path("plain"), sized = dir.Path("sized");
        ASSERT_TRUE(WritePage(page, format, plain));
        ASSERT_TRUE(WritePage(page, format, sized, {.outputWidth = 200, .outputHeight = 100}));
        EXPECT_EQ(ReadAll(plain), ReadAll(sized)) << "format " << format;
    }
}

TEST(MetafileWriter, EmfDecodedByAnIndependentReader)
{
    TempFolder dir;
    Page page(64, 48);
    for (int rotation : {0, 90, 270}) {
        const std::string label = "EMF turned " + std::to_string(rotation);
        const std::string path = dir.Path("page.emf");
        ASSERT_TRUE(WritePage(page, PCFMT_EMF, path, {.rotation = rotation})) << label;
        const EmfDrawing d = DecodeEmf(dir, path);
        ASSERT_TRUE(d.ok) << label << ": emf2svg-conv (package emf2svg) or gm missing, or unreadable output";
        // For the 64 x 48 page, 90 and 270 leave a remainder of 90 and the expected box becomes 48
        // wide and 64 high.
        const bool turned = rotation % 180 != 0;
        const Box drawn{0, 0, turned ? page.height : page.width, turned ? page.width : page.height};
        EXPECT_EQ(d.rectangle, drawn) << label;
        EXPECT_EQ(d.image, drawn) << label;
        EXPECT_EQ(d.picture.width, drawn.right) << label;
        EXPECT_EQ(d.picture.height, drawn.bottom) << label;
        ExpectShowsPage(d.picture, page, rotation, label);
    }
}

TEST(MetafileWriter, WmfDecodedByAnIndependentReader)
{
    TempFolder dir;
    Page page(64, 48);
    for (int rotation : {0, 90, 270}) {
        const std::string label = "WMF turned " + std::to_string(rotation);
        const std::string path = dir.Path("page.wmf");
        ASSERT_TRUE(WritePage(page, PCFMT_WMF, path, {.rotation = rotation})) << label;
        Ppm decoded;
        ASSERT_TRUE(DecodeWmf(dir, path, decoded)) << label << ": wmf2gd (package libwmf-bin) or gm missing";
        // wmf2gd includes the closing edge of the rectangle: one pixel more each way.
        const bool turned = rotation % 180 != 0;
        EXPECT_NEAR(decoded.width, turned ? page.height : page.width, 1) << label;
        EXPECT_NEAR(decoded.height, turned ? page.width : page.height, 1) << label;
        ExpectShowsPage(decoded, page, rotation, label);
    }
}

TEST(MetafileWriter, WmfRefusesPagesBeyondItsCoordinates)
{
    struct Case { int format; int width; int height; bool written; };
    // 32767 is the largest signed 16-bit value. Each side is tried alone just above it, then the
    // width exactly at it; the EMF row shows that the limit belongs to WMF and not to the writer
    // as a whole.
    const Case cases[] = {
        {PCFMT_WMF, 32768, 1, false},
        {PCFMT_WMF, 1, 32768, false},
        {PCFMT_WMF, 32767, 1, true},
        {PCFMT_EMF, 32768, 1, true},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const std::string label = "format " + std::to_string(c.format) + " " + std::to_string(c.width) + " x " +
                                  std::to_string(c.height);
        Page page(c.width, c.height);
        const std::string path = dir.Path("wide");
        // The cases share one file name, so a file left by an earlier success would make a refused
        // page look written.
        std::filesystem::remove(path);
        EXPECT_EQ(WritePage(page, c.format, path), c.written) << label;
        // A refusal must also leave no file behind, not merely return a failure.
        EXPECT_EQ(std::filesystem::exists(path), c.written) << label;
    }
}

TEST(MetafileWriter, FileThatCannotBeCreatedIsAFailure)
{
    TempFolder dir;
    const std::string blocker = dir.Path("plain-file");
    // A regular file stands where the path needs a folder, so creating the output fails whatever
    // the user's permissions are, even for root.
    std::ofstream(blocker) << "x";
    Page page(16, 16);
    for (int format : {PCFMT_EMF, PCFMT_WMF})
        EXPECT_FALSE(WritePage(page, format, blocker + "/page.out")) << "format " << format;
}

}  // namespace
