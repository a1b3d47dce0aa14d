#include "imaging/ximatif.h"

#include "imaging/simd_target.h"
#include "imaging/tiff_g4.h"
#include "imaging/tiff_jpeg_strips.h"
#include "imaging/ximage_pixels.h"

#include <tiffio.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Bit-identical codes need every rounding of the plain formula: no fused multiply-add. Clang
// contracts only within one expression, never across the intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#define TESS_NO_CONTRACTION __attribute__((optimize("fp-contract=off")))
#else
#define TESS_NO_CONTRACTION
#endif

#include <sys/types.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// libtiff reports through process-wide handlers that print by default; the
// kit must stay silent, so the text is kept for whoever failed.
thread_local std::string t_libraryMessage;

void KeepLibraryMessage(const char* module, const char* format, va_list args)
{
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    t_libraryMessage = module && *module ? std::string(module) + ": " + text : std::string(text);
}

void InstallQuietHandlers()
{
    static const bool installed = [] {
        TIFFSetErrorHandler(KeepLibraryMessage);
        TIFFSetWarningHandler(KeepLibraryMessage);
        return true;
    }();
    (void)installed;
}

enum { kNoOp = 0, kRead = 1, kWrite = 2 };

std::unique_ptr<uint8_t[]> Allocate(size_t bytes)
{
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

#if defined(__SSE2__)
// QuantizeCode on four values: the same float product, division and sum, widened to double for
// the rounding half as there, truncated and limited to 255; written into four ints.
inline void QuantizeLanes(__m128 value, float referenceBlack, float referenceWhite, int range, int32_t* codes)
{
    const __m128 scaled = _mm_add_ps(
        _mm_div_ps(_mm_mul_ps(_mm_set1_ps(referenceWhite - referenceBlack), value), _mm_set1_ps(static_cast<float>(range))),
        _mm_set1_ps(referenceBlack));
    const __m128d half = _mm_set1_pd(0.5);
    const __m128i low = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(scaled), half));
    const __m128i high = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(scaled, scaled)), half));
    const __m128i all = _mm_unpacklo_epi64(low, high);
    const __m128i limit = _mm_set1_epi32(255);
    const __m128i over = _mm_cmpgt_epi32(all, limit);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes),
                     _mm_or_si128(_mm_andnot_si128(over, all), _mm_and_si128(over, limit)));
}
#endif

// The formula's constants for one strip, taken out of the encoder's members.
struct YCbCrFormula {
    const float* lumaRed;
    const float* lumaGreen;
    const float* lumaBlue;
    float coefficients[3];
    float cbFactor;
    float crFactor;
    float reference[6];
    // From a pixel to the same pixel of the next row to convert, fetched ahead: the picture is
    // rarely still in the cache when its page is written.
    int64_t nextRow;
};

// Asks for the bytes at pixel + offset; past the picture's last row that address lies outside
// it, so it is reckoned as a number, never as a pointer into the picture.
inline void FetchAhead(const uint8_t* pixel, int64_t offset)
{
#if defined(__SSE2__)
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(pixel) + static_cast<uintptr_t>(offset)),
                 _MM_HINT_T0);
#else
    (void)pixel;
    (void)offset;
#endif
}

// Codes of one-pixel clumps for a row of blue-green-red pixels, pixel by pixel: ConvertClump's
// sums of one pixel, each code to its own plane.
void ConvertRowPlain(uint8_t* ys, uint8_t* cbs, uint8_t* crs, const uint8_t* p, uint32_t pixels,
                     const YCbCrFormula& f)
{
    // Locals throughout: byte stores may alias the formula, which would reload it per pixel.
    const float* lumaRed = f.lumaRed;
    const float* lumaGreen = f.lumaGreen;
    const float* lumaBlue = f.lumaBlue;
    const float cbFactor = f.cbFactor, crFactor = f.crFactor;
    float reference[6];
    std::copy(f.reference, f.reference + 6, reference);
    for (uint32_t x = 0; x < pixels; ++x, p += 3) {
        const int blue = p[0], green = p[1], red = p[2];
        const float luma = lumaGreen[green] + lumaBlue[blue] + lumaRed[red];
        const float cb = (static_cast<float>(blue) - luma) * cbFactor;
        const float cr = (static_cast<float>(red) - luma) * crFactor;
        ys[x] = static_cast<uint8_t>(CxImageTIF::QuantizeCode(luma, reference[0], reference[1], 255));
        cbs[x] = static_cast<uint8_t>(CxImageTIF::QuantizeCode(cb, reference[2], reference[3], 127));
        crs[x] = static_cast<uint8_t>(CxImageTIF::QuantizeCode(cr, reference[4], reference[5], 127));
    }
}

#if defined(__SSE2__)
// Four pixels at a time, so that the code formula's division runs on four lanes at once in the
// same float order.
void ConvertRowSse2(uint8_t* ys, uint8_t* cbs, uint8_t* crs, const uint8_t* p, uint32_t pixels,
                    const YCbCrFormula& f)
{
    const float* lumaRed = f.lumaRed;
    const float* lumaGreen = f.lumaGreen;
    const float* lumaBlue = f.lumaBlue;
    float reference[6];
    std::copy(f.reference, f.reference + 6, reference);
    const __m128 cbFactors = _mm_set1_ps(f.cbFactor), crFactors = _mm_set1_ps(f.crFactor);
    // Pages are mostly runs of one colour: four pixels just like the four before take the
    // codes found for those (four Y, four Cb, four Cr).
    uint8_t lastPixels[12], lastCodes[12];
    bool haveLast = false;
    const uint32_t tail = pixels % 4;
    const int64_t nextRow = f.nextRow;
    for (; pixels >= 4; pixels -= 4, p += 12, ys += 4, cbs += 4, crs += 4) {
        FetchAhead(p, nextRow);
        if (!haveLast || memcmp(p, lastPixels, 12) != 0) {
            // Built from registers: four float stores read back as one vector would stall.
            const __m128 lumas = _mm_setr_ps(lumaGreen[p[1]] + lumaBlue[p[0]] + lumaRed[p[2]],
                                             lumaGreen[p[4]] + lumaBlue[p[3]] + lumaRed[p[5]],
                                             lumaGreen[p[7]] + lumaBlue[p[6]] + lumaRed[p[8]],
                                             lumaGreen[p[10]] + lumaBlue[p[9]] + lumaRed[p[11]]);
            const __m128 blues = _mm_cvtepi32_ps(_mm_setr_epi32(p[0], p[3], p[6], p[9]));
            const __m128 reds = _mm_cvtepi32_ps(_mm_setr_epi32(p[2], p[5], p[8], p[11]));
            const __m128 cbValues = _mm_mul_ps(_mm_sub_ps(blues, lumas), cbFactors);
            const __m128 crValues = _mm_mul_ps(_mm_sub_ps(reds, lumas), crFactors);
            int32_t y[4], b[4], r[4];
            QuantizeLanes(lumas, reference[0], reference[1], 255, y);
            QuantizeLanes(cbValues, reference[2], reference[3], 127, b);
            QuantizeLanes(crValues, reference[4], reference[5], 127, r);
            for (int i = 0; i < 4; ++i) {
                lastCodes[i] = static_cast<uint8_t>(y[i]);
                lastCodes[4 + i] = static_cast<uint8_t>(b[i]);
                lastCodes[8 + i] = static_cast<uint8_t>(r[i]);
            }
            memcpy(lastPixels, p, 12);
            haveLast = true;
        }
        memcpy(ys, lastCodes, 4);
        memcpy(cbs, lastCodes + 4, 4);
        memcpy(crs, lastCodes + 8, 4);
    }
    ConvertRowPlain(ys, cbs, crs, p, tail, f);
}
#endif

#ifdef TESS_X86
// QuantizeLanes on eight values, as eight 16-bit codes (the formula keeps them in 0..256).
TESS_AVX2_INLINE __m128i QuantizeEight(__m256 value, float referenceBlack,
                                                                         float referenceWhite, int range)
{
    const __m256 scaled = _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(referenceWhite - referenceBlack), value),
                                                      _mm256_set1_ps(static_cast<float>(range))),
                                        _mm256_set1_ps(referenceBlack));
    const __m256d half = _mm256_set1_pd(0.5);
    const __m128i low = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(scaled)), half));
    const __m128i high = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(scaled, 1)), half));
    return _mm_packs_epi32(low, high);
}

// One channel of eight pixels out of their 24 bytes, loaded as a 16-byte and an 8-byte part.
TESS_AVX2_INLINE __m256 Channel(__m128i low, __m128i high, __m128i lowMask,
                                                                  __m128i highMask)
{
    const __m128i bytes = _mm_or_si128(_mm_shuffle_epi8(low, lowMask), _mm_shuffle_epi8(high, highMask));
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
}

// Eight pixels at a time. The luma's terms are the tables' own products (one rounded float
// multiplication each), added in the tables' order.
TESS_AVX2 TESS_NO_CONTRACTION void ConvertRowAvx2(uint8_t* ys, uint8_t* cbs, uint8_t* crs,
                                                                       const uint8_t* p, uint32_t pixels,
                                                                       const YCbCrFormula& f)
{
    const int64_t nextRow = f.nextRow;
    const __m256 redFactors = _mm256_set1_ps(f.coefficients[0]);
    const __m256 greenFactors = _mm256_set1_ps(f.coefficients[1]);
    const __m256 blueFactors = _mm256_set1_ps(f.coefficients[2]);
    const __m256 cbFactors = _mm256_set1_ps(f.cbFactor), crFactors = _mm256_set1_ps(f.crFactor);
    float reference[6];
    std::copy(f.reference, f.reference + 6, reference);
    // Where each channel's bytes lie in the two parts of eight pixels.
    const __m128i blueLow = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i blueHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i greenLow = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i greenHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i redLow = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i redHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1);

    // Pages are mostly runs of one colour: eight pixels just like the eight before take the
    // codes found for those. The upper half of an 8-byte load is zero, never all ones.
    __m128i lastLow = _mm_setzero_si128(), lastHigh = _mm_set1_epi8(-1);
    // Eight Y codes then eight Cb in one register, eight Cr in the low half of another.
    __m128i yCb = _mm_setzero_si128(), cr = _mm_setzero_si128();
    const uint32_t tail = pixels % 8;
    for (; pixels >= 8; pixels -= 8, p += 24, ys += 8, cbs += 8, crs += 8) {
        FetchAhead(p, nextRow);
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(low, lastLow), _mm_cmpeq_epi8(high, lastHigh));
        if (_mm_movemask_epi8(same) != 0xFFFF) {
            const __m256 blues = Channel(low, high, blueLow, blueHigh);
            const __m256 greens = Channel(low, high, greenLow, greenHigh);
            const __m256 reds = Channel(low, high, redLow, redHigh);
            const __m256 lumas = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(greens, greenFactors), _mm256_mul_ps(blues, blueFactors)),
                _mm256_mul_ps(reds, redFactors));
            const __m256 cbValues = _mm256_mul_ps(_mm256_sub_ps(blues, lumas), cbFactors);
            const __m256 crValues = _mm256_mul_ps(_mm256_sub_ps(reds, lumas), crFactors);
            const __m128i yCodes = QuantizeEight(lumas, reference[0], reference[1], 255);
            const __m128i cbCodes = QuantizeEight(cbValues, reference[2], reference[3], 127);
            const __m128i crCodes = QuantizeEight(crValues, reference[4], reference[5], 127);
            // Unsigned saturation limits the codes to 255 as QuantizeCode does.
            yCb = _mm_packus_epi16(yCodes, cbCodes);
            cr = _mm_packus_epi16(crCodes, crCodes);
            lastLow = low;
            lastHigh = high;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(ys), yCb);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cbs), _mm_unpackhi_epi64(yCb, yCb));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(crs), cr);
    }
    ConvertRowPlain(ys, cbs, crs, p, tail, f);
}

#endif

using RowConverter = void (*)(uint8_t*, uint8_t*, uint8_t*, const uint8_t*, uint32_t, const YCbCrFormula&);

RowConverter ConverterFor(CxImageTIF::YCbCrLanes lanes)
{
    if (!CxImageTIF::CanUse(lanes))
        return ConvertRowPlain;
    switch (lanes) {
#if defined(__SSE2__)
    case CxImageTIF::YCbCrLanes::Sse2:
        return ConvertRowSse2;
#endif
#ifdef TESS_X86
    case CxImageTIF::YCbCrLanes::Avx2:
        return ConvertRowAvx2;
#endif
    default:
        return ConvertRowPlain;
    }
}

// Copies a picture row (blue-green-red) into out as red-green-blue.
void CopySwappingRedBlue(uint8_t* out, const uint8_t* in, uint32_t pixels)
{
    for (uint32_t x = 0; x < pixels; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

}  // namespace

CxImageTIF::CxImageTIF() : CxImage(FORMAT_TIF)
{
    InstallQuietHandlers();
}

CxImageTIF::~CxImageTIF()
{
    CloseStream();
}

bool CxImageTIF::OpenStream(FILE* file)
{
    // The stream may be reopened on a file that already holds pages (after a
    // failed page): libtiff reads the header from the current position.
    if (fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t existingBytes = ftello(file);
    if (existingBytes < 0 || fseeko(file, 0, SEEK_SET) != 0)
        return false;

    m_file.file = file;
    m_file.lastOp = kNoOp;
    m_file.position = 0;
    m_file.size = existingBytes;

    auto readProc = [](thandle_t h, void* buffer, tmsize_t size) -> tmsize_t {
        auto* s = static_cast<FileStream*>(h);
        if (s->lastOp == kWrite)
            fseeko(s->file, 0, SEEK_CUR);
        s->lastOp = kRead;
        const size_t got = fread(buffer, 1, static_cast<size_t>(size), s->file);
        if (s->position >= 0)
            s->position += static_cast<off_t>(got);
        // A short read is the answer (end of file, or a write-only file whose header libtiff
        // probes); it must not leave the stream flagged for the writes that follow.
        if (got < static_cast<size_t>(size))
            clearerr(s->file);
        return static_cast<tmsize_t>(got);
    };
    auto writeProc = [](thandle_t h, void* buffer, tmsize_t size) -> tmsize_t {
        auto* s = static_cast<FileStream*>(h);
        if (s->refuseWrites)
            return 0;
        if (s->lastOp == kRead)
            fseeko(s->file, 0, SEEK_CUR);
        s->lastOp = kWrite;
        const size_t put = fwrite(buffer, 1, static_cast<size_t>(size), s->file);
        if (put < static_cast<size_t>(size)) {
            s->position = -1;
            s->size = -1;
        } else if (s->position >= 0) {
            s->position += static_cast<off_t>(put);
            if (s->size >= 0)
                s->size = std::max(s->size, s->position);
        }
        return static_cast<tmsize_t>(put);
    };
    auto seekProc = [](thandle_t h, toff_t offset, int whence) -> toff_t {
        auto* s = static_cast<FileStream*>(h);
        // libtiff seeks before every strip, mostly to where it already is (the end, for a new
        // strip); a real seek would flush stdio's buffer each time.
        const bool known = s->position >= 0;
        if (known && ((whence == SEEK_SET && static_cast<off_t>(offset) == s->position) ||
                      (whence == SEEK_CUR && offset == 0) ||
                      (whence == SEEK_END && offset == 0 && s->position == s->size)))
            return static_cast<toff_t>(s->position);
        s->lastOp = kNoOp;
        if (fseeko(s->file, static_cast<off_t>(offset), whence) != 0) {
            s->position = -1;
            s->size = -1;
            return static_cast<toff_t>(-1);
        }
        s->position = ftello(s->file);
        if (whence == SEEK_END && offset == 0)
            s->size = s->position;
        return static_cast<toff_t>(s->position);
    };
    auto sizeProc = [](thandle_t h) -> toff_t {
        auto* s = static_cast<FileStream*>(h);
        s->lastOp = kNoOp;
        const off_t here = ftello(s->file);
        if (here < 0 || fseeko(s->file, 0, SEEK_END) != 0)
            return 0;
        const off_t size = ftello(s->file);
        fseeko(s->file, here, SEEK_SET);
        return size < 0 ? 0 : static_cast<toff_t>(size);
    };
    // The FILE belongs to the caller: closing the stream leaves it open.
    auto closeProc = [](thandle_t) -> int { return 0; };
    auto mapProc = [](thandle_t, void**, toff_t*) -> int { return 0; };
    auto unmapProc = [](thandle_t, void*, toff_t) {};

    t_libraryMessage.clear();
    m_stream = TIFFClientOpen("tiff page", "a", &m_file, readProc, writeProc, seekProc, closeProc,
                              sizeProc, mapProc, unmapProc);
    if (!m_stream)
        return false;
    // Pages written before a failed page stay in the file; numbering goes on after them.
    if (existingBytes > 0)
        m_pageCount = TIFFNumberOfDirectories(m_stream);
    return true;
}

void CxImageTIF::CloseStream()
{
    if (m_stream)
        TIFFClose(m_stream);
    m_stream = nullptr;
    m_file = FileStream{};
    m_multipage = false;
    m_pageCount = 0;
}

// A failed page must not leave its half-made directory behind: libtiff
// flushes whatever it holds when a stream is let go, so the file refuses it.
void CxImageTIF::DiscardStream()
{
    if (m_stream) {
        m_file.refuseWrites = true;
        TIFFCleanup(m_stream);
    }
    m_stream = nullptr;
    m_file = FileStream{};
    m_multipage = false;
    m_pageCount = 0;
}

// Whole strips coded here and handed over raw: libtiff's directory comes out as with its scanlines.
bool CxImageTIF::WriteLzwStrips(TIFF* tif, uint32_t width, uint32_t height, uint32_t rowsPerStrip)
{
    if (!m_lzw)
        m_lzw.reset(new (std::nothrow) imaging::TiffLzwCoder);
    if (!m_lzw || !m_lzw->IsReady())
        return false;
    const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(m_bpp) + 7) / 8;
    const uint32_t stripRows = std::min(rowsPerStrip, height);
    const size_t stripBytes = rowBytes * stripRows;
    std::unique_ptr<uint8_t[]> strip = Allocate(stripBytes);
    std::unique_ptr<uint8_t[]> coded = Allocate(imaging::TiffLzwCoder::CodedSizeBound(stripBytes));
    if (!strip || !coded)
        return false;

    // Samples of 8 bits and more go with the horizontal predictor (see EncodeBody).
    const imaging::LzwStripRows kind = m_bpp == 24  ? imaging::LzwStripRows::SwappedDifferences
                                       : m_bpp == 8 ? imaging::LzwStripRows::Differences
                                                    : imaging::LzwStripRows::AsTheyAre;
    tstrip_t stripNumber = 0;
    for (uint32_t y = 0; y < height; y += stripRows, ++stripNumber) {
        const uint32_t k = std::min(stripRows, height - y);
        imaging::PrepareLzwStripRows(strip.get(), GetRow(static_cast<int>(height - 1 - y)), -m_stride, k,
                                     rowBytes, kind);
        const size_t codedBytes = m_lzw->CodeStrip(strip.get(), rowBytes * k, coded.get());
        if (TIFFWriteRawStrip(tif, stripNumber, coded.get(), static_cast<tmsize_t>(codedBytes)) == -1)
            return false;
    }
    return true;
}

// Coded straight from the picture's rows, which need no assembling, and handed over raw likewise.
bool CxImageTIF::WriteG4Strips(TIFF* tif, uint32_t width, uint32_t height, uint32_t rowsPerStrip)
{
    try {
        imaging::G4StripCoder coder(width);
        std::vector<uint8_t> strip;
        tstrip_t stripNumber = 0;
        for (uint32_t y = 0; y < height; y += rowsPerStrip, ++stripNumber) {
            const uint32_t rows = std::min(rowsPerStrip, height - y);
            strip.clear();
            // The picture runs bottom-up: the strip's top row is its row height-1-y.
            coder.CodeStrip(GetRow(static_cast<int>(height - 1 - y)), -m_stride, rows, strip);
            if (TIFFWriteRawStrip(tif, stripNumber, strip.data(), static_cast<tmsize_t>(strip.size())) == -1)
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CxImageTIF::Fail(const char* text)
{
    SetLastError(text);
    m_libraryMessage = t_libraryMessage;
    DiscardStream();
    return false;
}

bool CxImageTIF::Encode(FILE* file, bool append)
{
    if (!file)
        return Fail("null file handler");
    if (!IsValid())
        return Fail("null image!!!");
    if (!m_stream && !OpenStream(file))
        return Fail("initialization fail");

    m_multipage = append || m_pageCount > 0;
    const int page = ++m_pageCount;
    if (!EncodeBody(m_stream, m_multipage, page, page))
        return Fail("Error saving TIFF file");

    if (append) {
        // The file holds every finished page, also if the program ends before the session.
        if (!TIFFWriteDirectory(m_stream) || fflush(file) != 0)
            return Fail("Error saving TIFF directory");
        return true;
    }
    if (!TIFFFlush(m_stream))
        return Fail("Error saving TIFF directory");
    CloseStream();
    return true;
}

bool CxImageTIF::EncodeBody(TIFF* tif, bool multipage, int page, int pageCount)
{
    if (!tif || !IsValid())
        return false;
    const uint32_t width = static_cast<uint32_t>(m_width);
    const uint32_t height = static_cast<uint32_t>(m_height);
    const int bpp = m_bpp;
    const uint16_t samples = bpp == 24 ? 3 : 1;
    const uint16_t bitsPerSample = static_cast<uint16_t>(bpp / samples);
    const int paletteEntries = bpp <= 8 ? std::min(GetPaletteSize(), 1 << bpp) : 0;

    uint16_t photometric = PHOTOMETRIC_RGB;
    if (bpp == 1) {
        // Bilevel pages are stored with 0 = white whatever the palette order.
        if (paletteEntries >= 2 && imaging::GreyLevel(m_palette[0]) < imaging::GreyLevel(m_palette[1])) {
            std::swap(m_palette[0], m_palette[1]);
            // Eight bytes at a time: a byte loop is not vectorised at this optimisation level.
            uint8_t* p = m_pixels.data();
            const size_t size = m_pixels.size();
            size_t i = 0;
            for (; i + 8 <= size; i += 8) {
                uint64_t word;
                memcpy(&word, p + i, 8);
                word = ~word;
                memcpy(p + i, &word, 8);
            }
            for (; i < size; ++i)
                p[i] = static_cast<uint8_t>(~p[i]);
        }
        photometric = PHOTOMETRIC_MINISWHITE;
    } else if (bpp == 4 || bpp == 8) {
        photometric = PHOTOMETRIC_MINISBLACK;
        for (int i = 0; i < paletteEntries; ++i) {
            const imaging::RGBQuad& c = m_palette[i];
            if (c.rgbRed != i || c.rgbGreen != c.rgbRed || c.rgbBlue != c.rgbRed) {
                photometric = PHOTOMETRIC_PALETTE;
                break;
            }
        }
    }

    uint16_t mapRed[256] = {}, mapGreen[256] = {}, mapBlue[256] = {};
    for (int i = 0; i < paletteEntries; ++i) {
        mapRed[i] = static_cast<uint16_t>(m_palette[i].rgbRed * 257);
        mapGreen[i] = static_cast<uint16_t>(m_palette[i].rgbGreen * 257);
        mapBlue[i] = static_cast<uint16_t>(m_palette[i].rgbBlue * 257);
    }

    bool ok = true;
    ok &= TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) == 1;
    ok &= TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) == 1;
    ok &= TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) == 1;
    ok &= TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample) == 1;
    ok &= TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1;
    ok &= TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1;
    ok &= TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1;
    ok &= TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<double>(GetXDPI())) == 1;
    ok &= TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<double>(GetYDPI())) == 1;
    if (multipage) {
        char pageName[32];
        snprintf(pageName, sizeof pageName, "Page %d", page);
        ok &= TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) == 1;
        ok &= TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page),
                           static_cast<uint16_t>(pageCount)) == 1;
        ok &= TIFFSetField(tif, TIFFTAG_PAGENAME, pageName) == 1;
    } else {
        ok &= TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0) == 1;
    }
    if (photometric == PHOTOMETRIC_PALETTE)
        ok &= TIFFSetField(tif, TIFFTAG_COLORMAP, mapRed, mapGreen, mapBlue) == 1;

    uint32_t codec;
    if (HasCodecOption(FORMAT_TIF))
        codec = GetCodecOption(FORMAT_TIF);
    else if (bpp == 1)
        codec = COMPRESSION_CCITTFAX4;
    else if (bpp == 4 || bpp == 8)
        codec = COMPRESSION_LZW;
    else if (bpp == 24)
        codec = TIFF_JPEG_YCBCR;
    else
        codec = COMPRESSION_NONE;
    const uint16_t compression =
        static_cast<uint16_t>(codec == TIFF_JPEG_YCBCR ? COMPRESSION_JPEG : codec);
    ok &= TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) == 1;

    if (codec == COMPRESSION_LZW && bpp >= 8) {
        ok &= TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) == 1;
    } else if (codec == COMPRESSION_JPEG) {
        ok &= TIFFSetField(tif, TIFFTAG_JPEGQUALITY, static_cast<int>(GetJpegQuality())) == 1;
    } else if (codec == TIFF_JPEG_YCBCR && photometric == PHOTOMETRIC_RGB) {
        InitYCbCr();
        ok &= TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RAW) == 1;
        ok &= TIFFSetField(tif, TIFFTAG_REFERENCEBLACKWHITE, m_refBlackWhite) == 1;
        ok &= TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, static_cast<uint16_t>(m_horizSubsampling),
                           static_cast<uint16_t>(m_vertSubsampling)) == 1;
        ok &= TIFFSetField(tif, TIFFTAG_YCBCRPOSITIONING, YCBCRPOSITION_CENTERED) == 1;
        ok &= TIFFSetField(tif, TIFFTAG_YCBCRCOEFFICIENTS, m_coefficients) == 1;
        ok &= TIFFSetField(tif, TIFFTAG_JPEGQUALITY, static_cast<int>(GetJpegQuality())) == 1;
        photometric = PHOTOMETRIC_YCBCR;
    } else if (codec == TIFF_JPEG_YCBCR) {
        ok &= TIFFSetField(tif, TIFFTAG_JPEGQUALITY, static_cast<int>(GetJpegQuality())) == 1;
    }
    ok &= TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) == 1;

    // libtiff's JPEG codec already rounds its default to whole 8-row blocks.
    const uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    ok &= TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) == 1;
    if (!ok)
        return false;

    if (photometric == PHOTOMETRIC_YCBCR)
        return WriteYCbCrStrips(tif, width, height, rowsPerStrip);
    if (codec == COMPRESSION_LZW && m_stripCoder == StripCoder::Kit && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24))
        return WriteLzwStrips(tif, width, height, rowsPerStrip);
    if (codec == COMPRESSION_CCITTFAX4 && bpp == 1 && m_stripCoder == StripCoder::Kit)
        return WriteG4Strips(tif, width, height, rowsPerStrip);

    const size_t stride = static_cast<size_t>(m_stride);
    std::unique_ptr<uint8_t[]> row = Allocate(stride);
    if (!row)
        return false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* source = GetRow(static_cast<int>(height - 1 - y));
        if (bpp == 24)
            CopySwappingRedBlue(row.get(), source, width);
        else
            memcpy(row.get(), source, stride);
        if (TIFFWriteScanline(tif, row.get(), y, 0) == -1)
            return false;
    }
    return true;
}

void CxImageTIF::InitYCbCr()
{
    m_horizSubsampling = 1;
    m_vertSubsampling = 1;
    const float reference[6] = {0, 255, 128, 255, 128, 255};
    std::copy(reference, reference + 6, m_refBlackWhite);
    m_coefficients[0] = 0.299f;
    m_coefficients[1] = 0.587f;
    m_coefficients[2] = 0.114f;
    for (int i = 0; i < 256; ++i) {
        m_lumaRed[i] = m_coefficients[0] * static_cast<float>(i);
        m_lumaGreen[i] = m_coefficients[1] * static_cast<float>(i);
        m_lumaBlue[i] = m_coefficients[2] * static_cast<float>(i);
    }
    m_cbFactor = 1.0f / (2 - 2 * m_coefficients[2]);
    m_crFactor = 1.0f / (2 - 2 * m_coefficients[0]);
    m_lumaOfBlack = QuantizeCode(0, 0, 255, 255);
}

void CxImageTIF::ConvertClump(uint8_t*& output, const uint8_t* firstPixel, uint32_t rows,
                              uint32_t columns)
{
    // Locals throughout: byte stores may alias any member, which would reload them per pixel.
    uint8_t* out = output;
    const uint32_t h = static_cast<uint32_t>(m_horizSubsampling);
    const uint32_t v = static_cast<uint32_t>(m_vertSubsampling);
    const float* lumaRed = m_lumaRed;
    const float* lumaGreen = m_lumaGreen;
    const float* lumaBlue = m_lumaBlue;
    const float cbFactor = m_cbFactor, crFactor = m_crFactor;
    const float yBlack = m_refBlackWhite[0], yWhite = m_refBlackWhite[1];
    const uint8_t pad = static_cast<uint8_t>(m_lumaOfBlack);
    const int64_t rowStride = m_stripRowStride;

    float cbSum = 0, crSum = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* p = firstPixel + static_cast<int64_t>(r) * rowStride;
        for (uint32_t c = 0; c < columns; ++c, p += 3) {
            const int blue = p[0], green = p[1], red = p[2];
            const float luma = lumaGreen[green] + lumaBlue[blue] + lumaRed[red];
            cbSum += (static_cast<float>(blue) - luma) * cbFactor;
            crSum += (static_cast<float>(red) - luma) * crFactor;
            *out++ = static_cast<uint8_t>(QuantizeCode(luma, yBlack, yWhite, 255));
        }
        for (uint32_t c = columns; c < h; ++c)
            *out++ = pad;
    }
    for (uint32_t r = rows; r < v; ++r)
        for (uint32_t c = 0; c < h; ++c)
            *out++ = pad;
    const float pixels = static_cast<float>(rows * columns);
    *out++ = static_cast<uint8_t>(QuantizeCode(cbSum / pixels, m_refBlackWhite[2], m_refBlackWhite[3], 127));
    *out++ = static_cast<uint8_t>(QuantizeCode(crSum / pixels, m_refBlackWhite[4], m_refBlackWhite[5], 127));
    output = out;
}

bool CxImageTIF::CanUse(YCbCrLanes lanes)
{
    switch (lanes) {
    case YCbCrLanes::Plain:
        return true;
    case YCbCrLanes::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case YCbCrLanes::Avx2:
#ifdef TESS_X86
        return imaging::ProcessorRuns(YCbCrLanes::Avx2);
#else
        return false;
#endif
    }
    return false;
}

CxImageTIF::YCbCrLanes CxImageTIF::BestYCbCrLanes()
{
    static const YCbCrLanes best = CanUse(YCbCrLanes::Avx2)   ? YCbCrLanes::Avx2
                                   : CanUse(YCbCrLanes::Sse2) ? YCbCrLanes::Sse2
                                                              : YCbCrLanes::Plain;
    return best;
}

void CxImageTIF::ConvertStripToPlanes(uint8_t* y, uint8_t* cb, uint8_t* cr, size_t planeStride,
                                      const uint8_t* topRowPixel, int64_t rowStride, uint32_t rows, uint32_t width,
                                      YCbCrLanes lanes)
{
    // The ways of finding the codes were checked against ConvertClump over all 2^24 colours.
    YCbCrFormula formula{m_lumaRed, m_lumaGreen, m_lumaBlue, {}, m_cbFactor, m_crFactor, {}, rowStride};
    std::copy(m_coefficients, m_coefficients + 3, formula.coefficients);
    std::copy(m_refBlackWhite, m_refBlackWhite + 6, formula.reference);
    const RowConverter convert = ConverterFor(lanes);
    for (uint32_t r = 0; r < rows; ++r, y += planeStride, cb += planeStride, cr += planeStride)
        convert(y, cb, cr, topRowPixel + static_cast<int64_t>(r) * rowStride, width, formula);
}

void CxImageTIF::ConvertStrip(uint8_t* out, const uint8_t* topRowPixel, int64_t rowStride, uint32_t rows,
                              uint32_t width, YCbCrLanes lanes)
{
    const uint32_t h = static_cast<uint32_t>(m_horizSubsampling);
    const uint32_t v = static_cast<uint32_t>(m_vertSubsampling);
    m_stripRowStride = rowStride;

    if (h == 1 && v == 1) {
        // Clumps of one pixel: the planes' codes woven together, a piece of a row at a time.
        constexpr uint32_t kPiece = 512;
        uint8_t codes[3][kPiece];
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* row = topRowPixel + static_cast<int64_t>(r) * rowStride;
            for (uint32_t x = 0; x < width; x += kPiece) {
                const uint32_t pixels = std::min(kPiece, width - x);
                ConvertStripToPlanes(codes[0], codes[1], codes[2], kPiece, row + 3 * static_cast<size_t>(x),
                                     rowStride, 1, pixels, lanes);
                for (uint32_t i = 0; i < pixels; ++i, out += 3) {
                    out[0] = codes[0][i];
                    out[1] = codes[1][i];
                    out[2] = codes[2][i];
                }
            }
        }
        return;
    }

    auto walkGroup = [&](const uint8_t* groupStart, uint32_t clumpRows) {
        const uint8_t* p = groupStart;
        uint32_t x = width;
        for (; x >= h; x -= h, p += 3 * h)
            ConvertClump(out, p, clumpRows, h);
        if (x > 0)
            ConvertClump(out, p, clumpRows, x);
    };

    const uint8_t* group = topRowPixel;
    uint32_t left = rows;
    for (; left >= v; left -= v, group += static_cast<int64_t>(v) * m_stripRowStride)
        walkGroup(group, v);
    if (left > 0)
        walkGroup(group, left);
}

bool CxImageTIF::WriteYCbCrStrips(TIFF* tif, uint32_t width, uint32_t height, uint32_t rowsPerStrip)
{
    const uint32_t h = static_cast<uint32_t>(m_horizSubsampling);
    const uint32_t v = static_cast<uint32_t>(m_vertSubsampling);
    const uint32_t roundedWidth = RoundUpToMultiple(width, h);
    const uint32_t roundedHeight = RoundUpToMultiple(height, v);
    const uint32_t stripRows = std::min(rowsPerStrip, roundedHeight);
    const uint32_t roundedStripRows = RoundUpToMultiple(stripRows, v);
    const YCbCrLanes lanes = BestYCbCrLanes();

    if (h == 1 && v == 1 && m_stripCoder == StripCoder::Kit) {
        imaging::TiffJpegStrips jpeg;
        if (!jpeg.Begin(tif, width, stripRows, static_cast<int>(GetJpegQuality())))
            return false;
        uint32_t y = height;
        tstrip_t stripNumber = 0;
        while (y > 0) {
            const uint32_t k = std::min(y, stripRows);
            // The top k rows still to write, read straight from the bottom-up picture.
            ConvertStripToPlanes(jpeg.Plane(0), jpeg.Plane(1), jpeg.Plane(2), jpeg.Stride(),
                                 GetRow(static_cast<int>(y - 1)), -m_stride, k, width, lanes);
            if (!jpeg.WriteStrip(tif, stripNumber, k))
                return false;
            ++stripNumber;
            y -= k;
        }
        return true;
    }

    const size_t samples = static_cast<size_t>(roundedStripRows) * roundedWidth;
    std::unique_ptr<uint8_t[]> strip = Allocate(samples + 2 * (samples / (h * v)));
    if (!strip)
        return false;

    uint32_t y = height;
    tstrip_t stripNumber = 0;
    while (y > 0) {
        const uint32_t k = std::min(y, stripRows);
        // The top k rows still to write, read straight from the bottom-up picture.
        ConvertStrip(strip.get(), GetRow(static_cast<int>(y - 1)), -m_stride, k, width, lanes);
        const size_t stripSamples = static_cast<size_t>(RoundUpToMultiple(k, v)) * roundedWidth;
        const size_t stripBytes = stripSamples + 2 * (stripSamples / (h * v));
        if (TIFFWriteEncodedStrip(tif, stripNumber, strip.get(), static_cast<tmsize_t>(stripBytes)) == -1)
            return false;
        ++stripNumber;
        y -= k;
    }
    return true;
}

bool SaveTiffFile(CxImage& picture, const char* path)
{
    if (!path || !*path) {
        picture.SetLastError("null file name");
        return false;
    }
    if (!picture.IsValid()) {
        picture.SetLastError("null image!!!");
        return false;
    }
    // Fewer, larger writes: stdio's default is a few KiB, and glibc keeps that size when it is
    // given a size but no buffer. The buffer outlives the FILE.
    constexpr size_t kBufferBytes = 1 << 20;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferBytes]);
    FILE* file = fopen(path, "wbe");
    if (!file) {
        picture.SetLastError("Can't create file");
        return false;
    }
    if (buffer)
        setvbuf(file, buffer.get(), _IOFBF, kBufferBytes);
    CxImageTIF encoder;
    encoder.TransferPictureFrom(picture);
    bool ok = encoder.Encode(file, false);
    picture.TransferPictureFrom(encoder);
    if (fclose(file) != 0 && ok) {
        ok = false;
        encoder.SetLastError("Error saving TIFF file");
    }
    if (!ok) {
        picture.SetLastError(encoder.GetLastError());
        remove(path);
    }
    return ok;
}
