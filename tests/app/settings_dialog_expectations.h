// What the settings dialog shows for each output type and colour depth,
// written out type by type for the model's and the widgets' tests.
// Compressions are letters: N None, L LZW, J JPEG, P Packbits, 4 CCITT G4,
// 3 CCITT G3, R RLE, Z Zip; '-' as a default means the compression stays.
#pragma once

#include "app/core/conversion_options.h"

#include <array>
#include <string>
#include <vector>

namespace expect {

// Indexed by compression code.
inline constexpr char kCompressionLetters[8] = {'N', 'L', 'J', 'P', '4', '3', 'R', 'Z'};

inline int CompressionOf(char letter)
{
    for (int code = 0; code < 8; ++code) {
        if (kCompressionLetters[code] == letter)
            return code;
    }
    return -1;
}

// The letters in compression-code order, whatever order they were written in.
inline std::string Canonical(const std::string& letters)
{
    std::string out;
    for (char c : kCompressionLetters) {
        if (letters.find(c) != std::string::npos)
            out += c;
    }
    return out;
}

// "24 256C 256G 16C 16G 1" for the six colour texts, in the list's order.
inline std::string ColourLabels(const std::vector<std::string>& texts)
{
    static const char* const kLabels[6] = {"24", "256C", "256G", "16C", "16G", "1"};
    std::string out;
    for (const std::string& t : texts) {
        for (int k = 0; k < 6; ++k) {
            if (t == kColorTexts[k])
                out += (out.empty() ? "" : " ") + std::string(kLabels[k]);
        }
    }
    return out;
}

struct ColorRow {
    std::string enabled;  // radios enabled after choosing the colour
    char compression;     // the default chosen, or '-'
};

struct TypeRow {
    const char* name;
    std::string colors;
    bool colorsShown;
    bool quality;
    std::string shownRadios;
    bool tiffSlider;
    std::vector<ColorRow> perColor;
};

inline const std::string kAll = "24 256C 256G 16C 16G 1";

// n rows of the same answer.
inline std::vector<ColorRow> Same(size_t n, const std::string& enabled, char compression)
{
    return std::vector<ColorRow>(n, ColorRow{Canonical(enabled), compression});
}

inline std::vector<ColorRow> Rows(std::initializer_list<ColorRow> rows)
{
    std::vector<ColorRow> out;
    for (const ColorRow& r : rows)
        out.push_back({Canonical(r.enabled), r.compression});
    return out;
}

// A type without compression choices.
inline TypeRow Plain(const char* name, const std::string& colors, size_t count, bool shown = true)
{
    return {name, colors, shown, false, "", false, Same(count, "NL", '-')};
}

// PostScript levels 2 and 3; level 3 adds Zip and defaults to None.
inline TypeRow PostScript(const char* name, bool level3)
{
    const std::string extra = level3 ? "Z" : "";
    const char d = level3 ? 'N' : 'R';
    return {name, kAll, true, false, Canonical("NLR3J" + extra), true,
            Rows({{"NLRJ" + extra, d}, {"NLR" + extra, d}, {"NLRJ" + extra, d}, {"NLR" + extra, d},
                  {"NLR" + extra, d}, {"NLR3" + extra, d}})};
}

inline const std::vector<TypeRow> kTypes = {
    Plain("BMP", kAll, 6),
    {"GIF", "256C 256G 16C 16G 1", true, false, Canonical("NLR"), false, Same(5, "NLR", 'L')},
    {"JPG", "24 256G", true, true, "", false, Same(2, "NL", '-')},
    Plain("PNG", kAll, 6),
    Plain("ICO", kAll, 6),
    {"TIF", kAll, true, false, Canonical("NLR34PJ"), true,
     Rows({{"NLPJ", 'J'}, {"NLP", 'L'}, {"NLPJ", 'J'}, {"NLP", 'L'}, {"NLP", 'L'}, {"NLR34", '4'}})},
    Plain("TGA", "24 256C 256G", 3),
    Plain("PCX", kAll, 6),
    Plain("WBMP", "1", 1),
    Plain("WMF", kAll, 6, false),
    Plain("JP2", "24 256G", 2),
    Plain("JPC", "24 256G", 2),
    Plain("PGX", "256G", 1),
    Plain("PNM", "24 256G", 2),
    Plain("RAS", "24 256G", 2),
    Plain("JBG", "1", 1),
    {"MNG", kAll, true, false, Canonical("JZ"), true,
     Rows({{"NLZJ", 'Z'}, {"NLZ", 'Z'}, {"NLZJ", 'Z'}, {"NLZ", 'Z'}, {"NLZ", 'Z'}, {"NLZ", 'Z'}})},
    Plain("SKA", "256C 256G 16C 16G", 4),
    Plain("DCX", kAll, 6),
    Plain("EMF", kAll, 6, false),
    Plain("PSD", "24 256C 256G", 3),
    Plain("FITS", "256G", 1),
    Plain("XPM", "256C 256G", 2),
    Plain("XBM", "1", 1),
    Plain("VIFF", "24 256C 256G 1", 4),
    Plain("PCL", kAll, 6),
    Plain("PS", kAll, 6),
    Plain("EPS", kAll, 6),
    PostScript("PS2", false),
    PostScript("EPS2", false),
    PostScript("PS3", true),
    PostScript("EPS3", true),
    Plain("PDB", "256C 256G 1", 3),
    Plain("ART", "1", 1),
    Plain("JNG", "24 256G", 2),
    // The rows go by list index: PALM's list has no index 5, so CCITT G3 stays off.
    {"PALM", "256C 256G 16C 16G 1", true, false, Canonical("NR3"), false, Same(5, "NLR", 'N')},
    Plain("SGI", kAll, 6),
    Plain("VICA", kAll, 6, false),
    Plain("SUN", "24 256C 256G 1", 4),
    {"PTIF", kAll, true, false, Canonical("NLR34JZ"), true,
     Rows({{"NLRZJ", 'J'}, {"NLRZ", 'L'}, {"NLRZJ", 'J'}, {"NLRZ", 'L'}, {"NLRZ", 'L'}, {"NLRZ34", '4'}})},
    Plain("PPM", "24", 1),
    Plain("PGM", "256G", 1),
    Plain("PBM", "1", 1),
    Plain("PAM", "24 256G 1", 3),
    {"PICT", kAll, true, false, Canonical("RJ"), true,
     Rows({{"NLRJ", 'R'}, {"NLR", 'R'}, {"NLRJ", 'R'}, {"NLR", 'R'}, {"NLR", 'R'}, {"NLR", 'R'}})},
    Plain("PCD", "24", 1),
    Plain("EPSF", "24 256C 256G 1", 4),
    Plain("MAT", "24 256G", 2),
    Plain("FAX", "1", 1),
    Plain("DPX", "24", 1),
    Plain("DIB", kAll, 6),
    Plain("AVS", "24", 1),
};

}  // namespace expect
