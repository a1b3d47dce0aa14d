// Turns one rendered page (the in-memory page image) into one output file.
// A per-page writer lives for one page; the session keeps one writer for a
// multi-page TIFF, which holds the file open until the writer is destroyed.
#pragma once

#include "imaging/dib.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

class CxImage;
class CxImageTIF;

class CImageWriter {
public:
    CImageWriter();
    ~CImageWriter();
    CImageWriter(const CImageWriter&) = delete;
    CImageWriter& operator=(const CImageWriter&) = delete;

    int Configure(int width, int height, int requestedDepth, int grayscale, int format,
                  const char* outputPath, uint8_t* pageImage, int64_t pageImageSize,
                  int multipage, int separationPlate);
    void SetCompression(int code);
    void SetQuality(int quality);
    void SetDpiX(int dpi);
    void SetDpiY(int dpi);
    void SetColourShift(int red, int green, int blue);
    void SetRotation(int degrees);
    void SetOutputSize(int width, int height);
    // Dispatches by format. 1 when the page was written, 0 when it could not
    // be (the partial file is removed).
    int Write(const char* path);
    void Cleanup();

    // Writers: true when the file was written. A writer that fails removes
    // what it left of its file (not the multi-page file of earlier pages).
    bool WriteBmp(const char* path);
    bool WriteGif(const char* path);
    bool WriteJpeg(const char* path);
    bool WritePng(const char* path);
    bool WriteIco(const char* path);
    bool WriteTga(const char* path);
    bool WritePcx(const char* path);
    bool WriteWbmp(const char* path);
    bool WriteJp2(const char* path);
    bool WriteJpc(const char* path);
    bool WritePgx(const char* path);
    bool WritePnm(const char* path);
    bool WriteRas(const char* path);
    bool WriteJbg(const char* path);
    bool WriteSka(const char* path);
    bool WriteTiff(const char* path);
    bool WriteTiffPlate(const char* path);
    bool WriteWmf(const char* path);
    bool WriteEmf(const char* path);
    bool WriteViaExternalEngine(const char* path);

    // Reduces the picture to m_nTargetDepth (0 gives black and white).
    void ReduceColours(CxImage& image);
    // Turns the picture by m_nRotation: quarter turns exactly, others freely. false when the
    // turn could not be made (no memory for the turned picture).
    bool ApplyRotation(CxImage* image);
    // Loads the page into image: from the spilled BMP of a very large page, else from memory.
    // Afterwards the page image is not used again: the release hook frees it.
    bool LoadPage(CxImage& image);
    // Called by LoadPage once the page image is no longer needed (the owner frees it); the
    // writer forgets the page image then. Empty: the page image is left alone.
    void SetPageRelease(std::function<void()> release) { m_releasePage = std::move(release); }

    // --- state (read by the writers) ---------------------------------------
    uint8_t* m_pBlock = nullptr;
    int64_t m_nBlockSize = 0;
    imaging::BitmapInfoHeader* m_pInfoHeader = nullptr;
    // The spilled page image: a file that was unlinked as soon as it was made, so that
    // nothing is left behind when the process is killed. -1: no spill.
    int m_nSpillFd = -1;
    char m_szOutputPath[260] = "";
    int m_nFormat = 1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nDpiX = 120;
    int m_nDpiY = 120;
    int m_nQuality = 75;
    int m_nCompression = 19999;
    int m_bGrayscale = 0;
    int m_bMultipage = 0;
    int m_bSeparationPlate = 0;
    int m_nShiftRed = 0;
    int m_nShiftGreen = 0;
    int m_nShiftBlue = 0;
    int m_nRotation = 0;
    int m_nOutputWidth = 0;
    int m_nOutputHeight = 0;
    int m_nTargetDepth = 0;
    FILE* m_pMultipageFile = nullptr;
    std::unique_ptr<CxImageTIF> m_pTiffCodec;

private:
    void SetDib(uint8_t* pageImage, int64_t size);
    void ReleasePage();
    std::function<void()> m_releasePage;
    void SpillToTempFile();
    void RemoveTempBmp();
    void StoreDpi(int dpi, int& stored, size_t fieldOffset);
};
