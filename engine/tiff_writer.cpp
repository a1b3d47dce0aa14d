// The TIFF writers: ordinary pages, pages appended to one multi-page file,
// and separation plates.
#include "engine/image_writer.h"

#include "engine/pdfconv.h"
#include "engine/writer_output.h"
#include "imaging/ximatif.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint32_t kNone = 1, kCcittRle = 2, kGroup3 = 3, kGroup4 = 4, kLzw = 5, kPackBits = 32773;
constexpr uint32_t kJpegYCbCr = CxImageTIF::TIFF_JPEG_YCBCR;

// The TIFF codec for a target depth (1, 4, 8; anything else is colour) and a
// compression code; codes outside 0..7 count as automatic.
uint32_t TiffCodecFor(int depth, int compression, bool grey)
{
    if (compression < 0 || compression > 7)
        compression = 8;  // the automatic column
    switch (depth) {
    case 1: {
        static const uint32_t codecs[9] = {kNone, kLzw, kGroup4, kGroup4, kGroup4,
                                           kGroup3, kCcittRle, kGroup4, kGroup4};
        return codecs[compression];
    }
    case 4: {
        static const uint32_t codecs[9] = {kNone, kLzw, kLzw, kPackBits, kLzw,
                                           kLzw, kLzw, kLzw, kLzw};
        return codecs[compression];
    }
    case 8: {
        static const uint32_t codecs[9] = {kNone, kLzw, kLzw, kPackBits, kLzw,
                                           kLzw, kLzw, kLzw, kLzw};
        return compression == PCCOMP_JPEG && grey ? kJpegYCbCr : codecs[compression];
    }
    default: {
        static const uint32_t codecs[9] = {kNone, kLzw, kJpegYCbCr, kPackBits, kJpegYCbCr,
                                           kJpegYCbCr, kJpegYCbCr, kJpegYCbCr, kJpegYCbCr};
        return codecs[compression];
    }
    }
}

// True when the TIFF file behind f has at least one directory: a header whose
// first-directory offset is not 0.
bool HoldsAPage(FILE* f)
{
    unsigned char header[8];
    if (fseeko(f, 0, SEEK_SET) != 0)
        return true;  // cannot tell: keep what is there
    const size_t got = fread(header, 1, sizeof header, f);
    clearerr(f);
    fseeko(f, 0, SEEK_END);
    return got == sizeof header && (header[4] | header[5] | header[6] | header[7]) != 0;
}

// JPEG at 8 bits is grey JPEG.
bool GreyTiff(const WriterSettings& s)
{
    return s.grey || (s.targetDepth == 8 && s.compression == PCCOMP_JPEG);
}

}  // namespace

bool CImageWriter::TiffGreysFirst(const WriterSettings& s)
{
    const int target = s.targetDepth;
    if (s.separationPlate)
        return s.grey && target != 1;
    return (target == 4 || target == 8) && GreyTiff(s);
}

bool CImageWriter::WriteTiff(const char* path, const WriterSettings& s)
{
    if (!m_pTiffCodec || !path)
        return false;
    CxImageTIF& image = *m_pTiffCodec;
    const int target = s.targetDepth;
    const bool grey = GreyTiff(s);

    if (s.multipage && !m_pMultipageFile) {
        // The pages gather in a file apart; FinishMultipage gives it its name.
        auto output = std::make_unique<COutputFile>();
        if (!output->Create(path))
            return false;
        const int fd = ::fcntl(output->Fd(), F_DUPFD_CLOEXEC, 0);
        m_pMultipageFile = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
        if (!m_pMultipageFile) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_pMultipageOutput = std::move(output);
    }

    bool ok = LoadPage(image);
    if (ok) {
        if (TiffGreysFirst(s))
            image.GrayScale();
        // JPEG keeps colour or grey, except on bilevel pages, which go out as Group 4.
        if ((target == 1 || target == 4 || target == 8) && (s.compression != PCCOMP_JPEG || target == 1))
            ReduceColours(image, target);
        image.SetXDPI(s.dpiX);
        image.SetYDPI(s.dpiY);
        const int depth = target == 0 ? 24 : target;
        image.SetCodecOption(TiffCodecFor(depth, s.compression, grey), CxImage::FORMAT_TIF);
        image.SetJpegQuality(static_cast<uint8_t>(s.quality));
        // A turn or a size that cannot be made fails the page, as in the other writers, rather
        // than writing it unturned or at its own size.
        ok = ApplyRotation(&image, s.rotation);
        if (ok && s.Resamples())
            ok = image.Resample(s.outputWidth, s.outputHeight, CxImage::RESAMPLE_BILINEAR);

        if (s.multipage) {
            ok = ok && image.Encode(m_pMultipageFile, true);
            RemoveTempBmp();  // the shared writer lives on; the spilled page is done with
        } else {
            ok = ok && image.Save(path, CxImage::FORMAT_TIF);
        }
    }

    // A multi-page file that holds no page yet is dropped; the next page starts it anew.
    if (!ok && s.multipage && m_pMultipageFile && !HoldsAPage(m_pMultipageFile)) {
        fclose(m_pMultipageFile);
        m_pMultipageFile = nullptr;
        m_pMultipageOutput.reset();
    }
    image.Destroy();  // the picture is not needed between pages; the stream stays open
    return ok;
}

bool CImageWriter::FinishMultipage()
{
    if (!m_pMultipageFile) {
        m_pMultipageOutput.reset();
        return true;
    }
    // The TIFF stream writes what it still holds into the file, so it goes first.
    m_pTiffCodec = std::make_unique<CxImageTIF>();
    const bool flushed = fflush(m_pMultipageFile) == 0 && !ferror(m_pMultipageFile);
    const bool holdsAPage = HoldsAPage(m_pMultipageFile);
    const bool closed = fclose(m_pMultipageFile) == 0;
    m_pMultipageFile = nullptr;
    std::unique_ptr<COutputFile> output = std::move(m_pMultipageOutput);
    if (!holdsAPage)
        return true;  // every page failed, and each said so
    return flushed && closed && output && output->Commit();
}

bool CImageWriter::WriteTiffPlate(const char* path, const WriterSettings& s)
{
    if (!m_pTiffCodec || !path)
        return false;
    CxImageTIF& image = *m_pTiffCodec;
    bool ok = LoadPage(image);
    if (ok) {
        if (TiffGreysFirst(s))
            image.GrayScale();
        image.SetXDPI(s.dpiX);
        image.SetYDPI(s.dpiY);
        image.SetCodecOption(kLzw, CxImage::FORMAT_TIF);
        ok = ApplyRotation(&image, s.rotation);
        if (ok && s.Resamples())
            ok = image.Resample(s.outputWidth, s.outputHeight, CxImage::RESAMPLE_BILINEAR);
    }
    if (ok) {
        if (s.shiftRed >= 0 && s.shiftGreen >= 0 && s.shiftBlue >= 0)
            image.ShiftRGB(s.shiftRed, s.shiftGreen, s.shiftBlue);
        ReduceColours(image, s.targetDepth);
        ok = image.Save(path, CxImage::FORMAT_TIF);
    }
    image.Destroy();
    return ok;
}
