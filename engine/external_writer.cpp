// The writer of the output types that the external conversion library handles: the page goes to
// the library as a temporary single-page TIFF with a "convert" command line.
#include "engine/external_engine.h"
#include "engine/image_writer.h"
#include "platform/core/paths.h"
#include "engine/pdfconv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The "-compress" method for a format, or null when the format takes none. Codes outside 0..7
// (automatic included) take the last column.
const char* CompressMethod(int format, int compression)
{
    const int column = (compression >= 0 && compression <= 7) ? compression : 8;
    //                                  0       1       2       3       4         5       6      7      other
    static const char* const kMng[] = {"ZIP", "ZIP", "JPEG", "ZIP", "ZIP", "ZIP", "ZIP", "ZIP", "ZIP"};
    static const char* const kPs2[] = {"None", "LZW", "JPEG", "None", "None", "Fax", "RLE", "None", "None"};
    static const char* const kPs3[] = {"None", "LZW", "JPEG", "None", "None", "Fax", "RLE", "Zip", "None"};
    static const char* const kPalm[] = {"None", "None", "None", "None", "None", "Fax", "RLE", "None", "None"};
    static const char* const kPtif[] = {"None", "LZW", "JPEG", "RLE", "Group4", "Fax", "RLE", "Zip", "JPEG"};
    static const char* const kPict[] = {"RLE", "RLE", "JPEG", "RLE", "RLE", "RLE", "RLE", "RLE", "RLE"};
    switch (format) {
    case PCFMT_MNG: return kMng[column];
    case PCFMT_PS2:
    case PCFMT_EPS2: return kPs2[column];
    case PCFMT_PS3:
    case PCFMT_EPS3: return kPs3[column];
    case PCFMT_PALM: return kPalm[column];
    case PCFMT_PTIF: return kPtif[column];
    case PCFMT_PICT: return kPict[column];
    default: return nullptr;
    }
}

bool TakesDensity(int format) { return format >= PCFMT_PS && format <= PCFMT_EPS3; }

bool IsNonEmptyFile(const char* path)
{
    struct stat st{};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Removes a file when the object goes, whatever path the write took.
class TempFile {
public:
    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    ~TempFile() { ::unlink(m_path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace

bool CImageWriter::WriteViaExternalEngine(const char* path)
{
    // Without the library nothing can be written, and the page is reported as not written.
    if (!g_pfnExternalConvert || !path || !*path)
        return false;

    std::string tempPath;
    const int fd = platform::MakeTempFile("quillmar", ".tif", tempPath);
    if (fd < 0)
        return false;
    ::close(fd);
    const TempFile temp(std::move(tempPath));

    // The library gets one bilevel Group 4 or LZW page, whatever the output type asks for.
    const int compression = m_nCompression;
    const int multipage = m_bMultipage;
    m_nCompression = (m_nTargetDepth == 1) ? PCCOMP_CCITT_G4 : PCCOMP_LZW;
    m_bMultipage = 0;
    const bool tiffWritten = WriteTiff(temp.path().c_str());
    m_nCompression = compression;
    m_bMultipage = multipage;
    if (!tiffWritten)
        return false;

    std::vector<std::string> args = {"quillmar.dll", "convert", temp.path()};
    if (const char* method = CompressMethod(m_nFormat, compression)) {
        args.emplace_back("-compress");
        args.emplace_back(method);
    }
    char number[32];
    if (TakesDensity(m_nFormat)) {
        const bool sized = m_nOutputWidth > 0 && m_nOutputHeight > 0;
        std::snprintf(number, sizeof number, "%dx%d", sized ? 72 : m_nDpiX, sized ? 72 : m_nDpiY);
        args.emplace_back("-density");
        args.emplace_back(number);
    }
    std::snprintf(number, sizeof number, "%d", m_nQuality);
    args.emplace_back("-quality");
    args.emplace_back(number);
    args.emplace_back(path);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Only what the library writes now may count as the page: an older file of the same name
    // would otherwise pass for it (every other writer replaces it too).
    ::unlink(path);
    g_pfnExternalConvert(static_cast<int>(args.size()), argv.data());
    if (IsNonEmptyFile(path))
        return true;
    ::unlink(path);  // an empty file left by a failed library
    return false;
}
