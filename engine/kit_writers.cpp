// The page writer of the formats the imaging kit encodes by itself. They all run the same steps
// and differ only in their colour step and encoder settings, both read from the format table.
#include "engine/format_traits.h"
#include "engine/image_writer.h"

#include "imaging/ximage.h"

namespace {

// GIF codec option from the session's compression code: 0 none, 6 RLE, the rest LZW.
uint32_t GifCompression(int code)
{
    return code == 0 ? 1u : code == 6 ? 2u : 0u;
}

bool ApplyColourStep(const WriterSettings& s, CxImage& image, ColourStep step)
{
    const int target = s.targetDepth;
    const bool reducible = target == 1 || target == 4 || target == 8;
    switch (step) {
    case ColourStep::GreyThenReduce:
        if (!reducible)
            return true;
        if (s.grey && target != 1 && !image.GrayScale())
            return false;
        CImageWriter::ReduceColours(image, target);
        return true;
    case ColourStep::GreyIfAsked:
        return !s.grey || image.GrayScale();
    case ColourStep::GreyOrReduceAt8:
        if (target != 8)
            return true;
        if (s.grey)
            return image.GrayScale();
        CImageWriter::ReduceColours(image, target);
        return true;
    case ColourStep::ReduceAtPalette:
        if (reducible)
            CImageWriter::ReduceColours(image, target);
        return true;
    case ColourStep::Grey:
        return image.GrayScale();
    case ColourStep::Reduce:
        CImageWriter::ReduceColours(image, target);
        return true;
    }
    return false;
}

}  // namespace

// Load the page, colour step, resolution, encoder settings, rotation, resampling, save. The image
// object lives for this call only.
bool CImageWriter::WriteThroughKit(const char* path, const WriterSettings& s, const FormatTraits& format)
{
    const int codec = format.kitCodec;
    CxImage image(CxImage::FORMAT_UNKNOWN);
    if (!LoadPage(image))
        return false;
    if (codec == CxImage::FORMAT_JPG)
        image.SetCodecOption(CxImage::JPEG_OPTIMIZE | CxImage::JPEG_PROGRESSIVE, CxImage::FORMAT_JPG);
    if (!ApplyColourStep(s, image, format.colour))
        return false;

    image.SetXDPI(s.dpiX);
    image.SetYDPI(s.dpiY);
    switch (codec) {
    case CxImage::FORMAT_GIF:
        image.SetCodecOption(GifCompression(s.compression), CxImage::FORMAT_GIF);
        break;
    case CxImage::FORMAT_JPG:
    case CxImage::FORMAT_JP2:
    case CxImage::FORMAT_JPC:
        image.SetJpegQuality(static_cast<uint8_t>(s.quality));
        break;
    default:
        break;
    }

    // A page that could not be turned is not written unturned.
    if (!ApplyRotation(&image, s.rotation))
        return false;
    if (s.Resamples() && !image.Resample(s.outputWidth, s.outputHeight, CxImage::RESAMPLE_NEAREST))
        return false;
    return image.Save(path, codec);
}
