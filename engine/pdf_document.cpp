/*
 * Opens a PDF through poppler, renders one page at a time with the page device and holds the
 * result as a page image that callers can borrow, take away or put back. A document must be open
 * before options are set or pages rendered, since both go through the device that Open creates.
 * Zoom and resolution are kept in the wrapper and feed both the size query and the render, so the
 * two agree on a page's pixels. Poppler's global settings are shared by the wrappers in the
 * process and counted under a mutex.
 */
#include "engine/pdf_document.h"

#include "engine/pdf/page_image.h"
#include "engine/pdf/saslprep.h"
#include "engine/pdf/splash_page_device.h"

#include <Error.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <splash/SplashBitmap.h>
#include <XRef.h>

#include <mutex>
#include <new>
#include <optional>
#include <string>

namespace {

// Wrappers may live on several threads (read-ahead renders on its own documents).
std::mutex globalParamsMutex;
// Guarded by globalParamsMutex, like the creation and release of globalParams.
int globalParamsRefCount = 0;

void SilentErrors(ErrorCategory, Goffset, const char*) {}

// Null means no password was given and stays distinct from an empty one.
std::optional<GooString> LibraryString(const char* text)
{
    if (!text)
        return std::nullopt;
    return GooString(text);
}

std::unique_ptr<PDFDoc> OpenDoc(const char* path, const char* owner, const char* user)
{
    return std::make_unique<PDFDoc>(std::make_unique<GooString>(path), LibraryString(owner),
                                    LibraryString(user));
}

// Revisions 5 and 6 (AES-256) take their passwords as UTF-8 after SASLprep.
bool UsesPreparedPasswords(PDFDoc& doc)
{
    XRef* xref = doc.getXRef();
    if (!xref || !xref->getTrailerDict()->isDict())
        return false;
    Object encrypt = xref->getTrailerDict()->dictLookup("Encrypt");
    if (!encrypt.isDict())
        return false;
    Object revision = encrypt.dictLookup("R");
    return revision.isInt() && revision.getInt() >= 5;
}

// The prepared form when it differs from the text as given.
std::optional<std::string> PreparedIfDifferent(const char* password)
{
    // Nothing comes back for a null password, a failed preparation or an unchanged text; in each
    // case Open goes on with the password as given.
    if (!password)
        return std::nullopt;
    std::optional<std::string> prepared = SaslPrep(password);
    if (prepared && *prepared == password)
        return std::nullopt;
    return prepared;
}

// -2 tells the caller that a password is needed or wrong, -1 covers other failures.
int OpenFailure(const PDFDoc& doc)
{
    return doc.getErrorCode() == errEncrypted ? -2 : -1;
}

} // namespace

void InitEngineLiterals()
{
    static std::once_flag once;
    std::call_once(once, [] { setErrorCallback(SilentErrors); });
}

GlobalParams* CPdfDocument::SharedSettings()
{
    const std::lock_guard<std::mutex> lock(globalParamsMutex);
    return globalParams.get();
}

int CPdfDocument::SharedSettingsUsers()
{
    const std::lock_guard<std::mutex> lock(globalParamsMutex);
    return globalParamsRefCount;
}

CPdfDocument::CPdfDocument()
    : m_nZoom(100), m_nDpiX(72), m_nDpiY(72), m_dScaleX(1.0), m_dScaleY(1.0),
      m_nBitmapWidth(0), m_nBitmapHeight(0)
{
    InitEngineLiterals();
    const std::lock_guard<std::mutex> lock(globalParamsMutex);
    // The first wrapper makes the settings; later ones only raise the count.
    if (globalParamsRefCount == 0) {
        globalParams = std::make_unique<GlobalParams>();
        globalParams->setupBaseFonts(nullptr);
    }
    ++globalParamsRefCount;
}

CPdfDocument::~CPdfDocument()
{
    // The document and device go before the count drops, because poppler's objects may use
    // globalParams until they are destroyed.
    Close();
    const std::lock_guard<std::mutex> lock(globalParamsMutex);
    if (globalParamsRefCount > 0)
        --globalParamsRefCount;
    if (globalParamsRefCount == 0)
        globalParams.reset();
}

// Returns 1, -1 or -2. The passwords are tried as given first, and prepared only if the file is
// encrypted with revision 5 or later.
int CPdfDocument::Open(const char* path, const char* ownerPassword, const char* userPassword)
{
    if (!path)
        return -1;
    try {
        std::unique_ptr<PDFDoc> doc = OpenDoc(path, ownerPassword, userPassword);
        if (!doc->isOk()) {
            if (doc->getErrorCode() != errEncrypted || !UsesPreparedPasswords(*doc))
                return OpenFailure(*doc);
            const std::optional<std::string> owner = PreparedIfDifferent(ownerPassword);
            const std::optional<std::string> user = PreparedIfDifferent(userPassword);
            // Preparation changed neither password, so a second attempt would fail the same way.
            if (!owner && !user)
                return -2;
            doc = OpenDoc(path, owner ? owner->c_str() : ownerPassword,
                          user ? user->c_str() : userPassword);
            if (!doc->isOk())
                return OpenFailure(*doc);
        }
        auto device = std::make_unique<CSplashPageDevice>();
        device->startDoc(doc.get());
        // The old document is closed only once the new one and its device are ready, so a failed
        // Open leaves the current document usable. The new device starts with text drawing on,
        // while zoom and resolution carry over.
        Close();
        m_pDoc = std::move(doc);
        m_pDevice = std::move(device);
        return 1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int CPdfDocument::Close()
{
    m_pImage.reset();
    // The device keeps a pointer to the document, so it is destroyed first.
    m_pDevice.reset();
    m_pDoc.reset();
    return 1;
}

void CPdfDocument::UpdateScales()
{
    // Pixels per point: zoom 150 at 96 dpi gives 1.5 * 1.3333 = 2.0.
    m_dScaleX = (m_nZoom * 0.01) * (m_nDpiX * (1.0 / 72));
    m_dScaleY = (m_nZoom * 0.01) * (m_nDpiY * (1.0 / 72));
}

int CPdfDocument::SetRenderOption(int kind, int a, int b)
{
    if (!IsOpen())
        return 0;
    switch (kind) {
    case kRenderZoom:
        if (a <= 0)
            return 0;
        m_nZoom = a;
        UpdateScales();
        return 1;
    case kRenderDpi:
        if (a <= 0 || b <= 0)
            return 0;
        m_nDpiX = a;
        m_nDpiY = b;
        UpdateScales();
        return 1;
    case kRenderText:
        m_pDevice->renderText = a;
        return 1;
    default:
        return 0;
    }
}

namespace {

bool AbortRequested(void* data)
{
    return static_cast<const std::atomic<bool>*>(data)->load(std::memory_order_relaxed);
}

}  // namespace

bool CPdfDocument::PageSize(int page, int& width, int& height)
{
    if (!IsOpen() || page < 1 || page > GetPageCount())
        return false;
    Page* pdfPage = m_pDoc->getPage(page);
    if (!pdfPage)
        return false;
    // At zoom 100 the resolution is used as set, free of the rounding the scale brings in.
    // Otherwise scale 2.0 gives 144 dpi, and a page 612 points wide becomes 1224 pixels.
    const double hDpi = m_nZoom == 100 ? m_nDpiX : m_dScaleX * 72;
    const double vDpi = m_nZoom == 100 ? m_nDpiY : m_dScaleY * 72;
    PagePixelSize(pdfPage, hDpi, vDpi, width, height);
    // A side of 20000 points at 144 dpi is cut from 40000 to 28800 pixels.
    m_pDevice->clampPageSize(hDpi, vDpi, width, height);
    return true;
}

int CPdfDocument::RenderPage(int page) { return RenderPage(page, nullptr); }

// Returns 1 with a new page image, or 0. Refusals up to the memory check keep the previous image;
// a later failure or a stop leaves none.
int CPdfDocument::RenderPage(int page, const std::atomic<bool>* abort)
{
    if (!IsOpen() || page < 1 || page > GetPageCount())
        return 0;
    Page* pdfPage = m_pDoc->getPage(page);
    if (!pdfPage)
        return 0;
    const PDFRectangle* crop = pdfPage->getCropBox();
    // An empty crop box has to be caught here, since PagePixelSize would round it up to one pixel.
    if (crop->x2 - crop->x1 == 0 || crop->y2 - crop->y1 == 0)
        return 0;

    const double hDpi = m_nZoom == 100 ? m_nDpiX : m_dScaleX * 72;
    const double vDpi = m_nZoom == 100 ? m_nDpiY : m_dScaleY * 72;
    int width = 0;
    int height = 0;
    PagePixelSize(pdfPage, hDpi, vDpi, width, height);
    m_pDevice->clampPageSize(hDpi, vDpi, width, height);
    const bool clamped = m_pDevice->pageClamped != 0;
    // poppler aborts the process when a page bitmap cannot be allocated; refuse such pages here.
    if (!CPageImage::Fits(width, height))
        return 0;

    // Freed before rendering, so the old image and the new bitmap are not held together.
    m_pImage.reset();
    m_nBitmapWidth = 0;
    m_nBitmapHeight = 0;
    bool (*abortCheck)(void*) = abort ? AbortRequested : nullptr;
    // The callback takes a plain void pointer; AbortRequested only reads the flag.
    void* abortData = const_cast<std::atomic<bool>*>(abort);
    m_pDevice->stop = abort;
    m_pDevice->greyPage = m_bGreyPage;
    // Clears the device's pointer to the caller's flag on every way out, exceptions included.
    struct StopReset {
        CSplashPageDevice* device;
        ~StopReset() { device->stop = nullptr; }
    } stopReset{m_pDevice.get()};
    try {
        if (clamped) {
            // Renders only the top-left width by height pixels of the page.
            m_pDoc->displayPageSlice(m_pDevice.get(), page, hDpi, vDpi, 0, false, true, true, 0, 0,
                                     width, height, abortCheck, abortData);
        } else {
            m_pDoc->displayPage(m_pDevice.get(), page, hDpi, vDpi, 0, false, true, true,
                                abortCheck, abortData);
        }
        std::unique_ptr<SplashBitmap> bitmap(m_pDevice->takeBitmap());
        // A stopped page may be partly drawn, and endPage leaves it unlaid, so it is dropped.
        if (abort && abort->load())
            return 0;
        // poppler falls back to a 1 x 1 bitmap when the page's cannot be made.
        if (!bitmap || bitmap->getWidth() != width || bitmap->getHeight() != height)
            return 0;
        auto image = std::make_unique<CPageImage>();
        // Short of memory for the grey rows, the page is laid in place and goes in colour.
        const unsigned char* paper = CSplashPageDevice::Paper();
        const bool left = m_pDevice->LeftForGrey();
        // A failed BuildGrey leaves the bitmap unchanged, so it can still be laid in colour. If
        // the rows are not bottom-up by then, Build turns them itself.
        if (!(left && image->BuildGrey(*bitmap, paper))) {
            const bool bottomUp =
                m_pDevice->RowsBottomUp() || (left && CPageImage::LayOnPaperBottomUp(*bitmap, paper));
            if (!image->Build(*bitmap, bottomUp))
                return 0;
        }
        m_pImage = std::move(image);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_nBitmapWidth = width;
    m_nBitmapHeight = height;
    return 1;
}

std::unique_ptr<CPageImage> CPdfDocument::TakePageImage()
{
    m_nBitmapWidth = 0;
    m_nBitmapHeight = 0;
    // Moving leaves m_pImage null, matching the zeroed size.
    return std::move(m_pImage);
}

// A null image is accepted and clears the current one.
void CPdfDocument::AdoptPageImage(std::unique_ptr<CPageImage> image)
{
    m_pImage = std::move(image);
    m_nBitmapWidth = m_pImage ? m_pImage->Width() : 0;
    m_nBitmapHeight = m_pImage ? m_pImage->Height() : 0;
}

unsigned char* CPdfDocument::GetBmpImage(int& size)
{
    if (!IsOpen() || !m_pImage)
        return nullptr;
    // The block belongs to the page image, so the caller must not free it. On null, size is left
    // untouched.
    unsigned char* data = m_pImage->Data();
    if (data)
        size = m_pImage->Size();
    return data;
}

void CPdfDocument::ReleaseBmpImage()
{
    m_pImage.reset();
}

int CPdfDocument::GetPageCount()
{
    // 0 without a document, so the page range checks reject every page.
    return m_pDoc ? m_pDoc->getNumPages() : 0;
}

int CPdfDocument::IsOpen()
{
    return m_pDoc && m_pDevice ? 1 : 0;
}
