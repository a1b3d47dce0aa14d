// One open PDF file of a conversion session: opens it with its passwords, renders one page at a
// time through poppler's Splash rasteriser and keeps the last page as a page image (a complete
// 24-bit BMP file image in memory, or an 8-bit grey one when asked). Not thread-safe: all
// wrappers live on one thread at a time.
#ifndef TESSALINE_PDF_DOCUMENT_H
#define TESSALINE_PDF_DOCUMENT_H

#include <atomic>
#include <memory>

class PDFDoc;
class GlobalParams;
class CSplashPageDevice;
class CPageImage;

class CPdfDocument {
public:
    // SetRenderOption kinds.
    enum { kRenderZoom = 1, kRenderDpi = 2, kRenderText = 4 };

    CPdfDocument();
    ~CPdfDocument();
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    // 1 opened; -1 the file cannot be opened as PDF; -2 encrypted and the passwords fail.
    // Either password may be null. A document already open is replaced only when the new one
    // opens.
    int Open(const char* path, const char* ownerPassword, const char* userPassword);
    // Always 1; closing a closed wrapper does nothing.
    int Close();
    // kind 1 zoom (a percent), 2 resolution (a, b dots per inch), 4 text drawing (a).
    // 1 taken, 0 refused (no document, bad value, unknown kind); a refused value leaves the
    // previous one in force.
    int SetRenderOption(int kind, int a, int b);
    // Renders page (from 1). 1 rendered; 0 not rendered: no document, page out of range, empty
    // crop box, or a page image too large for 31 bits or for the memory available.
    int RenderPage(int page);
    // As RenderPage; while abort is set the rendering stops early and the page is not rendered.
    int RenderPage(int page, const std::atomic<bool>* abort);
    // Whether the next pages are made as grey page images (for a writer whose first step is grey:
    // it then writes the same bytes, and the page is laid and greyed in one pass). Off at first.
    void SetGreyPage(bool grey) { m_bGreyPage = grey; }
    bool GreyPage() const { return m_bGreyPage; }
    // The bitmap size RenderPage(page) would make with the current options (after the clamp);
    // false when there is no such page.
    bool PageSize(int page, int& width, int& height);
    // The last rendered page image and its size in bytes; null while there is none. It belongs
    // to this wrapper and stays valid until the next RenderPage, ReleaseBmpImage or Close.
    // A writer may change its header's resolution fields.
    unsigned char* GetBmpImage(int& size);
    // Frees the page image once a writer holds the page; GetBmpImage gives null until the next
    // RenderPage.
    void ReleaseBmpImage();
    // The last rendered page image itself, or null; the same lifetime as GetBmpImage's.
    CPageImage* PageImage() { return IsOpen() ? m_pImage.get() : nullptr; }
    // Moves the last rendered page image out of the wrapper (null while there is none).
    std::unique_ptr<CPageImage> TakePageImage();
    // Makes a page image rendered elsewhere the last rendered page, as RenderPage would have.
    void AdoptPageImage(std::unique_ptr<CPageImage> image);
    int GetPageCount();
    int IsOpen();

    // poppler's process-wide settings object, shared by all live wrappers; null when none lives.
    static GlobalParams* SharedSettings();
    // Number of live wrappers sharing it.
    static int SharedSettingsUsers();

    // The render options in force and the size of the last rendered page.
    int Zoom() const { return m_nZoom; }
    int DpiX() const { return m_nDpiX; }
    int DpiY() const { return m_nDpiY; }
    double ScaleX() const { return m_dScaleX; }
    double ScaleY() const { return m_dScaleY; }
    int BitmapWidth() const { return m_nBitmapWidth; }
    int BitmapHeight() const { return m_nBitmapHeight; }

private:
    void UpdateScales();

    int m_nZoom;
    int m_nDpiX;
    int m_nDpiY;
    double m_dScaleX;
    double m_dScaleY;
    int m_nBitmapWidth;
    int m_nBitmapHeight;
    bool m_bGreyPage = false;

    std::unique_ptr<PDFDoc> m_pDoc;
    std::unique_ptr<CSplashPageDevice> m_pDevice;
    std::unique_ptr<CPageImage> m_pImage;
};

// The library's one-time start-up: silences its error reporting. Runs once per process; the
// constructor of CPdfDocument calls it.
void InitEngineLiterals();

#endif
