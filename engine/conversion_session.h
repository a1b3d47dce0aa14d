// The object behind an engine handle: the options of one conversion job, the open PDF and the
// writer that collects the pages of a multi-page TIFF. Used by one thread at a time.
#pragma once

#include "engine/pdfconv.h"

#include "engine/read_ahead.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class COutputFile;
class CPdfDocument;
class CImageWriter;
class CReadAhead;

class CConversionSession {
public:
    CConversionSession();
    ~CConversionSession();
    CConversionSession(const CConversionSession&) = delete;
    CConversionSession& operator=(const CConversionSession&) = delete;

    // PC_OK, PCERR_FILE_NOT_FOUND, PCERR_OPEN_FAILED or PCERR_PASSWORD. Either password may be
    // null. Sets the output folder and base name from the file when they are still empty.
    int Open(const char* path, const char* ownerPassword, const char* userPassword);
    int CloseDocument();
    // Completes the multi-page file: PC_OK, or PCERR_WRITE_FAILED when a file
    // holding pages could not be completed (nothing is then under its name).
    int FinishFile();
    int GetPageCount();

    // PC_OK, PCERR_BAD_PAGE (out of range, not rendered, an output path too long or leaving the
    // output folder, or an output size too large to hold),
    // PCERR_WRITE_FAILED, PCERR_CANCELLED (written, then the caller asked to stop) or
    // PCERR_ABANDONED (the abort flag was set during the call: nothing written).
    int ConvertPage(int page);
    // As ConvertPage, into the given name in the output folder; a null name gives the
    // automatic name. Multi-page TIFF output ignores the name.
    int ConvertPageTo(int page, const char* name);

    // The output path of a page; empty when it would be longer than kEnginePathMax characters or
    // a name would leave the output folder.
    std::string MakeOutputPath(int page, const char* name) const;

    // false when the folder is refused (too long for a path); the previous folder stays.
    bool SetOutputFolder(const char* folder);
    // false when the name is refused (a ".." component would leave the output folder).
    bool SetBaseName(const char* name);
    void SetZoom(int percent);
    void SetFormat(int format);
    void SetBitDepth(int bits);
    void SetDpiX(int dpi);
    void SetDpiY(int dpi);
    void SetQuality(int quality);
    void SetCompression(int code);
    void SetMultipage(int flag);
    void SetGrayscale(int flag);
    void SetOutputWidth(int pixels);
    void SetOutputHeight(int pixels);
    void SetRotation(int degrees);
    void SetSeparationPlate(int flag);
    void SetCancelNotifyCallback(CancelNotifyCallback callback);
    void SetCancelQueryCallback(CancelQueryCallback callback);
    // A flag another thread sets to end the page under way early; null: none.
    void SetAbortFlag(const std::atomic<bool>* flag) { m_pAbort = flag; }
    void SetColourShift(int red, int green, int blue);
    // 0 leaves text glyphs out of the rendered pages; the value is kept as given.
    void SetDrawText(int flag);

    // The options as the setters left them.
    const char* BaseName() const { return m_szBaseName; }
    const char* OutputFolder() const { return m_szOutputFolder; }
    int Zoom() const { return m_nZoom; }
    int Format() const { return m_nFormat; }
    int Quality() const { return m_nQuality; }
    int DpiX() const { return m_nDpiX; }
    int DpiY() const { return m_nDpiY; }
    int BitDepth() const { return m_nBitDepth; }
    int Grayscale() const { return m_bGrayscale; }
    int Compression() const { return m_nCompression; }
    int Multipage() const { return m_bMultipage; }
    int SeparationPlate() const { return m_bSeparationPlate; }
    int Rotation() const { return m_nRotation; }
    int OutputWidth() const { return m_nOutputWidth; }
    int OutputHeight() const { return m_nOutputHeight; }
    int DrawText() const { return m_bDrawText; }
    int ShiftRed() const { return m_nShiftRed; }
    int ShiftGreen() const { return m_nShiftGreen; }
    int ShiftBlue() const { return m_nShiftBlue; }
    const CPdfDocument& Document() const { return *m_pDocument; }

    // Read-ahead of the open document; null when it is off or no file is open.
    const CReadAhead* ReadAhead() const { return m_pReadAhead.get(); }

private:
    int Convert(int page, const char* name);
    // The page image for page with the current render options, taken from read-ahead or rendered
    // here, or when a worker wrote exactly file, that file in written, uncommitted; then asks
    // read-ahead for the pages likely next. false when the page cannot be rendered.
    bool RenderWithReadAhead(int page, const std::optional<PageFile>& file,
                             std::unique_ptr<COutputFile>& written);
    // The cancel query once a page is written: PC_OK or PCERR_CANCELLED.
    int CancelQueryAfterPage();
    PageWriteOptions WriteOptions() const;
    // Whether page goes to its writer as a grey page image (the writer greys it first).
    bool GreyPage(int page, const PageWriteOptions& options);
    // The file a worker may write page into for ConvertPage with the current options; none when
    // the page does not go into a file of its own.
    std::optional<PageFile> FileAhead(int page) const;
    bool UsesMultipageWriter() const;

    char m_szBaseName[256] = "";
    char m_szOutputFolder[260] = "";
    int m_nZoom = 100;
    int m_nFormat = PCFMT_TIF;
    int m_nQuality = 75;
    int m_nDpiX = 120;
    int m_nDpiY = 120;
    int m_nBitDepth = 24;
    int m_bGrayscale = 0;
    int m_nCompression = PCCOMP_AUTO;
    int m_bMultipage = 0;
    int m_bSeparationPlate = 0;
    int m_nRotation = 0;
    int m_nOutputWidth = 0;
    int m_nOutputHeight = 0;
    std::unique_ptr<CPdfDocument> m_pDocument;
    std::unique_ptr<CImageWriter> m_pMultipageWriter;
    CancelQueryCallback m_pfnCancelQuery = nullptr;
    CancelNotifyCallback m_pfnCancelNotify = nullptr;
    const std::atomic<bool>* m_pAbort = nullptr;
    int m_bDrawText = 1;
    int m_nShiftRed = 0;
    int m_nShiftGreen = 0;
    int m_nShiftBlue = 0;

    // Pages rendered ahead on worker threads; null when read-ahead is off or no file is open.
    std::unique_ptr<CReadAhead> m_pReadAhead;
    CPagePredictor m_predictor;
};

// The session behind a handle of the flat interface, or null for 0, unknown and closed handles.
CConversionSession* FindSession(int handle);
// Number of sessions the flat interface holds open.
int OpenSessionCount();
