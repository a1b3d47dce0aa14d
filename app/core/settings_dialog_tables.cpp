#include "app/core/settings_dialog_tables.h"

#include "engine/pdfconv.h"

#include <cctype>

const std::array<const char*, 52> kTypeListTexts = {
    "BMP", "GIF",  "JPG",  "PNG", "ICO",  "TIF",  "TGA", "PCX",  "WBMP", "WMF",  "JP2",  "JPC", "PGX",
    "PNM", "RAS",  "JBG",  "MNG", "SKA",  "DCX",  "EMF", "PSD",  "FITS", "XPM",  "XBM",  "VIFF", "PCL",
    "PS",  "EPS",  "PS2",  "EPS2", "PS3", "EPS3", "PDB", "ART",  "JNG",  "PALM", "SGI",  "VICA", "SUN",
    "PTIF", "PPM", "PGM",  "PBM", "PAM",  "PICT", "PCD", "EPSF", "MAT",  "FAX",  "DPX",  "DIB",  "AVS",
};

const std::array<const char*, 13> kSizeListTexts = {
    "A0", "A1", "A2", "A3", "A4", "A5", "A6", "B5", "Letter", "Legal", "Ledger", "P11x17", "Custom",
};

const std::array<const char*, 9> kDpiListTexts = {"72", "96", "100", "120", "150", "200", "300", "500", "600"};

const std::array<const char*, 4> kRotateListTexts = {"0", "90", "180", "270"};

namespace {

// Colour indices of kColorTexts.
constexpr int k24 = 0, k256C = 1, k256G = 2, k16C = 3, k16G = 4, k1 = 5;
const std::vector<int> kAllSix = {k24, k256C, k256G, k16C, k16G, k1};

constexpr CompressionSet kNone = CompressionBit(PCCOMP_NONE);
constexpr CompressionSet kLzw = CompressionBit(PCCOMP_LZW);
constexpr CompressionSet kJpeg = CompressionBit(PCCOMP_JPEG);
constexpr CompressionSet kPackbits = CompressionBit(PCCOMP_PACKBITS);
constexpr CompressionSet kG4 = CompressionBit(PCCOMP_CCITT_G4);
constexpr CompressionSet kG3 = CompressionBit(PCCOMP_CCITT_G3);
constexpr CompressionSet kRle = CompressionBit(PCCOMP_RLE);
constexpr CompressionSet kZip = CompressionBit(PCCOMP_ZIP);

// Type indices the tables single out.
constexpr int kGif = TypeListIndex(PCFMT_GIF), kJpg = TypeListIndex(PCFMT_JPG), kTif = TypeListIndex(PCFMT_TIF);
constexpr int kWmf = TypeListIndex(PCFMT_WMF), kMng = TypeListIndex(PCFMT_MNG), kEmf = TypeListIndex(PCFMT_EMF);
constexpr int kPs2 = TypeListIndex(PCFMT_PS2), kEps2 = TypeListIndex(PCFMT_EPS2), kPs3 = TypeListIndex(PCFMT_PS3);
constexpr int kEps3 = TypeListIndex(PCFMT_EPS3), kPalm = TypeListIndex(PCFMT_PALM), kVica = TypeListIndex(PCFMT_VICAR);
constexpr int kPtif = TypeListIndex(PCFMT_PTIF), kPict = TypeListIndex(PCFMT_PICT);

// The Colors list of every type; the types that hide it keep all six.
const std::array<std::vector<int>, 52> kTypeColors = {{
    kAllSix, {k256C, k256G, k16C, k16G, k1}, {k24, k256G}, kAllSix, kAllSix,  // BMP GIF JPG PNG ICO
    kAllSix, {k24, k256C, k256G}, kAllSix, {k1}, kAllSix,                     // TIF TGA PCX WBMP WMF
    {k24, k256G}, {k24, k256G}, {k256G}, {k24, k256G}, {k24, k256G},          // JP2 JPC PGX PNM RAS
    {k1}, kAllSix, {k256C, k256G, k16C, k16G}, kAllSix, kAllSix,              // JBG MNG SKA DCX EMF
    {k24, k256C, k256G}, {k256G}, {k256C, k256G}, {k1}, {k24, k256C, k256G, k1},  // PSD FITS XPM XBM VIFF
    kAllSix, kAllSix, kAllSix, kAllSix, kAllSix,                              // PCL PS EPS PS2 EPS2
    kAllSix, kAllSix, {k256C, k256G, k1}, {k1}, {k24, k256G},                 // PS3 EPS3 PDB ART JNG
    {k256C, k256G, k16C, k16G, k1}, kAllSix, kAllSix, {k24, k256C, k256G, k1}, kAllSix,  // PALM SGI VICA SUN PTIF
    {k24}, {k256G}, {k1}, {k24, k256G, k1}, kAllSix,                          // PPM PGM PBM PAM PICT
    {k24}, {k24, k256C, k256G, k1}, {k24, k256G}, {k1}, {k24},                // PCD EPSF MAT FAX DPX
    kAllSix, {k24},                                                           // DIB AVS
}};

bool IsTrueColorOrGrey(int i) { return i == 0 || i == 2; }

}  // namespace

TypeLayout TypeLayoutFor(int type)
{
    TypeLayout layout;
    if (type < 0 || type >= static_cast<int>(kTypeColors.size())) {
        layout.colors = kAllSix;
        return layout;
    }
    layout.colors = kTypeColors[type];
    layout.colorsShown = type != kWmf && type != kEmf && type != kVica;

    const auto compression = [&](CompressionSet radios, bool tiffSlider) {
        layout.compressionShown = true;
        layout.radiosShown = radios;
        layout.tiffSliderShown = tiffSlider;
    };
    switch (type) {
    case kGif:
        compression(kNone | kLzw | kRle, false);
        break;
    case kJpg:
        layout.qualityShown = true;
        break;
    case kTif:
        compression(kNone | kLzw | kRle | kG3 | kG4 | kPackbits | kJpeg, true);
        layout.multiPageShown = true;
        break;
    case kMng:
        compression(kJpeg | kZip, true);
        break;
    case kPs2:
    case kEps2:
        compression(kNone | kLzw | kRle | kG3 | kJpeg, true);
        break;
    case kPs3:
    case kEps3:
        compression(kNone | kLzw | kRle | kG3 | kJpeg | kZip, true);
        break;
    case kPalm:
        compression(kNone | kRle | kG3, false);
        break;
    case kPtif:
        compression(kNone | kLzw | kRle | kG3 | kG4 | kJpeg | kZip, true);
        break;
    case kPict:
        compression(kRle | kJpeg, true);
        break;
    default:
        break;
    }
    return layout;
}

ColorRule TifColorRule(int i)
{
    switch (i) {
    case 0:
    case 2:
        return {kPackbits | kJpeg, PCCOMP_JPEG};
    case 1:
    case 3:
    case 4:
        return {kPackbits, PCCOMP_LZW};
    case 5:
        return {kRle | kG3 | kG4, PCCOMP_CCITT_G4};
    default:
        return {};
    }
}

ColorRule ColorRuleFor(int type, int i)
{
    // i indexes the type's own list, so for a list that lacks 24-bit colour
    // index 0 is another depth; the rows are kept by index all the same.
    const CompressionSet jpegOnColour = IsTrueColorOrGrey(i) ? kJpeg : 0;
    const CompressionSet g3OnBilevel = i == 5 ? kG3 : 0;
    switch (type) {
    case kTif:
        return TifColorRule(i);
    case kGif:
        return {kRle, PCCOMP_LZW};
    case kMng:
        return {kZip | jpegOnColour, PCCOMP_ZIP};
    case kPs2:
    case kEps2:
        return {kRle | jpegOnColour | g3OnBilevel, PCCOMP_RLE};
    case kPs3:
    case kEps3:
        return {kRle | kZip | jpegOnColour | g3OnBilevel, PCCOMP_NONE};
    case kPalm:
        return {kRle | g3OnBilevel, PCCOMP_NONE};
    case kPtif: {
        const ColorRule tif = TifColorRule(i);
        CompressionSet enabled = kRle | kZip | (tif.enabled & (kJpeg | kG3 | kG4));
        return {enabled, tif.defaultCompression};
    }
    case kPict:
        return {kRle | jpegOnColour, PCCOMP_RLE};
    default:
        return {};
    }
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    }
    return true;
}

int FindPrefix(const std::vector<std::string>& entries, const std::string& prefix)
{
    for (size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].size() >= prefix.size() && EqualsNoCase(entries[k].substr(0, prefix.size()), prefix))
            return static_cast<int>(k);
    }
    return -1;
}

bool PaperSizeFor(const std::string& name, int& width, int& height)
{
    struct Paper {
        const char* name;
        int width, height;
    };
    static constexpr Paper kPapers[] = {
        {"A0", 2380, 3368}, {"A1", 1684, 2380},  {"A2", 1190, 1684},   {"A3", 842, 1190},
        {"A4", 594, 842},   {"A5", 420, 595},    {"A6", 298, 420},     {"B5", 500, 709},
        {"Letter", 612, 792}, {"Legal", 612, 1008}, {"Ledger", 1224, 792}, {"P11x17", 792, 1224},
    };
    for (const Paper& p : kPapers) {
        if (EqualsNoCase(name, p.name)) {
            width = p.width;
            height = p.height;
            return true;
        }
    }
    return false;
}
