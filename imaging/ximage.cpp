// The picture object: storage, import from a DIB or a BMP file, palette,
// pixel access, codec settings.
#include "imaging/ximage.h"

#include "imaging/ximage_pixels.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

using imaging::BitmapFileHeader;
using imaging::BitmapInfoHeader;
using imaging::RGBQuad;

CxImage::CxImage(int formatTag) : m_formatTag(formatTag) {}

CxImage::~CxImage() = default;

// The old picture goes first, so a refused size, depth or allocation leaves the object empty and
// not with its former contents. Resolution and codec settings survive.
bool CxImage::Create(int width, int height, int bpp)
{
    Destroy();
    if (width <= 0 || height <= 0) {
        SetLastError("invalid picture size");
        return false;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
        SetLastError("unsupported bits per pixel");
        return false;
    }
    const int64_t stride = imaging::DibStride(width, bpp);
    if (!imaging::AllocateRows(m_pixels, stride, height)) {
        SetLastError("not enough memory for the picture");
        return false;
    }
    // The fields are filled only once the rows exist, so a failed call keeps the zeros Destroy
    // set.
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_stride = stride;
    if (bpp <= 8) {
        const int count = 1 << bpp;
        m_palette.resize(count);
        for (int i = 0; i < count; ++i) {
            // Spreads the indices evenly over 0 to 255: at 4 bits the step is 17, so entry 5 is 5
            // * 255 / 15 = 85; at 1 bit the entries are 0 and 255. IsGrayScale tests with the same
            // formula, so the two must change together.
            const uint8_t v = static_cast<uint8_t>(i * 255 / (count - 1));
            m_palette[i] = RGBQuad{v, v, v, 0};
        }
    }
    return true;
}

void CxImage::Destroy()
{
    m_pixels.Reset();
    m_palette.clear();
    m_width = m_height = m_bpp = 0;
    m_stride = 0;
}

// The format tag and the last error text stay with each object.
void CxImage::TransferPictureFrom(CxImage& other)
{
    // Without this test the closing Destroy would empty the very picture just moved.
    if (&other == this)
        return;
    m_pixels = std::move(other.m_pixels);
    m_palette = std::move(other.m_palette);
    m_width = other.m_width;
    m_height = other.m_height;
    m_bpp = other.m_bpp;
    m_stride = other.m_stride;
    m_dpiX = other.m_dpiX;
    m_dpiY = other.m_dpiY;
    std::memcpy(m_codecOptions, other.m_codecOptions, sizeof m_codecOptions);
    std::memcpy(m_hasCodecOption, other.m_hasCodecOption, sizeof m_hasCodecOption);
    m_jpegQuality = other.m_jpegQuality;
    // Moving the rows and palette leaves the sizes behind; this zeroes them so they match the
    // empty storage.
    other.Destroy();
}

namespace {

int DpiFromPelsPerMetre(int32_t ppm)
{
    if (ppm == 0)
        return 72;
    // Rounds to the nearest whole number: 3780 pixels a metre give 96.012 and so 96, 11811 give
    // 299.9994 and so 300. Truncation would turn the latter into 299.
    return static_cast<int>(std::floor(ppm * 0.0254 + 0.5));
}

// The DIB forms the kit imports: a 40-byte header, 24 bits (or 8 with a palette given apart),
// uncompressed, bottom-up.
bool CheckDibHeader(const BitmapInfoHeader& h, std::string& error, bool eightBits = false)
{
    if (h.biSize != sizeof(BitmapInfoHeader)) {
        error = "unsupported bitmap header size";
        return false;
    }
    // A negative height marks a top-down DIB, so this test also keeps out rows stored in the other
    // order.
    if (h.biWidth <= 0 || h.biHeight <= 0) {
        error = "invalid bitmap size";
        return false;
    }
    if ((h.biBitCount != 24 && !(eightBits && h.biBitCount == 8)) || h.biCompression != 0) {
        error = "only uncompressed 24-bit bitmaps are supported";
        return false;
    }
    return true;
}

}  // namespace

bool CxImage::CreateFromDib(const BitmapInfoHeader* header, int64_t size)
{
    Destroy();
    int64_t rowsSize = 0;
    // No palette count is passed, so an 8-bit header is refused here.
    if (!CheckDibBlock(header, size, rowsSize))
        return false;
    // The rows are copied as they stand, padding included, into a block that is not zero-filled
    // first: a fill would touch every byte twice.
    const uint8_t* rows = reinterpret_cast<const uint8_t*>(header) + sizeof(BitmapInfoHeader);
    if (!m_pixels.Allocate(static_cast<size_t>(rowsSize), false)) {
        SetLastError("not enough memory for the picture");
        return false;
    }
    std::memcpy(m_pixels.data(), rows, static_cast<size_t>(rowsSize));
    TakeDibFields(*header);
    return true;
}

// The rows belong to this call from the start: on failure they are released with the parameter and
// the caller does not get them back.
bool CxImage::AdoptDib(const BitmapInfoHeader* header, imaging::PixelBuffer rows,
                       const std::vector<imaging::RGBQuad>& palette)
{
    Destroy();
    int64_t rowsSize = 0;
    // Size 0 skips the length test, because the rows do not follow the header here; their own
    // length is compared next. A longer buffer is accepted, so the storage may hold more than the
    // rows need.
    if (!CheckDibBlock(header, 0, rowsSize, palette.size()))
        return false;
    if (static_cast<int64_t>(rows.size()) < rowsSize) {
        SetLastError("bitmap data shorter than its header says");
        return false;
    }
    m_pixels = std::move(rows);
    TakeDibFields(*header);
    // A palette of fewer than 256 entries is kept at its length; GetPixelColour gives black for
    // indices beyond it. One given with a 24-bit header is dropped.
    if (m_bpp == 8)
        m_palette = palette;
    return true;
}

bool CxImage::CheckDibBlock(const BitmapInfoHeader* header, int64_t size, int64_t& rowsSize, size_t paletteEntries)
{
    if (!header) {
        SetLastError("no bitmap header");
        return false;
    }
    BitmapInfoHeader h;
    std::memcpy(&h, header, sizeof h);  // the header may lie unaligned inside the page image
    std::string error;
    // Only a palette of 1 to 256 entries opens the way for 8-bit headers.
    if (!CheckDibHeader(h, error, paletteEntries >= 1 && paletteEntries <= 256)) {
        SetLastError(error);
        return false;
    }
    // RowsBytes must run first, as it fills the rowsSize the second test and the callers use. For
    // 100 x 50 pixels at 24 bits the stride is 300 and the rows take 15000 bytes, so a nonzero
    // size must be at least 15040.
    if (!imaging::RowsBytes(imaging::DibStride(h.biWidth, h.biBitCount), h.biHeight, rowsSize)
        || (size != 0 && size < static_cast<int64_t>(sizeof h) + rowsSize)) {
        SetLastError("bitmap data shorter than its header says");
        return false;
    }
    return true;
}

// Expects a header CheckDibBlock has accepted: nothing is tested again, and a depth other than 8
// is taken as 24.
void CxImage::TakeDibFields(const BitmapInfoHeader& header)
{
    BitmapInfoHeader h;
    std::memcpy(&h, &header, sizeof h);
    m_width = h.biWidth;
    m_height = h.biHeight;
    m_bpp = h.biBitCount == 8 ? 8 : 24;
    m_stride = imaging::DibStride(h.biWidth, m_bpp);
    m_dpiX = DpiFromPelsPerMetre(h.biXPelsPerMeter);
    m_dpiY = DpiFromPelsPerMetre(h.biYPelsPerMeter);
}

bool CxImage::LoadBmpFile(const char* path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(path ? std::fopen(path, "rbe") : nullptr, &std::fclose);
    if (!file) {
        Destroy();
        SetLastError("cannot open the bitmap file");
        return false;
    }
    return LoadBmpFile(file.get());
}

// The caller keeps the file and closes it, whatever the result.
bool CxImage::LoadBmpFile(FILE* file)
{
    Destroy();
    if (!file) {
        SetLastError("cannot open the bitmap file");
        return false;
    }
    BitmapFileHeader fh;
    BitmapInfoHeader h;
    if (std::fread(&fh, sizeof fh, 1, file) != 1 || std::fread(&h, sizeof h, 1, file) != 1
        || fh.bfType != 0x4D42) {
        SetLastError("not a bitmap file");
        return false;
    }
    std::string error;
    if (!CheckDibHeader(h, error)) {
        SetLastError(error);
        return false;
    }
    if (fh.bfOffBits < sizeof fh + sizeof h || std::fseek(file, fh.bfOffBits, SEEK_SET) != 0) {
        SetLastError("invalid bitmap file header");
        return false;
    }
    if (!Create(h.biWidth, h.biHeight, 24))
        return false;
    const size_t rowsSize = m_pixels.size();
    // The rows are read in one go, padding included, since file and storage share the DIB layout.
    // A short read drops the partly filled picture, so IsValid turns false.
    if (std::fread(m_pixels.data(), 1, rowsSize, file) != rowsSize) {
        Destroy();
        SetLastError("bitmap file is truncated");
        return false;
    }
    m_dpiX = DpiFromPelsPerMetre(h.biXPelsPerMeter);
    m_dpiY = DpiFromPelsPerMetre(h.biYPelsPerMeter);
    return true;
}

void CxImage::SetPalette(const RGBQuad* entries, int count)
{
    if (m_bpp < 1 || m_bpp > 8)
        return;
    const int size = 1 << m_bpp;
    // The palette always gets its full 2^bpp entries, black where the caller gives none. It is
    // overwritten before the copy, so entries must not point into this picture's own palette.
    m_palette.assign(size, RGBQuad{0, 0, 0, 0});
    if (!entries)
        return;
    if (count > size)
        count = size;
    for (int i = 0; i < count; ++i)
        m_palette[i] = entries[i];
}

bool CxImage::IsGrayScale() const
{
    // The full size is required, which also keeps last at 1 or more for the division below.
    if (m_bpp < 1 || m_bpp > 8 || m_palette.size() != (1u << m_bpp))
        return false;
    const int last = static_cast<int>(m_palette.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const RGBQuad& q = m_palette[i];
        const int v = i * 255 / last;
        if (q.rgbRed != v || q.rgbGreen != v || q.rgbBlue != v)
            return false;
    }
    return true;
}

uint32_t CxImage::GetPixelIndexOrColour(int x, int y) const
{
    if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // Turns the top-based y into a storage row: in a picture 10 high, y = 0 is row 9.
    const uint8_t* row = GetRow(m_height - 1 - y);
    if (m_bpp == 24) {
        const uint8_t* p = row + static_cast<int64_t>(x) * 3;
        return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    return imaging::GetIndex(row, x, m_bpp);
}

// A position outside a palette picture reads as index 0 and so gets the colour of entry 0, which
// need not be black.
RGBQuad CxImage::GetPixelColour(int x, int y) const
{
    const uint32_t v = GetPixelIndexOrColour(x, y);
    if (m_bpp == 24)
        return RGBQuad{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v >> 16), 0};
    if (v < m_palette.size())
        return m_palette[v];
    return RGBQuad{0, 0, 0, 0};
}

void CxImage::SetCodecOption(uint32_t value, int format)
{
    if (format < 0 || format >= FORMAT_COUNT)
        return;
    m_codecOptions[format] = value;
    // The separate flag tells an option set to 0 from one never set.
    m_hasCodecOption[format] = true;
}

uint32_t CxImage::GetCodecOption(int format) const
{
    if (format < 0 || format >= FORMAT_COUNT)
        return 0;
    return m_codecOptions[format];
}

bool CxImage::HasCodecOption(int format) const
{
    return format >= 0 && format < FORMAT_COUNT && m_hasCodecOption[format];
}

// Success does not clear the text, so it has meaning only right after a failed call.
void CxImage::SetLastError(const std::string& text)
{
    m_lastError = text.substr(0, 255);
}
