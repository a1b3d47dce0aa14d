// pdfconv: the engine's command-line driver. It reaches every flat function and option, prints
// "page N: CODE" per page, and exits 0 only when the open and every page gave PC_OK, 1 when a page
// failed or there was no page to convert, 2 when the open failed, 64 on a usage error. Failures
// are also told in words on stderr.
#include "engine/conversion_session.h"
#include "engine/format_traits.h"
#include "engine/pdfconv.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

#ifndef TESSALINE_VERSION
// A build that passes its own definition keeps it; otherwise --version prints "pdfconv (Tessaline)
// unknown".
#define TESSALINE_VERSION "unknown"
#endif

namespace {

constexpr int kExitPageFailed = 1;
constexpr int kExitOpenFailed = 2;
// The same value as EX_USAGE in sysexits.h, so scripts can tell a mistyped command line from a
// failed conversion.
constexpr int kExitUsage = 64;

// The ranges quoted here are text, not checks: for zoom, depth, quality, compression and rotation
// the parser only wants an integer, and a value the engine refuses shows up later in ApplyOptions.
// PrintTypes adds the list of types below this text.
const char kUsage[] =
    "Usage: pdfconv [options] FILE.pdf\n"
    "Converts the pages of FILE.pdf through the Tessaline engine; prints 'page N: CODE' per page.\n"
    "Options take their value as --opt VALUE or --opt=VALUE; '--' ends the options.\n"
    "\n"
    "  --out DIR            output folder (default: the PDF's folder)\n"
    "  --base NAME          base of automatic names and of the multi-page TIFF\n"
    "                       (default: the PDF's name)\n"
    "  --zoom N             zoom in percent (10..200; default 100)\n"
    "  --format N|EXT       output type: a code or an extension from the list below (default tif)\n"
    "  --depth N            colour depth: 1, 4, 8 or 24 bits (default 24)\n"
    "  --dpi X[xY]          resolution (72..1200; default 120), one value for both axes or X x Y\n"
    "  --quality N          JPEG quality (1..100; default 75)\n"
    "  --compression N      compression code: 0 none, 1 LZW, 2 JPEG, 3 PackBits, 4 G4, 5 G3,\n"
    "                       6 RLE, 7 Zip, 19999 automatic (default)\n"
    "  --multipage          all pages in one TIFF file\n"
    "  --gray               convert the pages to grey\n"
    "  --size WxH           resample each page to W x H pixels\n"
    "  --rotate N           rotate by N degrees clockwise\n"
    "  --no-text            leave text glyphs out\n"
    "  --plate R,G,B        write TIFF separation plates with this colour shift\n"
    "  --pages LIST         pages to convert, in this order, e.g. 1,3,5-7 (default: all)\n"
    "  --name NAME          write the page to NAME in the output folder (one page only,\n"
    "                       unless all pages go into one multi-page TIFF)\n"
    "  --password PW        open without password, then with PW as owner, then as user password\n"
    "  --owner-password PW  open once with this owner password\n"
    "  --user-password PW   open once with this user password\n"
    "  --page-count         print the page count and stop\n"
    "  --external           load the external conversion library first\n"
    "  -h, --help           show this text\n"
    "  --version            show the version\n"
    "\n"
    "Exit status: 0 all pages written, 1 a page failed, 2 the open failed, 64 usage error.\n";

// The parsed command line. Its char pointers point into argv and own nothing, so they hold as long
// as main's arguments do.
struct Options {
    std::vector<std::pair<int, intptr_t>> values;  // option code, value, in the order applied
    const char* outputFolder = nullptr;
    const char* baseName = nullptr;
    // Unset means all pages. The ranges stay unexpanded because the page count is known only once
    // the document is open.
    std::optional<std::vector<std::pair<int, int>>> pages;  // first and last page of each item
    std::optional<std::vector<int>> plate;
    // The driver's own copy of the type, for the questions it answers without the engine. Without
    // --format no PCOPT_FORMAT is sent, so this default has to agree with the engine's.
    int format = PCFMT_TIF;
    bool multipage = false;
    const char* name = nullptr;
    const char* password = nullptr;
    const char* ownerPassword = nullptr;
    const char* userPassword = nullptr;
    // Set by --owner-password and by --user-password. It makes OpenDocument open once with exactly
    // what was given, and it rules out --password.
    bool exactPasswords = false;
    bool pageCountOnly = false;
    bool external = false;
    const char* file = nullptr;
};

// Takes the whole text as one decimal int, or returns false and leaves out untouched. Empty text,
// trailing characters such as "12a" and values beyond int are refused.
bool ParseInt(const char* text, int& out)
{
    if (!text || !*text)
        return false;
    // strtol reports overflow through errno and never clears it, so an old error would otherwise
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Text without digits is caught here too: strtol then leaves end at the start of the text,
    // which is not its terminator. The INT_MIN and INT_MAX tests matter where long is wider than
    // int.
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

// Empty parts are kept, so "1,,3" gives three parts and an empty text gives one empty part.
// Callers rely on this to refuse stray separators instead of skipping over them.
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

// "1,3,5-7" in the given order, as ranges: a range may reach far beyond any document.
bool ParsePages(const char* text, std::vector<std::pair<int, int>>& pages)
{
    for (const std::string& item : Split(text, ',')) {
        int first = 0, last = 0;
        // A single page "3" becomes the range 3 to 3. Page 0 passes here, since the engine is to
        // refuse it as a page, while a backward range such as 7-5 is a usage error.
        if (!ParsePair(item.c_str(), '-', true, first, last) || first < 0 || last < first)
            return false;
        pages.emplace_back(first, last);
    }
    return !pages.empty();
}

// Judges the request alone, without the document: "4" and "4-4" are one page, while "4,4" counts
// as several.
bool SeveralPages(const std::vector<std::pair<int, int>>& pages)
{
    return pages.size() > 1 || (!pages.empty() && pages[0].first != pages[0].second);
}

// The pages to convert for a document of count pages. Pages 0 and beyond the count go to the
// engine, which refuses them; of a range that runs past the count only its first page beyond it
// does, so a range as long as INT_MAX costs no more than the document's pages.
std::vector<int> PagesToConvert(const std::optional<std::vector<std::pair<int, int>>>& asked, int count)
{
    // For an empty document the default range is 1 to 0, which adds nothing below. The result is
    // therefore empty only if no pages were asked for and the document has none.
    const int last = count > 0 ? count : 0;
    std::vector<int> pages;
    for (const auto& [first, end] : asked ? *asked : std::vector<std::pair<int, int>>{{1, last}}) {
        // The 64-bit counter can step past a range end of INT_MAX without overflowing. With 5
        // pages, "3-2000000000" adds 3, 4 and 5 here.
        for (int64_t p = first; p <= end && p <= last; ++p)
            pages.push_back(static_cast<int>(p));
        // Adds the one page that reports the overrun: with 5 pages, "3-9" adds 6, while "8-9" adds
        // 8, the first page the user named. last + 1 cannot overflow, because end is an int
        // greater than last.
        if (end > last)
            pages.push_back(first > last ? first : last + 1);
    }
    return pages;
}

// A number is judged as a code and never tried as an extension. Extensions match without regard to
// case, so "TIFF", "tif" and the code of that type all select the same one.
bool ParseFormat(const char* text, int& format)
{
    if (ParseInt(text, format))
        return IsFormatCode(format);
    // The long spellings users type for the two commonest types.
    if (strcasecmp(text, "tiff") == 0)
        text = "tif";
    else if (strcasecmp(text, "jpeg") == 0)
        text = "jpg";
    // FormatExtensionTable is indexed by the format code itself, so the table and the range
    // PCFMT_FIRST to PCFMT_LAST must stay in step.
    for (int code = PCFMT_FIRST; code <= PCFMT_LAST; ++code) {
        if (strcasecmp(text, FormatExtensionTable[code]) == 0) {
            format = code;
            return true;
        }
    }
    return false;
}

bool NeedsExternalLibrary(int format) { return TraitsOf(FormatCode{format}).NeedsExternalLibrary(); }

// The output types, four to a line, those of the external library marked.
void PrintTypes()
{
    std::fputs("\nOutput types (code and extension; * needs the external library, see --external):\n",
               stdout);
    for (int code = PCFMT_FIRST; code <= PCFMT_LAST; ++code) {
        std::printf("  %2d %-5s%c", code, FormatExtensionTable[code],
                    NeedsExternalLibrary(code) ? '*' : ' ');
        // Ends the line after each sixth entry, and after the last one so that an incomplete row
        // is closed too.
        if ((code - PCFMT_FIRST) % 6 == 5 || code == PCFMT_LAST)
            std::fputc('\n', stdout);
    }
}

// Prints the message and hands back the exit status, so callers can write "return
// UsageError(...)". It does not end the process.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "pdfconv: %s\nTry 'pdfconv --help'.\n", message.c_str());
    return kExitUsage;
}

// Codes for options without a short letter. Starting at 256 keeps them clear of the characters
// getopt_long returns, such as 'h', '?' and ':', and lets ParseCommandLine tell a long option from
// a letter by comparing with kOut.
enum LongOnly {
    kOut = 256, kBase, kZoom, kFormat, kDepth, kDpi, kQuality, kCompression, kMultipage, kGray,
    kSize, kRotate, kNoText, kPlate, kPages, kName, kPassword, kOwnerPassword, kUserPassword,
    kPageCount, kExternal, kVersion
};

// Each entry's last field is what getopt_long returns and what TakeOption switches on, so a new
// option needs an enum value, an entry here and a case there. The all-null entry ends the table
// for getopt_long.
const option kLongOptions[] = {
    {"out", required_argument, nullptr, kOut},
    {"base", required_argument, nullptr, kBase},
    {"zoom", required_argument, nullptr, kZoom},
    {"format", required_argument, nullptr, kFormat},
    {"depth", required_argument, nullptr, kDepth},
    {"dpi", required_argument, nullptr, kDpi},
    {"quality", required_argument, nullptr, kQuality},
    {"compression", required_argument, nullptr, kCompression},
    {"multipage", no_argument, nullptr, kMultipage},
    {"gray", no_argument, nullptr, kGray},
    {"size", required_argument, nullptr, kSize},
    {"rotate", required_argument, nullptr, kRotate},
    {"no-text", no_argument, nullptr, kNoText},
    {"plate", required_argument, nullptr, kPlate},
    {"pages", required_argument, nullptr, kPages},
    {"name", required_argument, nullptr, kName},
    {"password", required_argument, nullptr, kPassword},
    {"owner-password", required_argument, nullptr, kOwnerPassword},
    {"user-password", required_argument, nullptr, kUserPassword},
    {"page-count", no_argument, nullptr, kPageCount},
    {"external", no_argument, nullptr, kExternal},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Turns an option code back into its full name for error messages, which also holds if the user
// typed a shortened form that getopt_long accepted.
const char* LongName(int value)
{
    for (const option& o : kLongOptions) {
        if (o.name && o.val == value)
            return o.name;
    }
    return "?";
}

// One option with its value; false when the value is not one the option takes.
bool TakeOption(int code, const char* arg, Options& o)
{
    int a = 0, b = 0;
    switch (code) {
    case kOut: o.outputFolder = arg; return true;
    case kBase: o.baseName = arg; return true;
    // Stored twice on purpose: the engine gets the queued option, and OneFileForAllPages reads the
    // flag.
    case kMultipage: o.multipage = true; o.values.emplace_back(PCOPT_MULTIPAGE, 1); return true;
    case kGray: o.values.emplace_back(PCOPT_GRAYSCALE, 1); return true;
    case kNoText: o.values.emplace_back(PCOPT_DRAW_TEXT, 0); return true;
    case kPageCount: o.pageCountOnly = true; return true;
    case kExternal: o.external = true; return true;
    case kName: o.name = arg; return true;
    case kPassword: o.password = arg; return true;
    case kOwnerPassword: o.ownerPassword = arg; o.exactPasswords = true; return true;
    case kUserPassword: o.userPassword = arg; o.exactPasswords = true; return true;
    case kZoom:
    case kDepth:
    case kQuality:
    case kCompression:
    case kRotate: {
        if (!ParseInt(arg, a))
            return false;
        // These five options differ only in the engine option they set, so they share the parsing.
        // PCOPT_ROTATION is the fallthrough for kRotate, so another case label added above needs
        // its own test here.
        const int option = code == kZoom ? PCOPT_ZOOM
                           : code == kDepth ? PCOPT_BIT_DEPTH
                           : code == kQuality ? PCOPT_QUALITY
                           : code == kCompression ? PCOPT_COMPRESSION
                                                  : PCOPT_ROTATION;
        o.values.emplace_back(option, a);
        return true;
    }
    case kFormat:
        if (!ParseFormat(arg, o.format))
            return false;
        o.values.emplace_back(PCOPT_FORMAT, o.format);
        return true;
    case kDpi:
        // One value serves both axes: "300" queues 300 for X and for Y, "300x600" queues them
        // separately.
        if (!ParsePair(arg, 'x', true, a, b))
            return false;
        o.values.emplace_back(PCOPT_DPI_X, a);
        o.values.emplace_back(PCOPT_DPI_Y, b);
        return true;
    case kSize:
        // Both sides are required and must be positive: "800" alone, "0x600" and "800x-1" are all
        // usage errors.
        if (!ParsePair(arg, 'x', false, a, b) || a <= 0 || b <= 0)
            return false;
        o.values.emplace_back(PCOPT_WIDTH, a);
        o.values.emplace_back(PCOPT_HEIGHT, b);
        return true;
    case kPlate: {
        const auto parts = Split(arg, ',');
        std::vector<int> shift(3);
        if (parts.size() != 3 || !ParseInt(parts[0].c_str(), shift[0]) ||
            !ParseInt(parts[1].c_str(), shift[1]) || !ParseInt(parts[2].c_str(), shift[2]))
            return false;
        // Assigned only after all three numbers were read, so a set plate has exactly three
        // elements. main indexes it on that basis.
        o.plate = shift;
        return true;
    }
    case kPages: {
        // Parsed into a local list first, so a bad list never leaves half its ranges in o.pages.
        std::vector<std::pair<int, int>> pages;
        if (!ParsePages(arg, pages))
            return false;
        o.pages = pages;
        return true;
    }
    default:
        return false;
    }
}

// 0 when the command line is fine, else the exit status; help and version print and give -1.
int ParseCommandLine(int argc, char** argv, Options& o)
{
    opterr = 0;  // the messages below name the option in our own words
    optind = 1;
    while (true) {
        // The leading ':' makes getopt_long return ':' for a missing value instead of '?', which
        // lets the two errors have separate messages. Help and version act as soon as they are
        // met, so later arguments go unread, but an error before them wins.
        const int code = getopt_long(argc, argv, ":h", kLongOptions, nullptr);
        if (code == -1)
            break;
        if (code == 'h') {
            std::fputs(kUsage, stdout);
            PrintTypes();
            return -1;
        }
        if (code == kVersion) {
            std::printf("pdfconv (Tessaline) %s\n", TESSALINE_VERSION);
            return -1;
        }
        if (code == '?') {
            // optopt: 0 for an unknown long option, a letter for an unknown short one, else the
            // code of a long option given a value it does not take.
            if (optopt >= kOut)
                return UsageError(std::string("--") + LongName(optopt) + " takes no value");
            const std::string given = optopt ? std::string("-") + static_cast<char>(optopt)
                                             : std::string(argv[optind - 1]);
            return UsageError("unknown option: " + given);
        }
        if (code == ':')
            return UsageError(std::string("missing value of --") + LongName(optopt));
        if (!TakeOption(code, optarg, o))
            return UsageError(std::string("bad value of --") + LongName(code) + ": " + optarg);
    }
    if (optind >= argc)
        return UsageError("no PDF file given");
    if (argc - optind > 1)
        return UsageError(std::string("more than one file: ") + argv[optind + 1]);
    o.file = argv[optind];
    // Tested after the loop, so the order in which the options were typed does not matter. The
    // owner and user passwords may be given together.
    if (o.password && o.exactPasswords)
        return UsageError("--password cannot be combined with --owner-password or --user-password");
    return 0;
}

// Every page of the run goes to one file only as a multi-page TIFF.
bool OneFileForAllPages(const Options& o) { return o.multipage && o.format == PCFMT_TIF; }

// Used twice by main: before the open when --pages already shows several pages, and after it when
// the page count is needed to know.
int RefuseNameForSeveralPages()
{
    return UsageError("--name writes one file, but several pages were asked for: choose one page "
                      "with --pages, or write them into one TIFF with --multipage");
}

// The application's order: no password, then as owner, then as user, each after a password refusal.
int OpenDocument(const Options& o)
{
    if (o.exactPasswords)
        return PdfConv_Open(o.file, o.ownerPassword, o.userPassword);
    int handle = PdfConv_Open(o.file, nullptr, nullptr);
    if (handle == PCERR_PASSWORD && o.password)
        handle = PdfConv_Open(o.file, o.password, nullptr);
    // Tests the handle again because it now holds the result of the owner attempt; if that one
    // opened the document, this step is skipped.
    if (handle == PCERR_PASSWORD && o.password)
        handle = PdfConv_Open(o.file, nullptr, o.password);
    return handle;
}

bool PasswordGiven(const Options& o) { return o.password || o.ownerPassword || o.userPassword; }

// Why the open failed, in words.
std::string OpenFailure(const Options& o, int code)
{
    struct stat st{};
    switch (code) {
    case PCERR_FILE_NOT_FOUND:
        // The folder test comes first, as fopen in read mode can succeed on a folder and would
        // lead to the wrong explanation. The checks then narrow down from a missing file to an
        // unreadable one.
        if (::stat(o.file, &st) == 0 && S_ISDIR(st.st_mode))
            return "is a folder";
        if (::stat(o.file, &st) != 0)
            return "no such file";
        if (FILE* f = std::fopen(o.file, "r")) {
            std::fclose(f);
            return "the full path is longer than 259 characters";
        }
        return std::string("cannot be read: ") + std::strerror(errno);
    case PCERR_PASSWORD:
        return PasswordGiven(o) ? "the password is wrong" : "needs a password (see --password)";
    default:
        return "not a PDF or damaged";
    }
}

// The system's reason why path cannot be written, found by trying to create it; empty when it can.
std::string WriteRefusal(const std::string& path)
{
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    // O_APPEND without O_TRUNC leaves the contents of an existing file alone, so probing does no
    // harm to an earlier output.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    // Only a file that the probe itself created is removed; otherwise a failed page would leave an
    // empty file behind.
    if (!existed)
        ::unlink(path.c_str());
    return {};
}

// Why a page failed, in words; empty for a page that was written.
std::string PageFailure(int handle, const Options& o, int page, int count, int code)
{
    const CConversionSession* session = FindSession(handle);
    const std::string path = session ? session->MakeOutputPath(page, o.name) : std::string();
    switch (code) {
    case PC_OK:
        return {};
    case PCERR_BAD_PAGE:
        // One engine code covers several causes, told apart here in order: page 7 of a 5-page
        // document is out of range, a page within range but without a path has a naming problem,
        // and what remains is put down to rendering.
        if (page < 1 || page > count)
            return "page " + std::to_string(page) + " out of range (the document has " +
                   std::to_string(count) + (count == 1 ? " page)" : " pages)");
        if (path.empty())
            return "page " + std::to_string(page) + ": the output path is too long or leaves the "
                                                    "output folder";
        return "page " + std::to_string(page) + " too large to render or could not be rendered";
    case PCERR_WRITE_FAILED: {
        // The system's own reason, such as a missing permission, comes first. Only if the path
        // turns out to be writable is the blame put on the missing external library or the writer.
        std::string reason = WriteRefusal(path);
        if (reason.empty())
            reason = NeedsExternalLibrary(o.format) && !o.external
                         ? "the type needs the external library (--external)"
                         : "the writer failed";
        return "could not write " + path + ": " + reason;
    }
    case PCERR_CANCELLED:
        return "page " + std::to_string(page) + ": cancelled";
    default:
        return "page " + std::to_string(page) + ": failed with " + std::to_string(code);
    }
}

// Applies the options; prints and counts any the engine refuses. placeRefused is set when the
// output folder or the base name was refused: the pages would land somewhere else.
int ApplyOptions(int handle, const Options& o, bool& placeRefused)
{
    int refused = 0;
    // A call that passes refusal must pass text as well, since the message prints both. Without
    // refusal only the option's number is shown.
    auto set = [&](int option, const char* text, intptr_t value, const char* refusal) {
        if (PdfConv_SetOption(handle, option, text, value, nullptr) == PC_OK)
            return true;
        if (refusal)
            std::fprintf(stderr, "pdfconv: %s: %s\n", text, refusal);
        else
            std::fprintf(stderr, "pdfconv: option %d refused\n", option);
        ++refused;
        return false;
    };
    // A refused setting does not stop the others: the remaining ones are still applied and the
    // pages still converted, but the count returned makes main exit with 1.
    for (const auto& [option, value] : o.values)
        set(option, nullptr, value, nullptr);
    placeRefused = false;
    if (o.outputFolder && !set(PCOPT_OUTPUT_FOLDER, o.outputFolder, 0, "the output folder's full path is too long"))
        placeRefused = true;
    if (o.baseName && !set(PCOPT_BASE_NAME, o.baseName, 0, "the base name leaves the output folder"))
        placeRefused = true;
    // This only switches the plates on; the colour shift itself is passed by main in its page
    // loop.
    if (o.plate)
        set(PCOPT_SEPARATION_PLATE, nullptr, 1, nullptr);
    return refused;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    const int parsed = ParseCommandLine(argc, argv, o);
    if (parsed != 0)
        return parsed < 0 ? 0 : parsed;
    // Caught before the external library is loaded or the document opened, so this return has
    // nothing to release.
    if (!o.pageCountOnly && o.name && o.pages && SeveralPages(*o.pages) && !OneFileForAllPages(o))
        return RefuseNameForSeveralPages();

    // A failed load is only a warning, and the run goes on. From here on, both ways out of main
    // call PdfConv_FreeExternalEngine if --external was given.
    if (o.external && PdfConv_LoadExternalEngine() != 1)
        std::fprintf(stderr, "pdfconv: the external library could not be loaded\n");
    const int handle = OpenDocument(o);
    if (handle < 1) {
        std::printf("open: %d\n", handle);
        std::fprintf(stderr, "pdfconv: %s: %s\n", o.file, OpenFailure(o, handle).c_str());
        if (o.external)
            PdfConv_FreeExternalEngine();
        return kExitOpenFailed;
    }

    // From here errors set status instead of returning, so that control reaches PdfConv_Close and
    // the release of the library at the end.
    int status = 0;
    const int count = PdfConv_PageCount(handle);
    if (o.pageCountOnly) {
        // Prints the bare number for scripts. No option is applied and no page converted, but the
        // document is still closed below.
        std::printf("%d\n", count);
    } else if (o.name && !o.pages && count > 1 && !OneFileForAllPages(o)) {
        // Without --pages the request means the whole document, so whether --name fits could not
        // be known before the count.
        status = RefuseNameForSeveralPages();
    } else {
        if (NeedsExternalLibrary(o.format) && !o.external)
            std::fprintf(stderr, "pdfconv: type %s needs the external library: add --external\n",
                         FormatExtensionTable[o.format]);
        bool placeRefused = false;
        if (ApplyOptions(handle, o, placeRefused) != 0)
            status = kExitPageFailed;
        std::vector<int> pages = PagesToConvert(o.pages, count);
        if (placeRefused) {
            std::fprintf(stderr, "pdfconv: %s: nothing converted\n", o.file);
            // An empty list skips the loop but still reaches the close. The status is already 1,
            // because the refused folder or name was counted by ApplyOptions.
            pages.clear();
        } else if (pages.empty()) {
            // A document without pages converts nothing: that is not a success.
            std::fprintf(stderr, "pdfconv: %s: the document has no pages\n", o.file);
            status = kExitPageFailed;
        }
        // A failed page does not end the loop; the rest are still tried, and one failure is enough
        // for exit status 1. A page listed twice is converted twice.
        for (const int page : pages) {
            if (o.plate)
                PdfConv_SetColourShift(handle, (*o.plate)[0], (*o.plate)[1], (*o.plate)[2]);
            const int result = o.name ? PdfConv_ConvertPageTo(handle, page, o.name)
                                      : PdfConv_ConvertPage(handle, page);
            std::printf("page %d: %d\n", page, result);
            // stdout is buffered when it goes to a pipe or file, while stderr is not. Flushing
            // puts the result line out before its explanation and lets a reader follow the
            // progress.
            std::fflush(stdout);
            if (result != PC_OK) {
                std::fprintf(stderr, "pdfconv: %s: %s\n", o.file,
                             PageFailure(handle, o, page, count, result).c_str());
                status = kExitPageFailed;
            }
        }
    }
    // Closing completes a multi-page file, which can fail.
    const int closed = PdfConv_Close(handle);
    // All pages may have reported PC_OK and the run can still fail here, so the close result has
    // to count towards the exit status.
    if (closed != PC_OK) {
        std::printf("close: %d\n", closed);
        std::fprintf(stderr, "pdfconv: %s: the multi-page file could not be completed\n", o.file);
        status = kExitPageFailed;
    }
    // Comes after PdfConv_Close, so the library is still loaded while the document is being
    // completed.
    if (o.external)
        PdfConv_FreeExternalEngine();
    return status;
}
