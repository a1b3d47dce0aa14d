// EMF and WMF output: the page recorded as a white rectangle with the page
// picture stretched over it.
#include "engine/image_writer.h"

#include "engine/metafile_records.h"
#include "imaging/ximage.h"

#include <string_view>

using namespace std::string_view_literals;

namespace {

// The screen the recording is made for; fixed so that a metafile does not
// depend on the machine that wrote it.
constexpr metafile::ReferenceDevice kScreen{1920, 1080, 508, 286};

// Application name "www", empty picture name.
constexpr std::string_view kDescription = "www\0\0"sv;

metafile::DibPicture PictureOf(const CxImage& image)
{
    metafile::DibPicture picture;
    picture.width = image.GetWidth();
    picture.height = image.GetHeight();
    picture.dpiX = image.GetXDPI();
    picture.dpiY = image.GetYDPI();
    picture.bits = image.GetBits();
    return picture;
}

// The page as the metafile shows it: 24-bit, turned by the writer's rotation.
bool LoadTurnedPage(CImageWriter& writer, int rotation, CxImage& image)
{
    if (!writer.LoadPage(image))
        return false;
    if (rotation != 0 && !CImageWriter::ApplyRotation(&image, rotation))
        return false;
    return image.IsValid() && image.GetBpp() == 24;
}

template <class Recorder>
bool DrawPage(Recorder& recorder, const metafile::DibPicture& picture)
{
    const metafile::Rect page{0, 0, picture.width, picture.height};
    const metafile::Colour white = metafile::Rgb(255, 255, 255);

    const metafile::Handle pen = recorder.CreatePen(white, 1);
    const metafile::Handle brush = recorder.CreateBrush(white);
    const metafile::Handle oldPen = recorder.SelectObject(pen);
    const metafile::Handle oldBrush = recorder.SelectObject(brush);
    recorder.Rectangle(page);
    recorder.SelectObject(oldPen);
    recorder.SelectObject(oldBrush);
    recorder.DeleteObject(pen);
    recorder.DeleteObject(brush);

    recorder.SetStretchBltMode(metafile::kColorOnColor);
    return recorder.StretchDIBits(page, picture, metafile::kSrcCopy);
}

}  // namespace

// The picture is drawn at its own size after rotation, so a turned page keeps
// its proportions; the output size does not apply to metafiles.
bool CImageWriter::WriteEmf(const char* path, const WriterSettings& s)
{
    CxImage image(0);
    if (!LoadTurnedPage(*this, s.rotation, image))
        return false;

    const metafile::DibPicture picture = PictureOf(image);
    metafile::EmfRecorder recorder(metafile::EmfFrame(picture.width, picture.height, kScreen), kScreen,
                                   kDescription);
    return DrawPage(recorder, picture) && recorder.Save(path);
}

bool CImageWriter::WriteWmf(const char* path, const WriterSettings& s)
{
    CxImage image(0);
    if (!LoadTurnedPage(*this, s.rotation, image))
        return false;
    image.SetXDPI(s.dpiX);
    image.SetYDPI(s.dpiY);

    metafile::WmfRecorder recorder;
    return DrawPage(recorder, PictureOf(image)) && recorder.Save(path);
}
