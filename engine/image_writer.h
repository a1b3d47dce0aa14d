// Turns one rendered page (the in-memory page image) into one output file.
// A per-page writer lives for one page; the session keeps one writer for a
// multi-page TIFF, which builds the file apart and puts it in place when the
// writer finishes it.
#pragma once

#include "engine/format_code.h"
#include "imaging/dib.h"
#include "imaging/pixel_buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

class COutputFile;
class CPageImage;
class CxImage;
class CxImageTIF;
struct FormatTraits;

// What the writer of a page reads: set by Configure and the setters, then handed to the format's
// writer, which does not change it.
struct WriterSettings {
    FormatCode format{PCFMT_BMP};
    int targetDepth = 0;  // 1, 4 or 8 bits; 0 keeps 24 bits
    bool grey = false;
    int compression = PCCOMP_AUTO;
    int quality = 75;
    int dpiX = 120;
    int dpiY = 120;
    int rotation = 0;  // clockwise, 0..360
    int outputWidth = 0;
    int outputHeight = 0;
    bool multipage = false;
    bool separationPlate = false;
    int shiftRed = 0;
    int shiftGreen = 0;
    int shiftBlue = 0;

    bool Resamples() const { return outputWidth > 0 && outputHeight > 0; }
};

// The options a session hands the writer of a page, as the session holds them.
struct PageWriteOptions {
    int format = PCFMT_TIF;
    int bitDepth = 24;
    int grey = 0;
    int compression = PCCOMP_AUTO;
    int quality = 75;
    int dpiX = 120;
    int dpiY = 120;
    int shiftRed = 0;
    int shiftGreen = 0;
    int shiftBlue = 0;
    int rotation = 0;
    int outputWidth = 0;  // applied only when both sides are set
    int outputHeight = 0;
    int separationPlate = 0;
    int multipage = 0;
    bool operator==(const PageWriteOptions&) const = default;
};

class CImageWriter {
public:
    CImageWriter();
    ~CImageWriter();
    CImageWriter(const CImageWriter&) = delete;
    CImageWriter& operator=(const CImageWriter&) = delete;

    // Takes the page image (which the writer does not own) and works out the target depth from
    // the format's depth rule. The page's path comes with Write.
    int Configure(int width, int height, int requestedDepth, int grayscale, int format,
                  uint8_t* pageImage, int64_t pageImageSize, int multipage, int separationPlate);
    // As above for a page image whose rows lie apart from its header (54 bytes; with the
    // palette of a grey page, as its file header's offset of the rows says); pageImageSize
    // counts both.
    int Configure(int width, int height, int requestedDepth, int grayscale, int format,
                  uint8_t* pageImage, uint8_t* rows, int64_t pageImageSize, int multipage,
                  int separationPlate);
    void SetCompression(int code);
    void SetQuality(int quality);
    void SetDpiX(int dpi);
    void SetDpiY(int dpi);
    void SetColourShift(int red, int green, int blue);
    void SetRotation(int degrees);
    void SetOutputSize(int width, int height);
    // Configure and the setters from a session's options, for a rendered page: the picture takes
    // the page's rows over, and release (which must free the page) runs once the writer holds
    // the page. The page must outlive the writing.
    void SetUp(const PageWriteOptions& options, CPageImage& page, std::function<void()> release);
    // Dispatches by format. 1 when the page was written, 0 when it could not
    // be. A page goes into a file apart that takes the path's name only once
    // it is complete; a failed page leaves nothing (an earlier file of that
    // name stays as it was).
    int Write(const char* path);
    // The writing part of Write for every page but those of a multi-page file: writes the page
    // into output, made for the page's final name, and leaves it uncommitted. True when written.
    bool WriteInto(COutputFile& output);
    // Ends the multi-page file and puts it under its name, when it holds a
    // page. False when a file that holds pages could not be completed; it
    // is removed then. The destructor finishes a file that is still open.
    bool FinishMultipage();
    void Cleanup();

    const WriterSettings& Settings() const { return m_settings; }
    // The unlinked temporary BMP holding a very large page; -1 when the page is in memory only.
    int SpillFd() const { return m_nSpillFd; }
    bool HoldsPageImage() const { return m_pBlock != nullptr || m_pInfoHeader != nullptr; }

    // Whether the writer's first step on a page written with these options is grey, so that a
    // grey page image gives it the very bytes the colour one would. Never for a page of this size
    // that goes through the spill file.
    static bool TakesGreyPage(const PageWriteOptions& options, int width, int height);
    // Reduces the picture to a target depth (0 gives black and white).
    static void ReduceColours(CxImage& image, int targetDepth);
    // Turns the picture clockwise: quarter turns exactly, others freely. false when the turn
    // could not be made (no memory for the turned picture).
    static bool ApplyRotation(CxImage* image, int degrees);
    // Loads the page into image: from the spilled BMP of a very large page, else from memory.
    // Afterwards the page image is not used again: the release hook frees it.
    bool LoadPage(CxImage& image);
    // Called by LoadPage once the page image is no longer needed (the owner frees it); the
    // writer forgets the page image then. Empty: the page image is left alone.
    void SetPageRelease(std::function<void()> release) { m_releasePage = std::move(release); }
    // Called by LoadPage instead of copying the rows: gives the page image's rows to the picture
    // (their owner lets go of them). An empty answer makes LoadPage copy them.
    void SetPageTakeover(std::function<imaging::PixelBuffer()> take) { m_takePage = std::move(take); }

private:
    // The writers of the families, into the file apart that Write made: true when the file was
    // written. The multi-page TIFF writer makes its own file apart for path.
    bool WriteThroughKit(const char* path, const WriterSettings& settings, const FormatTraits& format);
    bool WriteTiff(const char* path, const WriterSettings& settings);
    bool WriteTiffPlate(const char* path, const WriterSettings& settings);
    bool WriteEmf(const char* path, const WriterSettings& settings);
    bool WriteWmf(const char* path, const WriterSettings& settings);
    bool WriteViaExternalEngine(const char* path, const WriterSettings& settings);

    // Whether the family's writer greys the page before anything else.
    static bool TiffGreysFirst(const WriterSettings& settings);
    static bool KitGreysFirst(const WriterSettings& settings, const FormatTraits& format);

    void SetDib(uint8_t* pageImage, uint8_t* rows, int64_t size);
    void ReleasePage();
    bool LoadPageRows(CxImage& image);
    bool LoadSpillMapped(CxImage& image);
    void SpillToTempFile();
    void RemoveTempBmp();
    void StoreDpi(int dpi, int& stored, size_t fieldOffset);

    WriterSettings m_settings;
    std::function<void()> m_releasePage;
    std::function<imaging::PixelBuffer()> m_takePage;
    uint8_t* m_pBlock = nullptr;
    uint8_t* m_pRows = nullptr;  // m_pBlock + m_nHeaderBytes unless the rows lie apart
    int64_t m_nBlockSize = 0;
    int64_t m_nHeaderBytes = 54;  // headers, and the palette of a grey page
    imaging::BitmapInfoHeader* m_pInfoHeader = nullptr;
    // The spilled page image: a file that was unlinked as soon as it was made, so that
    // nothing is left behind when the process is killed. -1: no spill.
    int m_nSpillFd = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::unique_ptr<COutputFile> m_pMultipageOutput;
    FILE* m_pMultipageFile = nullptr;
    std::unique_ptr<CxImageTIF> m_pTiffCodec;
};
