/*
 * Derives file extensions and a save dialog filter from a type index. GetTypeExtension uses the
 * shared table with two exceptions, while GetEngineExtension asks the engine, so the two can
 * differ for one type.
 */
#include "app/core/type_extensions.h"

#include "engine/pdfconv.h"

#include <cctype>

namespace {

std::string Lower(std::string text)
{
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// An invalid index leaves ext untouched; GetSaveFilter passes an empty string and takes an empty
// result as invalid.
void GetTypeExtension(TypeIndex type, std::string& ext)
{
    if (!IsTypeIndex(type))
        return;
    switch (ToInt(FormatCodeOf(type))) {
    case PCFMT_JP2: ext = ".j2k"; return;
    case PCFMT_JPC: ext = ".j2c"; return;
    default: ext = "." + Lower(FormatExtensionTable[ToInt(FormatCodeOf(type))]);
    }
}

std::string GetEngineExtension(TypeIndex type)
{
    char ext[8] = "";
    // An invalid index falls back to BMP here.
    GetFormatExtension(IsTypeIndex(type) ? ToInt(FormatCodeOf(type)) : PCFMT_BMP, ext);
    return std::string(".") + ext;
}

std::string GetSaveFilter(TypeIndex type)
{
    std::string ext;
    GetTypeExtension(type, ext);
    if (ext.empty())
        return {};
    std::string name;
    switch (ToInt(FormatCodeOf(type))) {
    case PCFMT_JPG: name = "JPEG"; break;
    case PCFMT_TIF: name = "TIFF"; break;
    case PCFMT_JP2: name = "JP2"; break;
    case PCFMT_JPC: name = "JPC"; break;
    case PCFMT_EMF: name = "WMD"; break;
    default: name = Upper(ext.substr(1));
    }
    // For PCFMT_JP2 this gives "JP2 File(*.j2k)|*.j2k||".
    return name + " File(*" + ext + ")|*" + ext + "||";
}
