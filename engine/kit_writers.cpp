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

bool Reducible(int target) { return target == 1 || target == 4 || target == 8; }

// Whether a colour step reduces the page's colours (after greying it, where it greys).
bool Reduces(const WriterSettings& s, ColourStep step)
{
    switch (step) {
    case ColourStep::GreyThenReduce:
    case ColourStep::ReduceAtPalette: return Reducible(s.targetDepth);
    case ColourStep::GreyOrReduceAt8: return s.targetDepth == 8 && !s.grey;
    case ColourStep::Reduce: return true;
    case ColourStep::GreyIfAsked:
    case ColourStep::Grey: return false;
    }
    return false;
}

bool GreysIn(const WriterSettings& s, ColourStep step)
{
    switch (step) {
    case ColourStep::GreyThenReduce: return Reducible(s.targetDepth) && s.grey && s.targetDepth != 1;
    case ColourStep::GreyIfAsked: return s.grey;
    case ColourStep::GreyOrReduceAt8: return s.targetDepth == 8 && s.grey;
    case ColourStep::Grey: return true;
    case ColourStep::ReduceAtPalette:
    case ColourStep::Reduce: return false;
    }
    return false;
}

bool ApplyColourStep(const WriterSettings& s, CxImage& image, ColourStep step)
{
    if (GreysIn(s, step) && !image.GrayScale())
        return false;
    if (Reduces(s, step))
        CImageWriter::ReduceColours(image, s.targetDepth);
    return true;
}

}  // namespace

bool CImageWriter::KitGreysFirst(const WriterSettings& s, const FormatTraits& format)
{
    return GreysIn(s, format.colour);
}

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
