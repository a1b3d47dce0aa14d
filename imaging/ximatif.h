// The kit's TIFF picture object: encodes its picture as TIFF pages with
// libtiff, keeping a stream open between the pages of a multi-page file.
#pragma once

#include "imaging/pixel_rows.h"
#include "imaging/tiff_lzw.h"
#include "imaging/ximage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/types.h>
#include <string>

typedef struct tiff TIFF;

class CxImageTIF : public CxImage {
public:
    // Private codec value: JPEG compression (tag 7) fed with raw YCbCr data.
    static constexpr uint32_t TIFF_JPEG_YCBCR = 19999;

    CxImageTIF();
    ~CxImageTIF() override;

    // Writes the picture as one page into file; with append the stream stays open for more pages.
    bool Encode(FILE* file, bool append);
    bool EncodeBody(TIFF* stream, bool multipage, int page, int pageCount);
    // Closes an open stream (the directory of the last page is already written).
    void CloseStream();
    int GetPageCount() const { return m_pageCount; }
    // The last message libtiff gave while this object failed; empty when it said nothing.
    const char* GetLibraryMessage() const { return m_libraryMessage.c_str(); }

    // Who codes the LZW, Group 4 and JPEG-YCbCr strips: the kit's own coders, or libtiff's, which
    // they match byte for byte (kept to check the kit's bytes against). The kit hands the JPEG
    // strips' planes to libjpeg's raw-data input and writes the finished strips; libtiff's codec
    // takes interleaved codes.
    enum class StripCoder { Kit, Library };
    void SetStripCoder(StripCoder coder) { m_stripCoder = coder; }

    // The builds that find the codes of one-pixel clumps; every build gives the same bytes.
    using YCbCrLanes = imaging::RowKernel;
    static bool CanUse(YCbCrLanes lanes);
    static YCbCrLanes BestYCbCrLanes();

    void InitYCbCr();
    bool WriteYCbCrStrips(TIFF* stream, uint32_t width, uint32_t height, uint32_t rowsPerStrip);
    // Pixels are blue-green-red as in the picture; the strip's next row lies rowStride bytes
    // after topRowPixel's row (negative for the picture's bottom-up rows).
    void ConvertStrip(uint8_t* output, const uint8_t* topRowPixel, int64_t rowStride, uint32_t rows,
                      uint32_t width, YCbCrLanes lanes = BestYCbCrLanes());
    // The same codes of one-pixel clumps as three planes, a row of each every planeStride bytes;
    // nothing past width is written.
    void ConvertStripToPlanes(uint8_t* y, uint8_t* cb, uint8_t* cr, size_t planeStride, const uint8_t* topRowPixel,
                              int64_t rowStride, uint32_t rows, uint32_t width, YCbCrLanes lanes = BestYCbCrLanes());
    void ConvertClump(uint8_t*& output, const uint8_t* firstPixel, uint32_t rows, uint32_t columns);
    static int QuantizeCode(float value, float referenceBlack, float referenceWhite, int range)
    {
        const int code = static_cast<int>((referenceWhite - referenceBlack) * value / range + referenceBlack + 0.5);
        return code > 255 ? 255 : code;
    }
    static uint32_t RoundUpToMultiple(uint32_t a, uint32_t b) { return b * ((a + b - 1) / b); }

private:
    // The FILE behind an open stream, and which way it was used last: stdio needs a
    // seek between a read and a write.
    struct FileStream {
        FILE* file = nullptr;
        int lastOp = 0;
        off_t position = -1;  // where the FILE stands; -1 when not known
        off_t size = -1;      // how long the file is; -1 when not known
        bool refuseWrites = false;  // set while a failed page's stream is dropped
    };

    bool OpenStream(FILE* file);
    void DiscardStream();
    bool Fail(const char* text);
    bool WriteLzwStrips(TIFF* stream, uint32_t width, uint32_t height, uint32_t rowsPerStrip);
    bool WriteG4Strips(TIFF* stream, uint32_t width, uint32_t height, uint32_t rowsPerStrip);

    TIFF* m_stream = nullptr;
    FileStream m_file;
    bool m_multipage = false;
    int m_pageCount = 0;
    std::string m_libraryMessage;
    StripCoder m_stripCoder = StripCoder::Kit;
    // Made on the first LZW page and kept for the next ones.
    std::unique_ptr<imaging::TiffLzwCoder> m_lzw;
    // Distance between the rows that ConvertClump walks.
    int64_t m_stripRowStride = 0;

    int m_horizSubsampling = 1;
    int m_vertSubsampling = 1;
    float m_refBlackWhite[6] = {0, 255, 128, 255, 128, 255};
    float m_coefficients[3] = {0.299f, 0.587f, 0.114f};
    float m_lumaRed[256] = {};
    float m_lumaGreen[256] = {};
    float m_lumaBlue[256] = {};
    float m_cbFactor = 0;
    float m_crFactor = 0;
    int m_lumaOfBlack = 0;
};

// Writes picture as a single-page TIFF file at path (the kit's save by format id 6).
// On failure the file is removed and picture's last error says why.
bool SaveTiffFile(CxImage& picture, const char* path);
