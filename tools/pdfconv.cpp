// pdfconv: the engine's command-line test driver. It reaches every flat function and option,
// prints "page N: CODE" per page, and exits 0 only when the open and every page gave PC_OK,
// 1 when a page failed or there was no page to convert, 2 when the open failed, 64 on a usage error.
#include "engine/pdfconv.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int kExitPageFailed = 1;
constexpr int kExitOpenFailed = 2;
constexpr int kExitUsage = 64;

const char kUsage[] =
    "Usage: pdfconv [options] FILE.pdf\n"
    "Converts the pages of FILE.pdf through the Tessaline engine; prints 'page N: CODE' per page.\n"
    "\n"
    "  --out DIR            output folder (default: the PDF's folder)\n"
    "  --base NAME          base of automatic names and of the multi-page TIFF\n"
    "  --zoom N             zoom in percent (10..200)\n"
    "  --format N|EXT       output type: a code 1..52 or its extension (tif, png, jpg, ...)\n"
    "  --depth N            colour depth: 1, 4, 8 or 24 bits\n"
    "  --dpi X[xY]          resolution (72..1200), one value for both axes or X x Y\n"
    "  --quality N          JPEG quality (1..100)\n"
    "  --compression N      compression code: 0 none, 1 LZW, 2 JPEG, 3 PackBits, 4 G4, 5 G3,\n"
    "                       6 RLE, 7 Zip, 19999 automatic\n"
    "  --multipage          all pages in one TIFF file\n"
    "  --gray               convert the pages to grey\n"
    "  --size WxH           resample each page to W x H pixels\n"
    "  --rotate N           rotate by N degrees clockwise\n"
    "  --no-text            leave text glyphs out\n"
    "  --plate R,G,B        write TIFF separation plates with this colour shift\n"
    "  --pages LIST         pages to convert, in this order, e.g. 1,3,5-7 (default: all)\n"
    "  --name NAME          write every page to NAME in the output folder\n"
    "  --password PW        open without password, then with PW as owner, then as user password\n"
    "  --owner-password PW  open once with this owner password\n"
    "  --user-password PW   open once with this user password\n"
    "  --page-count         print the page count and stop\n"
    "  --external           load the external conversion library first\n"
    "  --help               show this text\n"
    "\n"
    "Exit status: 0 all pages written, 1 a page failed, 2 the open failed, 64 usage error.\n";

struct Options {
    std::vector<std::pair<int, intptr_t>> values;  // option code, value, in the order applied
    const char* outputFolder = nullptr;
    const char* baseName = nullptr;
    std::optional<std::vector<int>> pages;
    std::optional<std::vector<int>> plate;
    const char* name = nullptr;
    const char* password = nullptr;
    const char* ownerPassword = nullptr;
    const char* userPassword = nullptr;
    bool exactPasswords = false;
    bool pageCountOnly = false;
    bool external = false;
    const char* file = nullptr;
};

bool ParseInt(const char* text, int& out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno || *end || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

// "A<sep>B" into two integers, or one integer for both when single is allowed.
bool ParsePair(const char* text, char sep, bool single, int& a, int& b)
{
    const std::string s(text ? text : "");
    const auto at = s.find(sep);
    if (at == std::string::npos) {
        if (!single || !ParseInt(s.c_str(), a))
            return false;
        b = a;
        return true;
    }
    return ParseInt(s.substr(0, at).c_str(), a) && ParseInt(s.substr(at + 1).c_str(), b);
}

std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const auto at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// "1,3,5-7" in the given order; 0 and pages beyond the count pass to the engine, which refuses them.
bool ParsePages(const char* text, std::vector<int>& pages)
{
    for (const std::string& item : Split(text, ',')) {
        int first = 0, last = 0;
        if (!ParsePair(item.c_str(), '-', true, first, last) || first < 0 || last < first)
            return false;
        for (int p = first; p <= last; ++p)
            pages.push_back(p);
    }
    return !pages.empty();
}

bool ParseFormat(const char* text, int& format)
{
    if (ParseInt(text, format))
        return format >= PCFMT_FIRST && format <= PCFMT_LAST;
    for (int code = PCFMT_FIRST; code <= PCFMT_LAST; ++code) {
        if (strcasecmp(text, FormatExtensionTable[code]) == 0) {
            format = code;
            return true;
        }
    }
    return false;
}

int UsageError(const char* message, const char* arg)
{
    std::fprintf(stderr, "pdfconv: %s%s%s\nTry 'pdfconv --help'.\n", message, arg ? ": " : "",
                 arg ? arg : "");
    return kExitUsage;
}

// 0 when the command line is fine, else the exit status; help prints the usage and gives -1.
int ParseCommandLine(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help") {
            std::fputs(kUsage, stdout);
            return -1;
        }
        if (opt.rfind("--", 0) != 0) {
            if (o.file)
                return UsageError("more than one file", argv[i]);
            o.file = argv[i];
            continue;
        }
        // Switches without an argument.
        if (opt == "--multipage") { o.values.emplace_back(PCOPT_MULTIPAGE, 1); continue; }
        if (opt == "--gray") { o.values.emplace_back(PCOPT_GRAYSCALE, 1); continue; }
        if (opt == "--no-text") { o.values.emplace_back(PCOPT_DRAW_TEXT, 0); continue; }
        if (opt == "--page-count") { o.pageCountOnly = true; continue; }
        if (opt == "--external") { o.external = true; continue; }

        if (i + 1 >= argc)
            return UsageError("missing argument", argv[i]);
        const char* arg = argv[++i];
        int a = 0, b = 0;
        if (opt == "--out") {
            o.outputFolder = arg;
        } else if (opt == "--base") {
            o.baseName = arg;
        } else if (opt == "--zoom" && ParseInt(arg, a)) {
            o.values.emplace_back(PCOPT_ZOOM, a);
        } else if (opt == "--format" && ParseFormat(arg, a)) {
            o.values.emplace_back(PCOPT_FORMAT, a);
        } else if (opt == "--depth" && ParseInt(arg, a)) {
            o.values.emplace_back(PCOPT_BIT_DEPTH, a);
        } else if (opt == "--dpi" && ParsePair(arg, 'x', true, a, b)) {
            o.values.emplace_back(PCOPT_DPI_X, a);
            o.values.emplace_back(PCOPT_DPI_Y, b);
        } else if (opt == "--quality" && ParseInt(arg, a)) {
            o.values.emplace_back(PCOPT_QUALITY, a);
        } else if (opt == "--compression" && ParseInt(arg, a)) {
            o.values.emplace_back(PCOPT_COMPRESSION, a);
        } else if (opt == "--size" && ParsePair(arg, 'x', false, a, b) && a > 0 && b > 0) {
            o.values.emplace_back(PCOPT_WIDTH, a);
            o.values.emplace_back(PCOPT_HEIGHT, b);
        } else if (opt == "--rotate" && ParseInt(arg, a)) {
            o.values.emplace_back(PCOPT_ROTATION, a);
        } else if (opt == "--plate") {
            const auto parts = Split(arg, ',');
            std::vector<int> shift(3);
            if (parts.size() != 3 || !ParseInt(parts[0].c_str(), shift[0]) ||
                !ParseInt(parts[1].c_str(), shift[1]) || !ParseInt(parts[2].c_str(), shift[2]))
                return UsageError("bad colour shift", arg);
            o.plate = shift;
        } else if (opt == "--pages") {
            std::vector<int> pages;
            if (!ParsePages(arg, pages))
                return UsageError("bad page list", arg);
            o.pages = pages;
        } else if (opt == "--name") {
            o.name = arg;
        } else if (opt == "--password") {
            o.password = arg;
        } else if (opt == "--owner-password") {
            o.ownerPassword = arg;
            o.exactPasswords = true;
        } else if (opt == "--user-password") {
            o.userPassword = arg;
            o.exactPasswords = true;
        } else {
            return UsageError("bad option or value", (opt + " " + arg).c_str());
        }
    }
    if (!o.file)
        return UsageError("no PDF file given", nullptr);
    if (o.password && o.exactPasswords)
        return UsageError("--password cannot be combined with --owner-password or --user-password",
                          nullptr);
    return 0;
}

// The application's order: no password, then as owner, then as user, each after a password refusal.
int OpenDocument(const Options& o)
{
    if (o.exactPasswords)
        return PdfConv_Open(o.file, o.ownerPassword, o.userPassword);
    int handle = PdfConv_Open(o.file, nullptr, nullptr);
    if (handle == PCERR_PASSWORD && o.password)
        handle = PdfConv_Open(o.file, o.password, nullptr);
    if (handle == PCERR_PASSWORD && o.password)
        handle = PdfConv_Open(o.file, nullptr, o.password);
    return handle;
}

// Applies the options; prints and counts any the engine refuses.
int ApplyOptions(int handle, const Options& o)
{
    int refused = 0;
    auto set = [&](int option, const char* text, intptr_t value) {
        const int result = PdfConv_SetOption(handle, option, text, value, nullptr);
        if (result != PC_OK) {
            std::fprintf(stderr, "pdfconv: option %d refused: %d\n", option, result);
            ++refused;
        }
    };
    for (const auto& [option, value] : o.values)
        set(option, nullptr, value);
    if (o.outputFolder)
        set(PCOPT_OUTPUT_FOLDER, o.outputFolder, 0);
    if (o.baseName)
        set(PCOPT_BASE_NAME, o.baseName, 0);
    if (o.plate)
        set(PCOPT_SEPARATION_PLATE, nullptr, 1);
    return refused;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    const int parsed = ParseCommandLine(argc, argv, o);
    if (parsed != 0)
        return parsed < 0 ? 0 : parsed;

    if (o.external)
        PdfConv_LoadExternalEngine();
    const int handle = OpenDocument(o);
    if (handle < 1) {
        std::printf("open: %d\n", handle);
        if (o.external)
            PdfConv_FreeExternalEngine();
        return kExitOpenFailed;
    }

    int status = 0;
    const int count = PdfConv_PageCount(handle);
    if (o.pageCountOnly) {
        std::printf("%d\n", count);
    } else {
        if (ApplyOptions(handle, o) != 0)
            status = kExitPageFailed;
        std::vector<int> pages;
        if (o.pages) {
            pages = *o.pages;
        } else {
            for (int p = 1; p <= count; ++p)
                pages.push_back(p);
        }
        // A document without pages converts nothing: that is not a success.
        if (pages.empty()) {
            std::fprintf(stderr, "pdfconv: the document has no pages\n");
            status = kExitPageFailed;
        }
        for (const int page : pages) {
            if (o.plate)
                PdfConv_SetColourShift(handle, (*o.plate)[0], (*o.plate)[1], (*o.plate)[2]);
            const int result = o.name ? PdfConv_ConvertPageTo(handle, page, o.name)
                                      : PdfConv_ConvertPage(handle, page);
            std::printf("page %d: %d\n", page, result);
            std::fflush(stdout);
            if (result != PC_OK)
                status = kExitPageFailed;
        }
    }
    PdfConv_Close(handle);
    if (o.external)
        PdfConv_FreeExternalEngine();
    return status;
}
