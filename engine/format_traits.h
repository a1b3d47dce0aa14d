// What the engine knows of each output format, in one table indexed by format code: its
// extension, which writer writes it, the depth it is reduced to, the kit codec, and what the
// compression codes mean to the external library.
#pragma once

#include "engine/format_code.h"
#include "imaging/ximage.h"

#include <array>
#include <cstdint>

enum class WriterFamily : uint8_t {
    Kit,       // encoded by the imaging kit itself
    Tiff,      // the TIFF writer: single pages, multi-page files, separation plates
    Emf,
    Wmf,
    External,  // the external conversion library, from a temporary TIFF
};

// How the requested colour depth and the grey switch give the depth a page is reduced to.
enum class DepthRule : uint8_t {
    PaletteOrTrueColour,  // 1, 4 or 8 bits as asked; any other request keeps 24 bits
    PaletteOr8,           // 1, 4 or 8 bits as asked; any other request gives 8 (GIF holds 256 colours)
    GreyOrTrueColour,     // 8-bit grey when the grey switch is on, else 24 bits, whatever was asked
    EightOrTrueColour,    // 8 bits when asked, else 24
    Bilevel,              // always 1 bit
    Grey8,                // always 8-bit grey: the grey switch is turned on
    FourOr8,              // 1 or 4 bits asked give 4, anything else 8
};

// The kit writers' colour step between loading the page and encoding it.
enum class ColourStep : uint8_t {
    GreyThenReduce,   // at a palette depth: grey first when asked (not for 1 bit), then reduce
    GreyIfAsked,      // grey when asked, never reduced
    GreyOrReduceAt8,  // only at 8 bits: grey when asked, otherwise reduce
    ReduceAtPalette,  // at a palette depth: reduce, no grey step
    Grey,             // always grey
    Reduce,           // always reduce (24 bits becomes black and white)
};

// The external library's "-compress" method for compression codes 0..7, then for automatic and
// every other code; null where the format takes none.
using CompressMethods = std::array<const char*, 9>;

namespace format_maps {
inline constexpr CompressMethods kMng = {"ZIP", "ZIP", "JPEG", "ZIP", "ZIP", "ZIP", "ZIP", "ZIP", "ZIP"};
inline constexpr CompressMethods kPs2 = {"None", "LZW", "JPEG", "None", "None", "Fax", "RLE", "None", "None"};
inline constexpr CompressMethods kPs3 = {"None", "LZW", "JPEG", "None", "None", "Fax", "RLE", "Zip", "None"};
inline constexpr CompressMethods kPalm = {"None", "None", "None", "None", "None", "Fax", "RLE", "None", "None"};
inline constexpr CompressMethods kPtif = {"None", "LZW", "JPEG", "RLE", "Group4", "Fax", "RLE", "Zip", "JPEG"};
inline constexpr CompressMethods kPict = {"RLE", "RLE", "JPEG", "RLE", "RLE", "RLE", "RLE", "RLE", "RLE"};
}  // namespace format_maps

struct FormatTraits {
    FormatCode code;
    const char* extension;  // without the dot, as the engine writes it
    WriterFamily family;
    DepthRule depth = DepthRule::PaletteOrTrueColour;
    CxImage::Format kitCodec = CxImage::FORMAT_UNKNOWN;  // the kit's codec (Kit and Tiff families)
    ColourStep colour = ColourStep::GreyThenReduce;       // Kit family only
    const CompressMethods* compress = nullptr;            // External family only
    bool takesDensity = false;                             // External: "-density" from the resolution

    constexpr bool NeedsExternalLibrary() const { return family == WriterFamily::External; }
};

namespace format_traits_detail {

using F = WriterFamily;
using D = DepthRule;
using C = ColourStep;
namespace m = format_maps;

constexpr FormatTraits Kit(int code, const char* ext, CxImage::Format codec, ColourStep colour,
                           DepthRule depth = D::PaletteOrTrueColour)
{
    return {FormatCode{code}, ext, F::Kit, depth, codec, colour};
}

constexpr FormatTraits External(int code, const char* ext, const CompressMethods* compress = nullptr,
                                bool density = false)
{
    return {FormatCode{code}, ext, F::External, D::PaletteOrTrueColour, CxImage::FORMAT_UNKNOWN,
            C::GreyThenReduce, compress, density};
}

}  // namespace format_traits_detail

// Entry i holds format code i + 1.
inline constexpr std::array<FormatTraits, PCFMT_LAST> kFormatTraits = [] {
    using namespace format_traits_detail;
    return std::array<FormatTraits, PCFMT_LAST>{{
        Kit(PCFMT_BMP, "bmp", CxImage::FORMAT_BMP, C::GreyThenReduce),
        Kit(PCFMT_GIF, "gif", CxImage::FORMAT_GIF, C::GreyThenReduce, D::PaletteOr8),
        Kit(PCFMT_JPG, "jpg", CxImage::FORMAT_JPG, C::GreyIfAsked, D::GreyOrTrueColour),
        Kit(PCFMT_PNG, "png", CxImage::FORMAT_PNG, C::GreyThenReduce),
        Kit(PCFMT_ICO, "ico", CxImage::FORMAT_ICO, C::GreyThenReduce),
        {FormatCode{PCFMT_TIF}, "tif", F::Tiff, D::PaletteOrTrueColour, CxImage::FORMAT_TIF},
        Kit(PCFMT_TGA, "tga", CxImage::FORMAT_TGA, C::GreyOrReduceAt8, D::EightOrTrueColour),
        Kit(PCFMT_PCX, "pcx", CxImage::FORMAT_PCX, C::GreyThenReduce),
        Kit(PCFMT_WBMP, "wbmp", CxImage::FORMAT_WBMP, C::ReduceAtPalette, D::Bilevel),
        {FormatCode{PCFMT_WMF}, "wmf", F::Wmf},
        Kit(PCFMT_JP2, "jp2", CxImage::FORMAT_JP2, C::GreyIfAsked, D::GreyOrTrueColour),
        Kit(PCFMT_JPC, "jpc", CxImage::FORMAT_JPC, C::GreyIfAsked, D::GreyOrTrueColour),
        Kit(PCFMT_PGX, "pgx", CxImage::FORMAT_PGX, C::Grey, D::Grey8),
        Kit(PCFMT_PNM, "pnm", CxImage::FORMAT_PNM, C::GreyIfAsked, D::GreyOrTrueColour),
        Kit(PCFMT_RAS, "ras", CxImage::FORMAT_RAS, C::GreyIfAsked, D::GreyOrTrueColour),
        Kit(PCFMT_JBG, "jbg", CxImage::FORMAT_JBG, C::Reduce, D::Bilevel),
        External(PCFMT_MNG, "mng", &m::kMng),
        Kit(PCFMT_SKA, "ska", CxImage::FORMAT_SKA, C::GreyThenReduce, D::FourOr8),
        External(PCFMT_DCX, "dcx"),
        {FormatCode{PCFMT_EMF}, "emf", F::Emf},
        External(PCFMT_PSD, "psd"),
        External(PCFMT_FITS, "fits"),
        External(PCFMT_XPM, "xpm"),
        External(PCFMT_XBM, "xbm"),
        External(PCFMT_VIFF, "viff"),
        External(PCFMT_PCL, "pcl"),
        External(PCFMT_PS, "ps", nullptr, true),
        External(PCFMT_EPS, "eps", nullptr, true),
        External(PCFMT_PS2, "ps2", &m::kPs2, true),
        External(PCFMT_EPS2, "eps2", &m::kPs2, true),
        External(PCFMT_PS3, "ps3", &m::kPs3, true),
        External(PCFMT_EPS3, "eps3", &m::kPs3, true),
        External(PCFMT_PDB, "pdb"),
        External(PCFMT_ART, "art"),
        External(PCFMT_JNG, "jng"),
        External(PCFMT_PALM, "palm", &m::kPalm),
        External(PCFMT_SGI, "sgi"),
        External(PCFMT_VICAR, "VICAR"),
        External(PCFMT_SUN, "sun"),
        External(PCFMT_PTIF, "ptif", &m::kPtif),
        External(PCFMT_PPM, "ppm"),
        External(PCFMT_PGM, "pgm"),
        External(PCFMT_PBM, "pbm"),
        External(PCFMT_PAM, "pam"),
        External(PCFMT_PICT, "pict", &m::kPict),
        External(PCFMT_PCD, "pcd"),
        External(PCFMT_EPSF, "epsf"),
        External(PCFMT_MAT, "mat"),
        External(PCFMT_FAX, "fax"),
        External(PCFMT_DPX, "dpx"),
        External(PCFMT_DIB, "dib"),
        External(PCFMT_AVS, "avs"),
    }};
}();

static_assert([] {
    for (int i = 0; i < PCFMT_LAST; ++i)
        if (ToInt(kFormatTraits[i].code) != i + 1)
            return false;
    return true;
}(), "the format table is in code order");

// The traits of a format; a code outside 1..52 gives BMP's, as the engine writes BMP then.
constexpr const FormatTraits& TraitsOf(FormatCode code)
{
    return kFormatTraits[ToInt(FormatCodeOrBmp(ToInt(code))) - 1];
}

// The "-compress" method of an external format for a compression code, or null.
constexpr const char* CompressMethodOf(const FormatTraits& traits, int compression)
{
    if (!traits.compress)
        return nullptr;
    const int column = (compression >= 0 && compression <= 7) ? compression : 8;
    return (*traits.compress)[column];
}
