#include "imaging/tiff_jpeg_strips.h"

#include "imaging/jpeg_fdct.h"

#include <tiffio.h>

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace imaging {

namespace {

constexpr int kComponents = 3;
constexpr uint32_t kBlock = DCTSIZE;
// libtiff's codec refuses wider pages and taller strips before libjpeg sees them.
constexpr uint32_t kLargestSegment = 65535;
static_assert(sizeof(JCOEF) == sizeof(int16_t), "coefficients are written as 16-bit values");

void MarkQuantTables(jpeg_compress_struct& cinfo, boolean sent)
{
    for (int i = 0; i < 2; ++i)
        if (cinfo.quant_tbl_ptrs[i])
            cinfo.quant_tbl_ptrs[i]->sent_table = sent;
}

void MarkHuffmanTables(jpeg_compress_struct& cinfo, boolean sent)
{
    for (int i = 0; i < 2; ++i) {
        if (cinfo.dc_huff_tbl_ptrs[i])
            cinfo.dc_huff_tbl_ptrs[i]->sent_table = sent;
        if (cinfo.ac_huff_tbl_ptrs[i])
            cinfo.ac_huff_tbl_ptrs[i]->sent_table = sent;
    }
}

}  // namespace

// Plain data only: libjpeg leaves its calls by longjmp, which runs no destructor on the way.
struct TiffJpegStrips::State {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_destination_mgr destination;
    std::jmp_buf jump;
    TIFF* tif = nullptr;
    bool created = false;
    uint32_t width = 0;
    uint32_t stripRows = 0;
    size_t stride = 0;
    uint8_t* planes = nullptr;
    // The stream being made, grown as libjpeg fills it and kept from strip to strip.
    uint8_t* stream = nullptr;
    size_t capacity = 0;
    size_t used = 0;
    // The stream of the last strip of one colour throughout, which its colour and height give
    // again byte for byte.
    uint8_t* blank = nullptr;
    size_t blankBytes = 0;
    uint32_t blankRows = 0;
    uint8_t blankCodes[kComponents] = {};
    // The page's two quantisation tables (luminance, chrominance) as the transform divides.
    JpegQuantiser quantisers[2];

    State()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&destination, 0, sizeof destination);
    }
    ~State()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(stream);
        std::free(planes);
        std::free(blank);
    }

    static State& Of(j_common_ptr cinfo) { return *static_cast<State*>(cinfo->client_data); }

    // As libtiff's codec does: the text to libtiff's handlers, then back out of libjpeg.
    [[noreturn]] static void LeaveOnError(j_common_ptr cinfo)
    {
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        State& s = Of(cinfo);
        TIFFErrorExtR(s.tif, "JPEGLib", "%s", text);
        jpeg_abort(cinfo);
        std::longjmp(s.jump, 1);
    }
    static void Warn(j_common_ptr cinfo)
    {
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        TIFFWarningExtR(Of(cinfo).tif, "JPEGLib", "%s", text);
    }

    static void StartStream(j_compress_ptr cinfo)
    {
        State& s = Of(reinterpret_cast<j_common_ptr>(cinfo));
        s.used = 0;
        s.destination.next_output_byte = s.stream;
        s.destination.free_in_buffer = s.capacity;
    }
    // Called when the whole buffer is full.
    static boolean GrowStream(j_compress_ptr cinfo)
    {
        State& s = Of(reinterpret_cast<j_common_ptr>(cinfo));
        const size_t grown = s.capacity * 2;
        auto* bigger = static_cast<uint8_t*>(std::realloc(s.stream, grown));
        if (!bigger)
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
        s.stream = bigger;
        s.destination.next_output_byte = bigger + s.capacity;
        s.destination.free_in_buffer = grown - s.capacity;
        s.capacity = grown;
        return TRUE;
    }
    static void EndStream(j_compress_ptr cinfo)
    {
        State& s = Of(reinterpret_cast<j_common_ptr>(cinfo));
        s.used = s.capacity - s.destination.free_in_buffer;
    }
};

TiffJpegStrips::TiffJpegStrips() = default;
TiffJpegStrips::~TiffJpegStrips() = default;

uint8_t* TiffJpegStrips::Plane(int component) const
{
    return m_state->planes + static_cast<size_t>(component) * m_state->stride * m_state->stripRows;
}

size_t TiffJpegStrips::Stride() const
{
    return m_state->stride;
}

bool TiffJpegStrips::Begin(TIFF* tif, uint32_t width, uint32_t stripRows, int quality)
{
    static const char kModule[] = "TiffJpegStrips";
    if (width == 0 || stripRows == 0 || width > kLargestSegment || stripRows > kLargestSegment) {
        TIFFErrorExtR(tif, kModule, "Strip/tile too large for JPEG");
        return false;
    }
    m_state.reset(new (std::nothrow) State);
    if (!m_state) {
        TIFFErrorExtR(tif, kModule, "Out of memory");
        return false;
    }
    State& s = *m_state;
    s.tif = tif;
    s.width = width;
    s.stripRows = stripRows;
    // Whole blocks across: the transform reads the samples past the last pixel.
    s.stride = (static_cast<size_t>(width) + kBlock - 1) / kBlock * kBlock;
    s.planes = static_cast<uint8_t*>(std::malloc(kComponents * s.stride * stripRows));
    s.capacity = 64 * 1024;
    s.stream = static_cast<uint8_t*>(std::malloc(s.capacity));
    if (!s.planes || !s.stream) {
        TIFFErrorExtR(tif, kModule, "Out of memory");
        return false;
    }

    jpeg_compress_struct& cinfo = s.cinfo;
    cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = State::LeaveOnError;
    s.errors.output_message = State::Warn;
    cinfo.client_data = &s;
    if (setjmp(s.jump))
        return false;
    jpeg_create_compress(&cinfo);
    s.created = true;
    s.destination.init_destination = State::StartStream;
    s.destination.empty_output_buffer = State::GrowStream;
    s.destination.term_destination = State::EndStream;
    cinfo.dest = &s.destination;

    // The page's settings as libtiff's codec makes them for YCbCr samples of 8 bits.
    cinfo.input_components = kComponents;
    cinfo.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    cinfo.num_scans = 0;
    cinfo.scan_info = nullptr;
    cinfo.data_precision = 8;

    // The tables-only stream: the quantisation tables of this quality and the standard Huffman
    // tables, luminance and chrominance.
    jpeg_set_quality(&cinfo, quality, FALSE);
    jpeg_suppress_tables(&cinfo, TRUE);
    MarkQuantTables(cinfo, FALSE);
    MarkHuffmanTables(cinfo, FALSE);
    jpeg_write_tables(&cinfo);
    for (int i = 0; i < 2; ++i)
        s.quantisers[i].Set(cinfo.quant_tbl_ptrs[i]->quantval);
    return TIFFSetField(tif, TIFFTAG_JPEGTABLES, static_cast<uint32_t>(s.used), s.stream) == 1;
}

namespace {

// Whether every plane holds one code throughout its first rows rows (of width samples), and
// which codes.
bool OneColour(const uint8_t* planes, size_t planeBytes, size_t stride, uint32_t width, uint32_t rows,
               uint8_t codes[kComponents])
{
    for (int c = 0; c < kComponents; ++c) {
        const uint8_t* first = planes + c * planeBytes;
        if (width > 1 && std::memcmp(first, first + 1, width - 1) != 0)
            return false;
        for (uint32_t r = 1; r < rows; ++r)
            if (std::memcmp(first + r * stride, first, width) != 0)
                return false;
        codes[c] = first[0];
    }
    return true;
}

}  // namespace

bool TiffJpegStrips::WriteStrip(TIFF* tif, uint32_t strip, uint32_t rows)
{
    State& s = *m_state;
    if (rows == 0 || rows > s.stripRows)
        return false;
    s.tif = tif;
    const size_t planeBytes = s.stride * s.stripRows;

    // Pages are mostly blank paper, and even a blank strip takes libjpeg's coding every time.
    uint8_t codes[kComponents];
    const bool oneColour = OneColour(s.planes, planeBytes, s.stride, s.width, rows, codes);
    if (oneColour && s.blank && s.blankRows == rows && std::memcmp(codes, s.blankCodes, kComponents) == 0)
        return TIFFWriteRawStrip(tif, strip, s.blank, static_cast<tmsize_t>(s.blankBytes)) != -1;

    // Past the last pixel each row goes on with its last sample, and the last block row with
    // the strip's last row, as libjpeg pads scanlines it is given.
    if (s.stride > s.width)
        for (int c = 0; c < kComponents; ++c)
            for (uint32_t r = 0; r < rows; ++r) {
                uint8_t* row = s.planes + c * planeBytes + r * s.stride;
                std::memset(row + s.width, row[s.width - 1], s.stride - s.width);
            }
    if (!Compress(rows))
        return false;

    if (oneColour) {
        auto* kept = static_cast<uint8_t*>(std::realloc(s.blank, s.used));
        if (kept) {
            std::memcpy(kept, s.stream, s.used);
            s.blank = kept;
            s.blankBytes = s.used;
            s.blankRows = rows;
            std::memcpy(s.blankCodes, codes, kComponents);
        }
    }
    return TIFFWriteRawStrip(tif, strip, s.stream, static_cast<tmsize_t>(s.used)) != -1;
}

bool TiffJpegStrips::Compress(uint32_t rows)
{
    State& s = *m_state;
    const size_t planeBytes = s.stride * s.stripRows;
    jpeg_compress_struct& cinfo = s.cinfo;
    if (setjmp(s.jump))
        return false;
    cinfo.image_width = s.width;
    cinfo.image_height = rows;
    cinfo.input_components = kComponents;
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    cinfo.comp_info[0].h_samp_factor = 1;
    cinfo.comp_info[0].v_samp_factor = 1;
    cinfo.write_JFIF_header = FALSE;
    cinfo.write_Adobe_marker = FALSE;
    cinfo.optimize_coding = FALSE;

    // The kit transforms and quantises, libjpeg writes the markers and codes the coefficients.
    const JDIMENSION across = static_cast<JDIMENSION>(s.stride / kBlock);
    const JDIMENSION down = (rows + kBlock - 1) / kBlock;
    jvirt_barray_ptr coefficients[kComponents];
    for (int c = 0; c < kComponents; ++c)
        coefficients[c] = (*cinfo.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                            FALSE, across, down, down);
    jpeg_write_coefficients(&cinfo, coefficients);
    // That marked every table to be written again; the strip only names them, as they are in
    // JPEGTables already. The frame header goes out in jpeg_finish_compress.
    MarkQuantTables(cinfo, TRUE);
    MarkHuffmanTables(cinfo, TRUE);

    for (int c = 0; c < kComponents; ++c) {
        const JpegQuantiser& quantiser = s.quantisers[cinfo.comp_info[c].quant_tbl_no == 0 ? 0 : 1];
        JBLOCKARRAY blocks = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                               coefficients[c], 0, down, TRUE);
        const uint8_t* plane = s.planes + c * planeBytes;
        for (JDIMENSION by = 0; by < down; ++by) {
            // The last block row goes on with the strip's last row, as libjpeg pads an image.
            const uint8_t* rowsOf[kBlock];
            for (uint32_t r = 0; r < kBlock; ++r) {
                const uint32_t row = by * kBlock + r < rows ? by * kBlock + r : rows - 1;
                rowsOf[r] = plane + row * s.stride;
            }
            QuantiseBlocks(rowsOf, across, quantiser, reinterpret_cast<int16_t*>(blocks[by][0]));
        }
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace imaging
