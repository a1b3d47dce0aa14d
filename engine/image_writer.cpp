// Page image writer: set-up, depth rules, spill of very large pages, dispatch by format.
#include "engine/image_writer.h"

#include "engine/format_traits.h"
#include "engine/pdf/page_image.h"
#include "engine/writer_output.h"

#include "platform/core/paths.h"
#include "imaging/ximage.h"
#include "imaging/ximage_pixels.h"
#include "imaging/ximatif.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int64_t kHeaders = sizeof(imaging::BitmapFileHeader) + sizeof(imaging::BitmapInfoHeader);

// Pages whose pixels take more than 256 MiB are handed to the kit through a file.
constexpr int64_t kSpillPixelBytes = 268435456;

bool IsPaletteDepth(int depth) { return depth == 1 || depth == 4 || depth == 8; }

// The depth a page is reduced to (0 keeps 24 bits) under a format's rule; grey may be turned on.
int TargetDepth(DepthRule rule, int requested, bool& grey)
{
    const bool palette = IsPaletteDepth(requested);
    int depth = 24;
    switch (rule) {
    case DepthRule::PaletteOrTrueColour: depth = palette ? requested : 24; break;
    case DepthRule::PaletteOr8: depth = palette ? requested : 8; break;
    case DepthRule::GreyOrTrueColour: depth = grey ? 8 : 24; break;
    case DepthRule::EightOrTrueColour: depth = requested == 8 ? 8 : 24; break;
    case DepthRule::Bilevel: depth = 1; break;
    case DepthRule::Grey8:
        depth = 8;
        grey = true;
        break;
    case DepthRule::FourOr8: depth = palette && requested <= 4 ? 4 : 8; break;
    }
    return IsPaletteDepth(depth) ? depth : 0;
}

bool IsLargePage(int width, int height)
{
    return static_cast<int64_t>(width) * height * 3 > kSpillPixelBytes;
}

// The bytes before a page image's rows: its headers, and the palette of a grey page as its file
// header's offset of the rows says.
int64_t HeaderBytes(const uint8_t* pageImage, int64_t size)
{
    if (!pageImage || size < kHeaders)
        return kHeaders;
    imaging::BitmapFileHeader fileHeader;
    std::memcpy(&fileHeader, pageImage, sizeof fileHeader);
    return fileHeader.bfOffBits > kHeaders && fileHeader.bfOffBits <= size ? fileHeader.bfOffBits : kHeaders;
}

// The settings Configure takes from its arguments.
void SetPageKind(WriterSettings& s, int requestedDepth, int grayscale, int format, int multipage,
                 int separationPlate)
{
    s.format = FormatCodeOrBmp(format);
    s.grey = grayscale != 0;
    s.multipage = multipage != 0;
    s.separationPlate = separationPlate != 0;
    s.targetDepth = TargetDepth(TraitsOf(s.format).depth, requestedDepth, s.grey);
}

// Writes the whole buffer, resuming after partial writes and interruptions.
bool WriteAll(int fd, const uint8_t* data, int64_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

CImageWriter::CImageWriter() : m_pTiffCodec(std::make_unique<CxImageTIF>()) {}

CImageWriter::~CImageWriter()
{
    FinishMultipage();
    Cleanup();
}

int CImageWriter::Configure(int width, int height, int requestedDepth, int grayscale, int format,
                            uint8_t* pageImage, int64_t pageImageSize, int multipage, int separationPlate)
{
    uint8_t* rows = pageImage ? pageImage + HeaderBytes(pageImage, pageImageSize) : nullptr;
    return Configure(width, height, requestedDepth, grayscale, format, pageImage, rows, pageImageSize,
                     multipage, separationPlate);
}

int CImageWriter::Configure(int width, int height, int requestedDepth, int grayscale, int format,
                            uint8_t* pageImage, uint8_t* rows, int64_t pageImageSize, int multipage,
                            int separationPlate)
{
    m_nWidth = width;
    m_nHeight = height;
    SetPageKind(m_settings, requestedDepth, grayscale, format, multipage, separationPlate);

    // A shared multi-page writer may still hold the spill of an earlier page.
    RemoveTempBmp();
    SetDib(pageImage, rows, pageImageSize);
    SetDpiX(m_settings.dpiX);
    SetDpiY(m_settings.dpiY);
    if (IsLargePage(width, height))
        SpillToTempFile();
    return 1;
}

bool CImageWriter::TakesGreyPage(const PageWriteOptions& o, int width, int height)
{
    // The spill file of a very large page holds a colour page.
    if (IsLargePage(width, height))
        return false;
    WriterSettings s;
    SetPageKind(s, o.bitDepth, o.grey, o.format, o.multipage, o.separationPlate);
    s.compression = o.compression;
    const FormatTraits& format = TraitsOf(s.format);
    switch (format.family) {
    case WriterFamily::Kit: return KitGreysFirst(s, format);
    case WriterFamily::Tiff: return TiffGreysFirst(s);
    case WriterFamily::Emf:
    case WriterFamily::Wmf:
    case WriterFamily::External: return false;
    }
    return false;
}

void CImageWriter::SetDib(uint8_t* pageImage, uint8_t* rows, int64_t size)
{
    m_pBlock = pageImage;
    m_pRows = pageImage ? rows : nullptr;
    m_nBlockSize = size;
    // A block too short for its headers gives no header; loading the page then fails cleanly.
    const bool hasHeaders = pageImage && size >= kHeaders;
    m_pInfoHeader = hasHeaders
        ? reinterpret_cast<imaging::BitmapInfoHeader*>(pageImage + sizeof(imaging::BitmapFileHeader))
        : nullptr;
    m_nHeaderBytes = HeaderBytes(pageImage, size);
}

void CImageWriter::SpillToTempFile()
{
    RemoveTempBmp();
    if (!m_pBlock || m_nBlockSize <= 0)
        return;
    std::string path;
    const int fd = platform::MakeTempFile("quil_", ".bmp", path);
    if (fd < 0)
        return;
    ::unlink(path.c_str());
    const bool written = m_pRows && m_nBlockSize >= m_nHeaderBytes && WriteAll(fd, m_pBlock, m_nHeaderBytes) &&
                         WriteAll(fd, m_pRows, m_nBlockSize - m_nHeaderBytes);
    if (!written) {
        // A short file would load as a broken page; the page is still in memory.
        ::close(fd);
        return;
    }
    m_nSpillFd = fd;
}

void CImageWriter::SetCompression(int code) { m_settings.compression = code; }

void CImageWriter::SetQuality(int quality)
{
    m_settings.quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
}

// Stores a resolution (at least 72 dpi) and writes it into one pels-per-metre field of the header.
void CImageWriter::StoreDpi(int dpi, int& stored, size_t fieldOffset)
{
    if (!m_pInfoHeader)
        return;
    stored = dpi < 72 ? 72 : dpi;
    const int32_t ppm = imaging::PelsPerMetre(stored);
    // The header lies unaligned in the page image.
    std::memcpy(reinterpret_cast<uint8_t*>(m_pInfoHeader) + fieldOffset, &ppm, sizeof ppm);
}

void CImageWriter::SetDpiX(int dpi)
{
    StoreDpi(dpi, m_settings.dpiX, offsetof(imaging::BitmapInfoHeader, biXPelsPerMeter));
}

void CImageWriter::SetDpiY(int dpi)
{
    StoreDpi(dpi, m_settings.dpiY, offsetof(imaging::BitmapInfoHeader, biYPelsPerMeter));
}

void CImageWriter::SetColourShift(int red, int green, int blue)
{
    m_settings.shiftRed = red;
    m_settings.shiftGreen = green;
    m_settings.shiftBlue = blue;
}

void CImageWriter::SetRotation(int degrees)
{
    // Negative angles come out in 1..360, so a negative full turn stays a (free) turn of 360.
    int64_t a = degrees;
    const bool negative = a < 0;
    if (negative)
        a = -a;
    if (a >= 360)
        a %= 360;
    if (negative)
        a = 360 - a;
    m_settings.rotation = static_cast<int>(a);
}

void CImageWriter::SetOutputSize(int width, int height)
{
    if (width > 0)
        m_settings.outputWidth = width;
    if (height > 0)
        m_settings.outputHeight = height;
}

void CImageWriter::SetUp(const PageWriteOptions& o, CPageImage& page, std::function<void()> release)
{
    // Configure writes the resolution into the page's header before the setters do; the order
    // is part of the bytes.
    Configure(page.Width(), page.Height(), o.bitDepth, o.grey, o.format, page.Header(), page.Rows(),
              page.Size(), o.multipage, o.separationPlate);
    SetCompression(o.compression);
    SetQuality(o.quality);
    SetDpiX(o.dpiX);
    SetDpiY(o.dpiY);
    SetColourShift(o.shiftRed, o.shiftGreen, o.shiftBlue);
    SetRotation(o.rotation);
    if (o.outputWidth > 0 && o.outputHeight > 0)
        SetOutputSize(o.outputWidth, o.outputHeight);
    // Called only before release: the page is still there.
    CPageImage* rows = &page;
    SetPageTakeover([rows] { return rows->TakeRows(); });
    SetPageRelease(std::move(release));
}

int CImageWriter::Write(const char* path)
{
    if (!path || !*path)
        return 0;
    const FormatTraits& format = TraitsOf(m_settings.format);
    if (format.family == WriterFamily::Tiff && m_settings.multipage && !m_settings.separationPlate)
        return WriteTiff(path, m_settings) ? 1 : 0;

    COutputFile output;
    const bool external = format.family == WriterFamily::External;
    if (!output.Create(path, external ? COutputFile::Kind::Named : COutputFile::Kind::InProcess))
        return 0;
    return WriteInto(output) && output.Commit() ? 1 : 0;
}

bool CImageWriter::WriteInto(COutputFile& output)
{
    const WriterSettings& settings = m_settings;
    const FormatTraits& format = TraitsOf(settings.format);
    const bool plate = settings.separationPlate;
    if (output.Fd() < 0 || (format.family == WriterFamily::Tiff && settings.multipage && !plate))
        return false;
    const char* file = output.WritePath().c_str();
    switch (format.family) {
    case WriterFamily::Kit: return WriteThroughKit(file, settings, format);
    case WriterFamily::Tiff: return plate ? WriteTiffPlate(file, settings) : WriteTiff(file, settings);
    case WriterFamily::Emf: return WriteEmf(file, settings);
    case WriterFamily::Wmf: return WriteWmf(file, settings);
    case WriterFamily::External: return WriteViaExternalEngine(file, settings);
    }
    return false;
}

void CImageWriter::Cleanup()
{
    m_pBlock = nullptr;
    RemoveTempBmp();
}

void CImageWriter::RemoveTempBmp()
{
    if (m_nSpillFd >= 0) {
        ::close(m_nSpillFd);
        m_nSpillFd = -1;
    }
}

void CImageWriter::ReleasePage()
{
    if (!m_releasePage && !m_takePage)
        return;
    SetDib(nullptr, nullptr, 0);
    if (m_releasePage)
        m_releasePage();
}

bool CImageWriter::LoadPage(CxImage& image)
{
    if (m_nSpillFd >= 0 && IsLargePage(m_nWidth, m_nHeight)) {
        // The spill holds the page: the memory goes before the file is read back.
        ReleasePage();
        if (LoadSpillMapped(image))
            return true;
        const int fd = ::fcntl(m_nSpillFd, F_DUPFD_CLOEXEC, 0);
        FILE* file = fd >= 0 && ::lseek(fd, 0, SEEK_SET) == 0 ? ::fdopen(fd, "rb") : nullptr;
        if (!file && fd >= 0)
            ::close(fd);
        const bool loaded = image.LoadBmpFile(file);
        if (file)
            std::fclose(file);
        if (!loaded)
            return false;
        // The file was written during Configure, before the session set its resolution.
        image.SetXDPI(m_settings.dpiX);
        image.SetYDPI(m_settings.dpiY);
        return true;
    }
    if (!m_pInfoHeader) {
        image.Destroy();
        image.SetLastError("no page image");
        return false;
    }
    // A 24-bit page in one block is copied whole; the rest goes row by row.
    if (m_takePage || m_pRows != m_pBlock + kHeaders)
        return LoadPageRows(image);
    const bool loaded =
        image.CreateFromDib(m_pInfoHeader, m_nBlockSize - static_cast<int64_t>(sizeof(imaging::BitmapFileHeader)));
    ReleasePage();
    return loaded;
}

// The picture's rows are the spill file's own pages, mapped copy-on-write: no read into a second
// buffer. false leaves the caller to read the file.
bool CImageWriter::LoadSpillMapped(CxImage& image)
{
    imaging::BitmapFileHeader fileHeader;
    imaging::BitmapInfoHeader header;
    if (::pread(m_nSpillFd, &fileHeader, sizeof fileHeader, 0) != static_cast<ssize_t>(sizeof fileHeader) ||
        ::pread(m_nSpillFd, &header, sizeof header, sizeof fileHeader) != static_cast<ssize_t>(sizeof header) ||
        fileHeader.bfType != 0x4D42 || fileHeader.bfOffBits != kHeaders || header.biBitCount != 24 ||
        header.biWidth != m_nWidth || header.biHeight != m_nHeight)
        return false;
    int64_t rowsSize = 0;
    if (!imaging::RowsBytes(imaging::DibStride(header.biWidth, 24), header.biHeight, rowsSize))
        return false;
    struct stat st;
    if (::fstat(m_nSpillFd, &st) != 0 || st.st_size < kHeaders + rowsSize)
        return false;
    imaging::PixelBuffer rows = imaging::PixelBuffer::MapFile(m_nSpillFd, kHeaders, static_cast<size_t>(rowsSize));
    if (rows.empty() || !image.AdoptDib(&header, std::move(rows)))
        return false;
    // The file was written during Configure, before the session set its resolution.
    image.SetXDPI(m_settings.dpiX);
    image.SetYDPI(m_settings.dpiY);
    return true;
}

// The picture takes the page image's rows over where their owner lets them go, else a copy.
bool CImageWriter::LoadPageRows(CxImage& image)
{
    imaging::BitmapInfoHeader header;
    std::memcpy(&header, m_pInfoHeader, sizeof header);
    const int64_t rowsSize = m_nBlockSize - m_nHeaderBytes;
    // The palette of a grey page, taken before the release frees the page image.
    std::vector<imaging::RGBQuad> palette;
    if (m_nHeaderBytes > kHeaders) {
        palette.resize(static_cast<size_t>(m_nHeaderBytes - kHeaders) / sizeof(imaging::RGBQuad));
        std::memcpy(palette.data(), m_pBlock + kHeaders, palette.size() * sizeof(imaging::RGBQuad));
    }
    imaging::PixelBuffer rows;
    if (m_takePage)
        rows = m_takePage();
    if (rows.empty() && rowsSize > 0 && m_pRows) {
        if (!rows.Allocate(static_cast<size_t>(rowsSize), false)) {
            image.Destroy();
            image.SetLastError("not enough memory for the picture");
            return false;
        }
        std::memcpy(rows.data(), m_pRows, static_cast<size_t>(rowsSize));
    }
    ReleasePage();
    return image.AdoptDib(&header, std::move(rows), palette);
}

void CImageWriter::ReduceColours(CxImage& image, int targetDepth)
{
    switch (targetDepth) {
    case 1: image.DecreaseBpp(1, nullptr, 2); break;
    case 4: {
        imaging::RGBQuad palette[16];
        const int colours = image.QuantizeOctree(16, 8, palette);
        if (colours > 0)
            image.DecreaseBpp(4, palette, colours);
        break;
    }
    case 8: {
        // A grey page keeps its grey levels; a tree over it would merge neighbouring ones.
        if (image.GetBpp() == 8 && image.IsGrayScale())
            break;
        imaging::RGBQuad palette[256];
        const int colours = image.QuantizeOctree(256, 7, palette);
        if (colours > 0)
            image.DecreaseBpp(8, palette, colours);
        break;
    }
    case 0: image.DecreaseBpp(0, nullptr, 16); break;
    default: break;
    }
}

bool CImageWriter::ApplyRotation(CxImage* image, int degrees)
{
    if (!image || !image->IsValid())
        return false;
    switch (degrees) {
    case 0: return true;
    case 90: return image->RotateRight();
    case 180: return image->RotateRight() && image->RotateRight();
    case 270: return image->RotateLeft();
    default: return image->Rotate(static_cast<float>(degrees));
    }
}
