// The page writers of the formats the imaging kit encodes by itself. They all
// run the same steps and differ only in the depth step and encoder settings.
#include "engine/image_writer.h"

#include "imaging/ximage.h"

namespace {

enum class DepthStep {
    Standard,       // target 1, 4 or 8: grey first (not for 1), then reduce
    GreyOnly,       // grey when asked, never reduced
    GreyOrReduce8,  // only at target 8: grey when asked, otherwise reduce
    ReduceOnly,     // target 1, 4 or 8: reduce, no grey step
    GreyAlways,
    ReduceAlways,
};

// GIF codec option from the session's compression code: 0 none, 6 RLE, the rest LZW.
uint32_t GifCompression(int code)
{
    return code == 0 ? 1u : code == 6 ? 2u : 0u;
}

bool ApplyDepthStep(CImageWriter& writer, CxImage& image, DepthStep step)
{
    const int target = writer.m_nTargetDepth;
    const bool reducible = target == 1 || target == 4 || target == 8;
    switch (step) {
    case DepthStep::Standard:
        if (!reducible)
            return true;
        if (writer.m_bGrayscale && target != 1 && !image.GrayScale())
            return false;
        writer.ReduceColours(image);
        return true;
    case DepthStep::GreyOnly:
        return !writer.m_bGrayscale || image.GrayScale();
    case DepthStep::GreyOrReduce8:
        if (target != 8)
            return true;
        if (writer.m_bGrayscale)
            return image.GrayScale();
        writer.ReduceColours(image);
        return true;
    case DepthStep::ReduceOnly:
        if (reducible)
            writer.ReduceColours(image);
        return true;
    case DepthStep::GreyAlways:
        return image.GrayScale();
    case DepthStep::ReduceAlways:
        writer.ReduceColours(image);
        return true;
    }
    return false;
}

// The common pattern: load the page, depth step, resolution, encoder settings,
// rotation, resampling, save. The image object lives for this call only.
bool WriteThroughKit(CImageWriter& writer, const char* path, int format, DepthStep step)
{
    CxImage image(CxImage::FORMAT_UNKNOWN);
    if (!writer.LoadPage(image))
        return false;
    if (format == CxImage::FORMAT_JPG)
        image.SetCodecOption(CxImage::JPEG_OPTIMIZE | CxImage::JPEG_PROGRESSIVE, CxImage::FORMAT_JPG);
    if (!ApplyDepthStep(writer, image, step))
        return false;

    image.SetXDPI(writer.m_nDpiX);
    image.SetYDPI(writer.m_nDpiY);
    switch (format) {
    case CxImage::FORMAT_GIF:
        image.SetCodecOption(GifCompression(writer.m_nCompression), CxImage::FORMAT_GIF);
        break;
    case CxImage::FORMAT_JPG:
    case CxImage::FORMAT_JP2:
    case CxImage::FORMAT_JPC:
        image.SetJpegQuality(static_cast<uint8_t>(writer.m_nQuality));
        break;
    default:
        break;
    }

    // A page that could not be turned is not written unturned.
    if (!writer.ApplyRotation(&image))
        return false;
    if (writer.m_nOutputWidth > 0 && writer.m_nOutputHeight > 0 &&
        !image.Resample(writer.m_nOutputWidth, writer.m_nOutputHeight, CxImage::RESAMPLE_NEAREST))
        return false;
    return image.Save(path, format);
}

}  // namespace

bool CImageWriter::WriteBmp(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_BMP, DepthStep::Standard);
}

bool CImageWriter::WriteGif(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_GIF, DepthStep::Standard);
}

bool CImageWriter::WriteJpeg(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_JPG, DepthStep::GreyOnly);
}

bool CImageWriter::WritePng(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_PNG, DepthStep::Standard);
}

bool CImageWriter::WriteIco(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_ICO, DepthStep::Standard);
}

bool CImageWriter::WriteTga(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_TGA, DepthStep::GreyOrReduce8);
}

bool CImageWriter::WritePcx(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_PCX, DepthStep::Standard);
}

bool CImageWriter::WriteWbmp(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_WBMP, DepthStep::ReduceOnly);
}

bool CImageWriter::WriteJp2(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_JP2, DepthStep::GreyOnly);
}

bool CImageWriter::WriteJpc(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_JPC, DepthStep::GreyOnly);
}

bool CImageWriter::WritePgx(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_PGX, DepthStep::GreyAlways);
}

bool CImageWriter::WritePnm(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_PNM, DepthStep::GreyOnly);
}

bool CImageWriter::WriteRas(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_RAS, DepthStep::GreyOnly);
}

bool CImageWriter::WriteJbg(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_JBG, DepthStep::ReduceAlways);
}

bool CImageWriter::WriteSka(const char* path)
{
    return WriteThroughKit(*this, path, CxImage::FORMAT_SKA, DepthStep::Standard);
}
