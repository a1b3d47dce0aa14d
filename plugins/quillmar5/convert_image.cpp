#include "plugins/quillmar5/convert_image.h"
#include "plugins/quillmar5/private_folder.h"

#include "plugins/quillmar5/raster.h"

#include <magick/api.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace quillmar5 {

namespace {

using OwnEncoder = bool (*)(const Raster&, const std::string& compress, std::vector<uint8_t>&);

bool EncodePsdFile(const Raster& raster, const std::string&, std::vector<uint8_t>& out)
{
    return EncodePsd(raster, out);
}

struct OutputType {
    const char* extension;
    const char* coder;       // GraphicsMagick's name, or null for one of our own encoders
    OwnEncoder encoder;
};

// GraphicsMagick cannot write PSD and PALM. A DIB file is a Windows 3 device-independent bitmap
// in its file form, which is what GraphicsMagick's BMP3 writes.
constexpr OutputType kOutputTypes[] = {
    {"mng", "MNG", nullptr},     {"dcx", "DCX", nullptr},     {"psd", nullptr, EncodePsdFile},
    {"fits", "FITS", nullptr},   {"xpm", "XPM", nullptr},     {"xbm", "XBM", nullptr},
    {"viff", "VIFF", nullptr},   {"pcl", "PCL", nullptr},     {"ps", "PS", nullptr},
    {"eps", "EPS", nullptr},     {"ps2", "PS2", nullptr},     {"eps2", "EPS2", nullptr},
    {"ps3", "PS3", nullptr},     {"eps3", "EPS3", nullptr},   {"pdb", "PDB", nullptr},
    {"art", "ART", nullptr},     {"jng", "JNG", nullptr},     {"palm", nullptr, EncodePalm},
    {"sgi", "SGI", nullptr},     {"vicar", "VICAR", nullptr}, {"sun", "SUN", nullptr},
    {"ptif", "PTIF", nullptr},   {"ppm", "PPM", nullptr},     {"pgm", "PGM", nullptr},
    {"pbm", "PBM", nullptr},     {"pam", "PAM", nullptr},     {"pict", "PICT", nullptr},
    {"pcd", "PCD", nullptr},     {"epsf", "EPSF", nullptr},   {"mat", "MAT", nullptr},
    {"fax", "FAX", nullptr},     {"dpx", "DPX", nullptr},     {"dib", "BMP3", nullptr},
    {"avs", "AVS", nullptr},
};

const OutputType* FindOutputType(const std::string& extension)
{
    for (const OutputType& type : kOutputTypes) {
        if (extension == type.extension)
            return &type;
    }
    return nullptr;
}

bool ParseCompression(const std::string& name, CompressionType& type)
{
    static const struct {
        const char* name;
        CompressionType type;
    } kMethods[] = {
        {"None", NoCompression}, {"LZW", LZWCompression},   {"JPEG", JPEGCompression},
        {"RLE", RLECompression}, {"Zip", ZipCompression},   {"Fax", FaxCompression},
        {"Group4", Group4Compression},
    };
    for (const auto& method : kMethods) {
        if (strcasecmp(name.c_str(), method.name) == 0) {
            type = method.type;
            return true;
        }
    }
    return false;
}

struct ImageInfoDeleter {
    void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};
struct ImageDeleter {
    void operator()(Image* image) const { DestroyImageList(image); }
};
using ImageInfoPtr = std::unique_ptr<ImageInfo, ImageInfoDeleter>;
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

class Exception {
public:
    Exception() { GetExceptionInfo(&m_info); }
    ~Exception() { DestroyExceptionInfo(&m_info); }
    Exception(const Exception&) = delete;
    Exception& operator=(const Exception&) = delete;
    ExceptionInfo* get() { return &m_info; }

private:
    ExceptionInfo m_info;
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    if (ok) {
        data.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

// A private folder in the temporary folder, removed with what it holds; while it lives it is
// the current folder (the helper has one thread), so the library only ever sees a fixed
// relative name.
class ScratchFolder {
public:
    ScratchFolder()
    {
        m_path = MakePrivateFolder("quillmar5-");
        if (m_path.empty())
            return;
        m_previous = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_previous < 0 || ::chdir(m_path.c_str()) != 0) {
            ::rmdir(m_path.c_str());
            m_path.clear();
        }
    }
    ~ScratchFolder()
    {
        if (m_path.empty())
            return;
        if (DIR* dir = ::opendir(".")) {
            while (const dirent* entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlink(entry->d_name);
            }
            ::closedir(dir);
        }
        // The output path may be relative to the folder the helper started in.
        if (::fchdir(m_previous) != 0)
            ::chdir("/");
        ::close(m_previous);
        ::rmdir(m_path.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool IsReady() const { return !m_path.empty(); }

private:
    std::string m_path;
    int m_previous = -1;
};

// Creates the output as a plain file; a file that could not be written whole is removed.
bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

bool IsTiff(const std::vector<uint8_t>& data)
{
    if (data.size() < 4)
        return false;
    const bool little = data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0;
    const bool big = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
    return little || big;
}

// Fills one of the library's fixed-size name fields, never past its end.
template <size_t N>
void SetField(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

// Reads the TIFF as a TIFF only, whatever its bytes look like, and keeps its first page.
ImagePtr ReadTiff(const std::vector<uint8_t>& data)
{
    ImageInfoPtr info(CloneImageInfo(nullptr));
    if (!info)
        return nullptr;
    SetField(info->magick, "TIFF");
    info->affirm = MagickTrue;
    Exception exception;
    ImagePtr image(BlobToImage(info.get(), data.data(), data.size(), exception.get()));
    if (image && image->next) {
        DestroyImageList(image->next);
        image->next = nullptr;
    }
    return image;
}

Raster ToRaster(Image* image)
{
    Raster raster;
    raster.width = static_cast<int>(image->columns);
    raster.height = static_cast<int>(image->rows);
    const double scale = image->units == PixelsPerCentimeterResolution ? 2.54 : 1.0;
    if (image->x_resolution > 0 && image->y_resolution > 0) {
        raster.dpiX = image->x_resolution * scale;
        raster.dpiY = image->y_resolution * scale;
    }
    Exception exception;
    const size_t pixels = image->columns * image->rows;
    std::vector<uint8_t> rgb(pixels * 3);
    if (!DispatchImage(image, 0, 0, image->columns, image->rows, "RGB", CharPixel, rgb.data(),
                       exception.get()))
        return Raster{};
    if (IsMonochromeImage(image, exception.get()))
        raster.kind = Raster::Kind::kBilevel;
    else if (IsGrayImage(image, exception.get()))
        raster.kind = Raster::Kind::kGrey;
    else
        raster.kind = Raster::Kind::kRgb;
    if (raster.kind == Raster::Kind::kRgb) {
        raster.samples = std::move(rgb);
    } else {
        raster.samples.resize(pixels);
        for (size_t i = 0; i < pixels; ++i)
            raster.samples[i] = rgb[3 * i];
    }
    return raster;
}

bool EncodeWithCoder(const OutputType& type, const ConvertRequest& request, bool hasCompression,
                     CompressionType compression, Image* image, std::vector<uint8_t>& out)
{
    ImageInfoPtr info(CloneImageInfo(nullptr));
    if (!info)
        return false;
    // GraphicsMagick's PICT writer crashes on JPEG compression (1.3.40); its RLE is the next method.
    if (hasCompression && compression == JPEGCompression && std::strcmp(type.coder, "PICT") == 0)
        compression = RLECompression;
    // Its level 3 PostScript with JPEG turns some bilevel pages into a program that does not
    // run; in full colour the same page comes out right.
    if (hasCompression && compression == JPEGCompression &&
        (std::strcmp(type.coder, "PS3") == 0 || std::strcmp(type.coder, "EPS3") == 0)) {
        Exception exception;
        if (IsMonochromeImage(image, exception.get())) {
            SetImageType(image, TrueColorType);
            info->type = TrueColorType;
        }
    }
    // What the TIFF was stored with says nothing about the output.
    image->compression = hasCompression ? compression : UndefinedCompression;
    info->compression = image->compression;
    if (request.quality)
        info->quality = static_cast<unsigned long>(*request.quality);
    if (request.densityX && request.densityY) {
        image->x_resolution = *request.densityX;
        image->y_resolution = *request.densityY;
        image->units = PixelsPerInchResolution;
        const std::string density = std::to_string(*request.densityX) + "x" + std::to_string(*request.densityY);
        CloneString(&info->density, density.c_str());
    }

    // The coder is named outright, and the only file name the library sees is our fixed "page",
    // so nothing in the user's path can pick another coder, a pipe or a numbered file.
    SetField(info->magick, type.coder);
    info->affirm = MagickTrue;
    info->adjoin = MagickFalse;
    SetField(image->magick, type.coder);
    SetField(image->filename, "page");

    // Written through a file: the library's blob and stream paths share their state with the
    // inner encoders of some coders (PostScript with Fax compression), which then corrupt memory.
    ScratchFolder scratch;
    if (!scratch.IsReady())
        return false;
    std::snprintf(info->filename, sizeof info->filename, "%s:page", type.coder);
    const bool written = WriteImage(info.get(), image) != MagickFail &&
                         image->exception.severity < ErrorException;
    return written && ReadWholeFile("page", out);
}

}  // namespace

bool Convert(const ConvertRequest& request)
{
    const OutputType* type = FindOutputType(OutputExtension(request.output));
    if (!type)
        return false;
    CompressionType compression = UndefinedCompression;
    if (request.compress && !ParseCompression(*request.compress, compression))
        return false;

    std::vector<uint8_t> input;
    if (!ReadWholeFile(request.input, input) || !IsTiff(input))
        return false;
    ImagePtr image = ReadTiff(input);
    input.clear();
    input.shrink_to_fit();
    if (!image || image->columns == 0 || image->rows == 0)
        return false;

    std::vector<uint8_t> encoded;
    bool ok;
    if (type->encoder) {
        Raster raster = ToRaster(image.get());
        image.reset();
        ok = raster.width > 0 && type->encoder(raster, request.compress.value_or("None"), encoded);
    } else {
        ok = EncodeWithCoder(*type, request, request.compress.has_value(), compression, image.get(), encoded);
    }
    return ok && !encoded.empty() && WriteWholeFile(request.output, encoded.data(), encoded.size());
}

}  // namespace quillmar5
