/*
 * Converts pages of an open PDF into image files using the settings held in the session. Convert
 * forms the output path, gets the page from the read-ahead or renders it in the document, passes
 * it to an image writer and finally asks the cancel callback. Single pages each get a writer of
 * their own, while multi-page TIFF pages share one that lives until the session ends and whose
 * file FinishFile completes. Settings are read afresh for each page, so a change applies from the
 * next conversion on.
 */
#include "engine/conversion_session.h"

#include "engine/engine_paths.h"
#include "engine/image_writer.h"
#include "engine/format_traits.h"
#include "engine/pdf/page_image.h"
#include "engine/pdf_document.h"
#include "platform/core/paths.h"

#include "engine/writer_output.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

int Flag(int value) { return value != 0 ? 1 : 0; }

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// A path the engine writes holds at most kEnginePathMax characters; a longer one is refused.
std::string Fitting(std::string path)
{
    // The empty string is the refusal, and Convert and FileAhead both test for it.
    return path.size() <= static_cast<size_t>(kEnginePathMax) ? path : std::string();
}

// A ".." component would take a name out of the output folder.
bool LeavesFolder(const char* name)
{
    // Walks the components between slashes. "a/../b" is caught at its second component, while
    // "a..b" passes because that component is four characters long.
    for (const char* at = name; *at;) {
        const char* end = std::strchr(at, '/');
        const size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
        if (length == 2 && at[0] == '.' && at[1] == '.')
            return true;
        at += length;
        if (*at == '/')
            ++at;
    }
    return false;
}

}  // namespace

CConversionSession::CConversionSession()
    : m_pDocument(std::make_unique<CPdfDocument>()),
      m_pMultipageWriter(std::make_unique<CImageWriter>())
{
}

CConversionSession::~CConversionSession()
{
    // The document goes first; the multi-page writer then finishes its file.
    m_pReadAhead.reset();
    m_pDocument.reset();
    m_pMultipageWriter.reset();
}

int CConversionSession::Open(const char* path, const char* ownerPassword, const char* userPassword)
{
    if (!path)
        return PCERR_FILE_NOT_FOUND;
    const std::string full = platform::FullPath(path);
    if (full.size() > static_cast<size_t>(kEnginePathMax) || !EngineFileExists(full.c_str()))
        return PCERR_FILE_NOT_FOUND;

    const platform::PathParts parts = platform::SplitPath(full);
    // Folder and base name come from the input path only while they are still empty, so values set
    // earlier, or taken from a previous Open, stay in force. They are filled in even when opening
    // the document then fails.
    if (!m_szOutputFolder[0]) {
        const std::string folder = platform::WithTrailingSlash(parts.folder);
        std::snprintf(m_szOutputFolder, sizeof m_szOutputFolder, "%s", folder.c_str());
    }
    if (!m_szBaseName[0])
        std::snprintf(m_szBaseName, sizeof m_szBaseName, "%s", parts.name.c_str());

    switch (m_pDocument->Open(full.c_str(), ownerPassword, userPassword)) {
    case 1:
        // The old workers and the predictor's record of asked pages belong to the previous
        // document, so both are replaced. With no workers the pointer stays null, and pages are
        // rendered in the calling thread.
        m_pReadAhead.reset();
        m_predictor = CPagePredictor();
        if (const int workers = CReadAhead::DefaultWorkers(); workers > 0)
            m_pReadAhead = std::make_unique<CReadAhead>(full, ownerPassword, userPassword, workers);
        return PC_OK;
    case -2:
        return PCERR_PASSWORD;
    default:
        return PCERR_OPEN_FAILED;
    }
}

int CConversionSession::CloseDocument()
{
    // The multi-page writer is left alone here: its file is completed by FinishFile or by the
    // destructor.
    m_pReadAhead.reset();
    if (m_pDocument)
        m_pDocument->Close();
    return 1;
}

int CConversionSession::FinishFile()
{
    return !m_pMultipageWriter || m_pMultipageWriter->FinishMultipage() ? PC_OK : PCERR_WRITE_FAILED;
}

int CConversionSession::GetPageCount()
{
    return m_pDocument ? m_pDocument->GetPageCount() : 0;
}

int CConversionSession::ConvertPage(int page) { return Convert(page, nullptr); }

int CConversionSession::ConvertPageTo(int page, const char* name) { return Convert(page, name); }

bool CConversionSession::UsesMultipageWriter() const
{
    return m_nFormat == PCFMT_TIF && m_bMultipage;
}

std::string CConversionSession::MakeOutputPath(int page, const char* name) const
{
    const std::string ext = TraitsOf(FormatCodeOrBmp(m_nFormat)).extension;
    const std::string folder = m_szOutputFolder;
    // Page and name play no part for a multi-page file, so each of its pages yields the same path.
    if (UsesMultipageWriter())
        return Fitting(folder + m_szBaseName + "." + ext);
    if (!name) {
        char number[16];
        // Folder "/out/", base name "doc", page 7 and extension "tif" give "/out/doc00007.tif".
        // Five digits are a minimum, so page 123456 keeps all six.
        std::snprintf(number, sizeof number, "%05d", page);
        return Fitting(folder + m_szBaseName + number + "." + ext);
    }
    if (LeavesFolder(name))
        return {};
    // The extension is compared without regard to case and appended when it differs, so "a.png"
    // becomes "a.png.tif" for a "tif" format.
    if (strcasecmp(platform::SplitPath(name).ExtensionText().c_str(), ext.c_str()) != 0)
        return Fitting(folder + name + "." + ext);
    return Fitting(folder + name);
}

PageWriteOptions CConversionSession::WriteOptions() const
{
    PageWriteOptions o;
    o.format = m_nFormat;
    o.bitDepth = m_nBitDepth;
    o.grey = m_bGrayscale;
    o.compression = m_nCompression;
    o.quality = m_nQuality;
    o.dpiX = m_nDpiX;
    o.dpiY = m_nDpiY;
    o.shiftRed = m_nShiftRed;
    o.shiftGreen = m_nShiftGreen;
    o.shiftBlue = m_nShiftBlue;
    o.rotation = m_nRotation;
    o.outputWidth = m_nOutputWidth;
    o.outputHeight = m_nOutputHeight;
    o.separationPlate = m_bSeparationPlate;
    o.multipage = m_bMultipage;
    return o;
}

std::optional<PageFile> CConversionSession::FileAhead(int page) const
{
    // The multi-page file takes every page; the external library writes through another program.
    if (UsesMultipageWriter() || TraitsOf(FormatCodeOrBmp(m_nFormat)).NeedsExternalLibrary())
        return std::nullopt;
    std::string path = MakeOutputPath(page, nullptr);
    if (path.empty())
        return std::nullopt;
    return PageFile{std::move(path), WriteOptions()};
}

int CConversionSession::Convert(int page, const char* name)
{
    if (page < 1 || page > GetPageCount())
        return PCERR_BAD_PAGE;
    // Formed before rendering so that a path too long costs no rendering.
    const std::string path = MakeOutputPath(page, name);
    if (path.empty())
        return PCERR_BAD_PAGE;
    // A size whose picture could not be held fails now rather than after rendering.
    if (m_nOutputWidth > 0 && m_nOutputHeight > 0 && !CPageImage::Fits(m_nOutputWidth, m_nOutputHeight))
        return PCERR_BAD_PAGE;

    // Pages asked by their automatic names may have been written ahead.
    const std::optional<PageFile> file = m_pReadAhead && !name ? FileAhead(page) : std::nullopt;
    std::unique_ptr<COutputFile> writtenAhead;
    // On failure the abort flag tells a page given up on request from one that could not be
    // rendered.
    if (!RenderWithReadAhead(page, file, writtenAhead))
        return m_pAbort && m_pAbort->load() ? PCERR_ABANDONED : PCERR_BAD_PAGE;
    // A page written ahead becomes the output through Commit, and then needs neither rendering nor
    // a writer here. If Commit fails, the document holds no image of this page, so it has to be
    // rendered before the code below can write it.
    if (writtenAhead) {
        const bool committed = writtenAhead->Commit();
        writtenAhead.reset();
        // Otherwise the page is made here, as without read-ahead.
        if (!committed && !m_pDocument->RenderPage(page, m_pAbort)) {
            m_pReadAhead->Discard();
            return m_pAbort && m_pAbort->load() ? PCERR_ABANDONED : PCERR_BAD_PAGE;
        }
        if (committed)
            return CancelQueryAfterPage();
    }
    CPageImage* image = m_pDocument->PageImage();
    if (!image || image->Size() <= 0)
        return PCERR_BAD_PAGE;

    if (!EngineFolderExists(m_szOutputFolder))
        CreateOutputFolders(m_szOutputFolder);

    std::unique_ptr<CImageWriter> pageWriter;
    CImageWriter* writer = m_pMultipageWriter.get();
    if (!UsesMultipageWriter()) {
        pageWriter = std::make_unique<CImageWriter>();
        writer = pageWriter.get();
    }
    // The writer changes only the resolution fields of the page image's header. Its picture
    // takes the page image's rows over, and the page image is freed once the writer holds the
    // page: the page exists once.
    CPdfDocument* document = m_pDocument.get();
    writer->SetUp(WriteOptions(), *image, [document] { document->ReleaseBmpImage(); });
    const int written = writer->Write(path.c_str());
    // The multi-page writer outlives this call, and the destructor frees the document before it.
    // The callback holds a plain pointer to the document, so it must not stay in the writer.
    writer->SetPageRelease(nullptr);
    writer->SetPageTakeover(nullptr);
    pageWriter.reset();
    if (!written) {
        if (m_pReadAhead)
            m_pReadAhead->Discard();
        return PCERR_WRITE_FAILED;
    }
    return CancelQueryAfterPage();
}

// Decides whether the page may be rendered in grey, which depends on the write options and on the
// page's size. A page whose size cannot be read counts as not grey.
bool CConversionSession::GreyPage(int page, const PageWriteOptions& options)
{
    int width = 0, height = 0;
    return m_pDocument->PageSize(page, width, height) && CImageWriter::TakesGreyPage(options, width, height);
}

int CConversionSession::CancelQueryAfterPage()
{
    // Both callbacks must be set for a cancel to take effect, and 2 is the answer that asks for
    // it. The page just converted is already written, although the caller gets PCERR_CANCELLED.
    if (m_pfnCancelQuery && m_pfnCancelNotify && m_pfnCancelQuery() == 2) {
        if (m_pReadAhead)
            m_pReadAhead->Discard();
        m_pfnCancelNotify(0);
        return PCERR_CANCELLED;
    }
    return PC_OK;
}

// Obtains the page in one of three ways: as a finished file moved into written, as a prepared
// image handed to the document, or by rendering it here. When written is still null after success,
// the document holds the image.
bool CConversionSession::RenderWithReadAhead(int page, const std::optional<PageFile>& file,
                                             std::unique_ptr<COutputFile>& written)
{
    // The document gets its options even when the read-ahead may deliver, because any miss below
    // renders with them. The request carries the same values, so both routes ask for the same
    // picture.
    m_pDocument->SetRenderOption(CPdfDocument::kRenderZoom, m_nZoom, 0);
    m_pDocument->SetRenderOption(CPdfDocument::kRenderDpi, m_nDpiX, m_nDpiY);
    m_pDocument->SetRenderOption(CPdfDocument::kRenderText, m_bDrawText, 0);
    const PageWriteOptions options = WriteOptions();
    m_pDocument->SetGreyPage(GreyPage(page, options));
    if (!m_pReadAhead)
        return m_pDocument->RenderPage(page, m_pAbort) != 0;

    RenderRequest request{page, m_nZoom, m_nDpiX, m_nDpiY, m_bDrawText, m_pDocument->GreyPage()};
    CReadAhead::Taken ready = m_pReadAhead->Take(request, file, m_pAbort);
    // The abort may be raised while Take is running, so it is tested before the result is used,
    // and before the predictor counts this page as asked.
    if (m_pAbort && m_pAbort->load()) {
        m_pReadAhead->Discard();
        return false;
    }
    m_predictor.Asked(page);
    // The next pages are written ahead as this one is asked: by their automatic names, into a
    // folder that is there (else this call makes it, and only the next pages are written ahead).
    const bool writeAhead = file && EngineFolderExists(m_szOutputFolder);
    std::vector<CReadAhead::Ahead> ahead;
    // With 4 workers, 8 pages are requested when they can be written to files, and 4 when they are
    // only rendered. Pages without a readable size are skipped, so fewer may be queued.
    const int count = (writeAhead ? 2 : 1) * m_pReadAhead->Workers();
    for (const int next : m_predictor.Next(count, GetPageCount())) {
        int width = 0, height = 0;
        if (!m_pDocument->PageSize(next, width, height))
            continue;
        // One request is reused for the following pages: zoom, resolution and text stay the same,
        // while page number and grey are set for each.
        request.page = next;
        request.grey = CImageWriter::TakesGreyPage(options, width, height);
        ahead.push_back({request, CPageImage::RenderingSize(width, height),
                         writeAhead ? FileAhead(next) : std::nullopt});
    }
    if (ready.file || ready.image) {
        // Queued before returning, so that the workers can start on the next pages while the
        // caller commits or writes this one.
        m_pReadAhead->Prepare(ahead);
        if (ready.file) {
            // No page image stays from an earlier page: the page is in the file.
            m_pDocument->ReleaseBmpImage();
            written = std::move(ready.file);
        } else {
            m_pDocument->AdoptPageImage(std::move(ready.image));
        }
        return true;
    }

    // A large page, or one the pages held ahead leave no room for, is rendered with nothing
    // beside it, as it would be without read-ahead.
    int width = 0, height = 0;
    const bool alone = m_pDocument->PageSize(page, width, height) &&
                       (CPageImage::RenderingSize(width, height) > CReadAhead::kLargestPreparedBytes ||
                        !CPageImage::Fits(width, height));
    if (alone)
        m_pReadAhead->Clear();
    else
        m_pReadAhead->Prepare(ahead);
    if (!m_pDocument->RenderPage(page, m_pAbort)) {
        m_pReadAhead->Discard();
        return false;
    }
    // The large page is finished, so work on the next pages may begin. For other pages this was
    // queued before rendering, to run alongside it.
    if (alone)
        m_pReadAhead->Prepare(ahead);
    return true;
}

bool CConversionSession::SetOutputFolder(const char* folder)
{
    // No folder given means keep the current one, which counts as success. A stored folder is a
    // full path ending in a slash, because MakeOutputPath appends names to it directly.
    if (!folder || !*folder)
        return true;
    const std::string full = platform::WithTrailingSlash(platform::FullPath(folder));
    if (full.size() > static_cast<size_t>(kEnginePathMax))
        return false;
    std::snprintf(m_szOutputFolder, sizeof m_szOutputFolder, "%s", full.c_str());
    return true;
}

bool CConversionSession::SetBaseName(const char* name)
{
    if (name && LeavesFolder(name))
        return false;
    // A missing, empty or too long name leaves the current base name in place and still returns
    // true. Only a ".." component is reported as false.
    if (!name || !*name || std::strlen(name) > sizeof m_szBaseName - 1)
        return true;
    std::snprintf(m_szBaseName, sizeof m_szBaseName, "%s", name);
    return true;
}

// Out-of-range values are moved to the nearest limit: 5 becomes 10 and 500 becomes 200.
void CConversionSession::SetZoom(int percent) { m_nZoom = Clamp(percent, 10, 200); }

void CConversionSession::SetFormat(int format)
{
    // A code outside the known range selects BMP.
    m_nFormat = (format < PCFMT_FIRST || format > PCFMT_LAST) ? PCFMT_BMP : format;
}

void CConversionSession::SetBitDepth(int bits) { m_nBitDepth = bits; }
void CConversionSession::SetDpiX(int dpi) { m_nDpiX = Clamp(dpi, 72, 1200); }
void CConversionSession::SetDpiY(int dpi) { m_nDpiY = Clamp(dpi, 72, 1200); }
void CConversionSession::SetQuality(int quality) { m_nQuality = quality; }
void CConversionSession::SetCompression(int code) { m_nCompression = code; }
void CConversionSession::SetMultipage(int flag) { m_bMultipage = Flag(flag); }
void CConversionSession::SetGrayscale(int flag) { m_bGrayscale = Flag(flag); }
void CConversionSession::SetSeparationPlate(int flag) { m_bSeparationPlate = Flag(flag); }
void CConversionSession::SetRotation(int degrees) { m_nRotation = degrees; }
void CConversionSession::SetDrawText(int flag) { m_bDrawText = flag; }

void CConversionSession::SetOutputWidth(int pixels)
{
    // Zero and negative values are ignored, so a width set earlier stays. Convert checks the
    // picture size in advance only once width and height are both set.
    if (pixels > 0)
        m_nOutputWidth = pixels;
}

void CConversionSession::SetOutputHeight(int pixels)
{
    if (pixels > 0)
        m_nOutputHeight = pixels;
}

void CConversionSession::SetCancelNotifyCallback(CancelNotifyCallback callback)
{
    // A null pointer is ignored, so a callback can be replaced but not removed.
    if (callback)
        m_pfnCancelNotify = callback;
}

void CConversionSession::SetCancelQueryCallback(CancelQueryCallback callback)
{
    if (callback)
        m_pfnCancelQuery = callback;
}

void CConversionSession::SetColourShift(int red, int green, int blue)
{
    m_nShiftRed = red;
    m_nShiftGreen = green;
    m_nShiftBlue = blue;
}
