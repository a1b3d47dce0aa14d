// The kit's transform and quantisation against libjpeg's own coefficients, read back out of
// streams libjpeg made from the same samples, for every quality's tables.
#include "imaging/jpeg_fdct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using imaging::FdctKernel;
using imaging::JpegQuantiser;

const FdctKernel kKernels[] = {FdctKernel::Plain, FdctKernel::Avx2};

const char* KernelName(FdctKernel kernel) { return kernel == FdctKernel::Plain ? "plain" : "avx2"; }

// Every table libjpeg makes from a quality: luminance and chrominance, with steps capped at 255
// (forced baseline) or not (16-bit steps below quality 25).
struct Table {
    int quality;
    bool baseline;
    int slot;
    std::string Name() const
    {
        return "quality " + std::to_string(quality) + (baseline ? " baseline" : "") + " table " +
               std::to_string(slot);
    }
};

std::vector<Table> EveryTable()
{
    std::vector<Table> tables;
    for (int quality = 1; quality <= 100; ++quality)
        for (bool baseline : {false, true})
            for (int slot : {0, 1})
                tables.push_back({quality, baseline, slot});
    return tables;
}

// libjpeg's caution about 16-bit tables, expected below quality 25, kept off the test's output.
void Quiet(j_common_ptr) {}

void SetDefaults(jpeg_compress_struct& cinfo, int width, const Table& table)
{
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = 8;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_set_quality(&cinfo, table.quality, table.baseline ? TRUE : FALSE);
    cinfo.comp_info[0].quant_tbl_no = table.slot;
}

JpegQuantiser QuantiserOf(const Table& table)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    errors.output_message = Quiet;
    jpeg_create_compress(&cinfo);
    SetDefaults(cinfo, 8, table);
    JpegQuantiser quantiser;
    quantiser.Set(cinfo.quant_tbl_ptrs[table.slot]->quantval);
    jpeg_destroy_compress(&cinfo);
    return quantiser;
}

// One row of blocks side by side, 8 rows of width samples.
struct BlockRow {
    int width = 0;
    std::vector<uint8_t> samples;  // 8 rows of width
    void Add(const uint8_t block[64])
    {
        std::vector<uint8_t> grown(static_cast<size_t>(8) * (width + 8));
        for (int r = 0; r < 8; ++r) {
            std::copy_n(samples.begin() + r * width, width, grown.begin() + r * (width + 8));
            std::copy_n(block + 8 * r, 8, grown.begin() + r * (width + 8) + width);
        }
        samples.swap(grown);
        width += 8;
    }
    void Rows(const uint8_t* rows[8], int at = 0) const
    {
        for (int r = 0; r < 8; ++r)
            rows[r] = samples.data() + r * width + at;
    }
};

// Blocks at the transform's extremes and blocks like a page's: the sign pattern of every basis
// function in black and white and inverted (each coefficient at its largest), flat black, grey
// and white, one spike on either, checkerboards and ramps, strokes on paper, and noise.
BlockRow Fixture()
{
    BlockRow row;
    uint8_t block[64];
    const double pi = std::acos(-1.0);
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u)
            for (bool inverted : {false, true}) {
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        const double basis = std::cos((2 * x + 1) * u * pi / 16) * std::cos((2 * y + 1) * v * pi / 16);
                        block[8 * y + x] = (basis >= 0) != inverted ? 255 : 0;
                    }
                row.Add(block);
            }
    for (int value : {0, 1, 127, 128, 254, 255}) {
        std::fill_n(block, 64, static_cast<uint8_t>(value));
        row.Add(block);
        for (int at : {0, 9, 63}) {
            block[at] = static_cast<uint8_t>(255 - value);
            row.Add(block);
            block[at] = static_cast<uint8_t>(value);
        }
    }
    for (int i = 0; i < 64; ++i)
        block[i] = ((i / 8 + i % 8) & 1) ? 255 : 0;
    row.Add(block);
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<uint8_t>(i % 8 * 36);
    row.Add(block);
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<uint8_t>(i * 4);
    row.Add(block);
    uint32_t noise = 2024;
    auto next = [&noise] { return noise = noise * 1664525u + 1013904223u; };
    for (int n = 0; n < 150; ++n) {
        for (int i = 0; i < 64; ++i)
            block[i] = static_cast<uint8_t>(next() >> 24);
        row.Add(block);
        std::fill_n(block, 64, 255);
        for (int k = next() >> 28; k >= 0; --k)
            block[(next() >> 24) & 63] = static_cast<uint8_t>(next() >> 26);
        row.Add(block);
    }
    return row;
}

// The coefficients libjpeg writes for the row's blocks, read back out of its stream.
std::vector<int16_t> LibjpegCoefficients(const BlockRow& row, const Table& table)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    errors.output_message = Quiet;
    jpeg_create_compress(&cinfo);
    unsigned char* stream = nullptr;
    unsigned long bytes = 0;
    jpeg_mem_dest(&cinfo, &stream, &bytes);
    SetDefaults(cinfo, row.width, table);
    jpeg_start_compress(&cinfo, TRUE);
    for (int r = 0; r < 8; ++r) {
        JSAMPROW line = const_cast<JSAMPROW>(row.samples.data() + r * row.width);
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    jpeg_decompress_struct dinfo;
    dinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&dinfo);
    jpeg_mem_src(&dinfo, stream, bytes);
    jpeg_read_header(&dinfo, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&dinfo);
    JBLOCKARRAY blocks =
        (*dinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&dinfo), arrays[0], 0, 1, FALSE);
    std::vector<int16_t> coefficients(static_cast<size_t>(row.width) * 8);
    for (int b = 0; b < row.width / 8; ++b)
        for (int i = 0; i < 64; ++i)
            coefficients[64 * b + i] = blocks[0][b][i];
    jpeg_finish_decompress(&dinfo);
    jpeg_destroy_decompress(&dinfo);
    std::free(stream);
    return coefficients;
}

}  // namespace

// Each build, block by block, and the row as the strips take it (flat blocks in closed form),
// give libjpeg's coefficients for every table.
TEST(JpegFdct, CoefficientsAreLibjpegsForEveryTable)
{
    const BlockRow row = Fixture();
    const size_t blocks = static_cast<size_t>(row.width) / 8;
    for (const Table& table : EveryTable()) {
        SCOPED_TRACE(table.Name());
        const std::vector<int16_t> expected = LibjpegCoefficients(row, table);
        const JpegQuantiser quantiser = QuantiserOf(table);

        std::vector<int16_t> ours(expected.size());
        const uint8_t* rows[8];
        row.Rows(rows);
        imaging::QuantiseBlocks(rows, blocks, quantiser, ours.data());
        ASSERT_EQ(ours, expected);

        for (FdctKernel kernel : kKernels) {
            if (!imaging::FdctKernelAvailable(kernel))
                continue;
            SCOPED_TRACE(KernelName(kernel));
            for (size_t b = 0; b < blocks; ++b) {
                row.Rows(rows, static_cast<int>(8 * b));
                int16_t block[64];
                ASSERT_TRUE(imaging::TransformBlockWith(kernel, rows, quantiser, block));
                ASSERT_TRUE(std::equal(block, block + 64, expected.begin() + 64 * b)) << "block " << b;
            }
        }
    }
}

// The closed form of a block of one value is what the transform makes of it: every value, every
// table, every build.
TEST(JpegFdct, FlatBlocksMatchTheTransform)
{
    uint8_t samples[64];
    const uint8_t* rows[8];
    for (int r = 0; r < 8; ++r)
        rows[r] = samples + 8 * r;
    for (const Table& table : EveryTable()) {
        SCOPED_TRACE(table.Name());
        const JpegQuantiser quantiser = QuantiserOf(table);
        for (int value = 0; value < 256; ++value) {
            std::fill_n(samples, 64, static_cast<uint8_t>(value));
            int16_t closed[64];
            imaging::QuantiseBlocks(rows, 1, quantiser, closed);
            for (FdctKernel kernel : kKernels) {
                int16_t transformed[64];
                if (!imaging::TransformBlockWith(kernel, rows, quantiser, transformed))
                    continue;
                ASSERT_TRUE(std::equal(closed, closed + 64, transformed))
                    << "value " << value << ", " << KernelName(kernel);
            }
        }
    }
}

// The vector build against the plain one on many more blocks than libjpeg is asked about:
// noise of every amplitude around every level, on tables from the coarsest to the finest.
TEST(JpegFdct, BuildsAgreeOnRandomBlocks)
{
    if (!imaging::FdctKernelAvailable(FdctKernel::Avx2))
        GTEST_SKIP() << "no AVX2 on this processor";
    uint32_t noise = 7;
    auto next = [&noise] { return noise = noise * 1664525u + 1013904223u; };
    uint8_t samples[64];
    const uint8_t* rows[8];
    for (int r = 0; r < 8; ++r)
        rows[r] = samples + 8 * r;
    for (int quality : {1, 10, 25, 50, 75, 90, 100}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const JpegQuantiser quantiser = QuantiserOf({quality, false, 0});
        for (int n = 0; n < 20000; ++n) {
            const int level = static_cast<int>(next() >> 24);
            const int amplitude = 1 + static_cast<int>(next() >> 24);
            for (uint8_t& s : samples) {
                const int v = level + static_cast<int>(next() >> 16) % amplitude - amplitude / 2;
                s = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
            int16_t plain[64], avx2[64];
            imaging::TransformBlockWith(FdctKernel::Plain, rows, quantiser, plain);
            imaging::TransformBlockWith(FdctKernel::Avx2, rows, quantiser, avx2);
            ASSERT_TRUE(std::equal(plain, plain + 64, avx2)) << "block " << n;
        }
    }
}
