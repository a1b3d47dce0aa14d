// The writer of the output types that the external conversion library handles: the page goes to
// the library as a temporary single-page TIFF with a "convert" command line.
#include "engine/external_engine.h"
#include "engine/format_traits.h"
#include "engine/image_writer.h"
#include "platform/core/paths.h"
#include "engine/pdfconv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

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

bool CImageWriter::WriteViaExternalEngine(const char* path, const WriterSettings& s)
{
    // Without the library nothing can be written, and the page is reported as not written.
    if (!ExternalEntryFound() || !path || !*path)
        return false;

    std::string tempPath;
    const int fd = platform::MakeTempFile("quillmar", ".tif", tempPath);
    if (fd < 0)
        return false;
    ::close(fd);
    const TempFile temp(std::move(tempPath));

    // The library gets one single-page Group 4 or LZW TIFF, whatever the output type asks for.
    WriterSettings tiff = s;
    tiff.compression = (s.targetDepth == 1) ? PCCOMP_CCITT_G4 : PCCOMP_LZW;
    tiff.multipage = false;
    if (!WriteTiff(temp.path().c_str(), tiff))
        return false;

    const FormatTraits& format = TraitsOf(s.format);
    std::vector<std::string> args = {"quillmar.dll", "convert", temp.path()};
    if (const char* method = CompressMethodOf(format, s.compression)) {
        args.emplace_back("-compress");
        args.emplace_back(method);
    }
    char number[32];
    if (format.takesDensity) {
        const bool sized = s.Resamples();
        std::snprintf(number, sizeof number, "%dx%d", sized ? 72 : s.dpiX, sized ? 72 : s.dpiY);
        args.emplace_back("-density");
        args.emplace_back(number);
    }
    std::snprintf(number, sizeof number, "%d", s.quality);
    args.emplace_back("-quality");
    args.emplace_back(number);
    args.emplace_back(path);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // path is the new, empty file apart: only what the library writes now can fill it.
    return RunExternalEntry(static_cast<int>(args.size()), argv.data()) && IsNonEmptyFile(path);
}
