// What the settings dialog offers: its fixed lists, the colour depths and
// compressions of each output type, and the paper sizes.
#pragma once

#include "app/core/type_extensions.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The Type list position of an engine format code (PCFMT_*).
constexpr int TypeListIndex(int formatCode) { return static_cast<int>(TypeIndexOf(FormatCode{formatCode})); }

// The 52 entries of the Type list; the index is the type index.
extern const std::array<const char*, 52> kTypeListTexts;
// The entries of the Size, X-DPI / Y-DPI and Rotate lists.
extern const std::array<const char*, 13> kSizeListTexts;
extern const std::array<const char*, 9> kDpiListTexts;
extern const std::array<const char*, 4> kRotateListTexts;

// A set of compression codes (PCCOMP_NONE .. PCCOMP_ZIP), one bit per code.
using CompressionSet = unsigned;
constexpr CompressionSet CompressionBit(int code) { return 1u << code; }
constexpr CompressionSet kAllCompressions = 0xFFu;

// How the dialog looks for one effective output type.
struct TypeLayout {
    // Indices into kColorTexts, in the order of the Colors list.
    std::vector<int> colors;
    bool colorsShown = true;
    bool qualityShown = false;      // "Quality" with the JPEG slider and its label
    bool compressionShown = false;  // "Compression"
    CompressionSet radiosShown = 0;
    bool tiffSliderShown = false;
    bool multiPageShown = false;
};
// A type outside 0..51 looks like one without options (all six colours).
TypeLayout TypeLayoutFor(int type);

// What a colour choice means for the compressions of a type.
struct ColorRule {
    CompressionSet enabled = 0;  // enabled besides None and LZW
    std::optional<int> defaultCompression;  // none: the compression stays
};
// colorIndex indexes the type's own Colors list; -1 is no selection.
ColorRule ColorRuleFor(int type, int colorIndex);
// The rows of the TIFF type.
ColorRule TifColorRule(int colorIndex);

// The paper sizes behind the Size list's names, in points used as pixels.
// False for "Custom" and for a name the list does not hold. Case-insensitive.
bool PaperSizeFor(const std::string& name, int& width, int& height);

// The first entry that begins with prefix, ASCII case-insensitive, searched
// from the top; -1 when none does. An empty prefix finds the first entry.
int FindPrefix(const std::vector<std::string>& entries, const std::string& prefix);
bool EqualsNoCase(const std::string& a, const std::string& b);
