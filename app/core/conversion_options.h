// The settings of one conversion job, and how they are loaded from Settings.ini.
#pragma once

#include <cstddef>
#include <string>

class CSettingsFile;

// Widths of the text fields in bytes, the terminating zero included; a
// field holds at most width - 1 bytes.
constexpr size_t kPathWidth = 320;        // at most 259 bytes are used
constexpr size_t kPatternWidth = 256;
constexpr size_t kPasswordWidth = 256;
constexpr size_t kPageCustomWidth = 256;
constexpr size_t kSizeTypeWidth = 32;
constexpr size_t kColorTextWidth = 64;

// Page selection (selPages).
enum PageSelection { kPagesAll = 0, kPagesEven = 1, kPagesOdd = 2, kPagesFirst = 3, kPagesLast = 4, kPagesCustom = 5 };

// Output type indices 0..51 of the type list; the engine's format code is index + 1.
constexpr int kTypeIndexFirst = 0;
constexpr int kTypeIndexLast = 51;
constexpr int kTypeIndexTif = 5;

// The colour-depth texts of the settings dialog, in the order of "all six".
inline constexpr const char* kColorTexts[6] = {
    "High Color (24bits)",   "256 Colorized (8bits)", "256 Grayscale (8bits)",
    "16 Colorized (4bits)",  "16 Grayscale (4bits)",  "2 black/white (1bits)",
};

// One job's settings; a value copy is a full copy. A value-initialised
// record is the zero-filled record, before any load.
struct ConversionOptions {
    std::string path;        // source PDF (list rows only)
    int pageCount = 0;       // page count, or PCERR_PASSWORD when no password opened it
    int done = 0;            // 1 once converted in the current list run
    int rename = 0;          // 1: names come from pattern
    std::string pattern;     // output-name pattern
    int counter = 0;         // the pattern's starting number
    std::string password;    // document password, plain in memory
    int selPages = 0;        // PageSelection
    std::string pagecustom;  // custom page range text
    std::string sizetype;    // paper name ("A0" .. "P11x17", "Custom")
    std::string scolor;      // text of the chosen colour depth (kColorTexts)
    int sizecustom = 0;      // 1: the image gets width x height pixels
    int width = 0;
    int height = 0;
    int rotate = 0;          // 0, 90, 180 or 270
    int xdpi = 0;
    int ydpi = 0;
    int type = 0;            // type-list index; see GetEffectiveOutputType
    int color = 0;           // index into the type's Colors list
    int jpg_pos = 0;         // JPEG quality 0..100
    int compression = 0;     // PCCOMP_* 0..7
    int tif_pos = 0;         // quality of JPEG inside TIFF 0..100
    int multpage = 0;        // 1: one multi-page TIFF per source
    int cmyk = 0;            // 1: four separation plates per page

    bool operator==(const ConversionOptions&) const = default;
};

// The output type index that a conversion uses: the edition's code 99 gives
// type itself, codes 5 and 2 their own type, any other code 0.
int GetEffectiveOutputType(int type, int outputTypeCode);
// The same with theApp's edition code.
int GetEffectiveOutputType(int type);

// Whose defaults are loaded: the monitor page also reads "cmyk", the file list never.
enum class DefaultsOwner { FileList, Monitor };

// The conversion keys of [Settings] as a record, read in the fixed order of
// the loaders. Texts longer than their field are cut to it; "counter" is
// converted saturating; a "type" outside 0..51 loads as 5.
ConversionOptions LoadConversionDefaults(const CSettingsFile& settings, DefaultsOwner owner, int outputTypeCode);
