#include "app/core/type_extensions.h"

#include "app/core/conversion_options.h"
#include "engine/pdfconv.h"

#include <cctype>

namespace {

bool IsType(int type) { return type >= kTypeIndexFirst && type <= kTypeIndexLast; }

std::string Lower(std::string text)
{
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

void GetTypeExtension(int type, std::string& ext)
{
    if (!IsType(type))
        return;
    switch (type + 1) {
    case PCFMT_JP2:
        ext = ".j2k";
        return;
    case PCFMT_JPC:
        ext = ".j2c";
        return;
    default:
        ext = "." + Lower(FormatExtensionTable[type + 1]);
    }
}

std::string GetEngineExtension(int type)
{
    char ext[8] = "";
    GetFormatExtension(IsType(type) ? type + 1 : PCFMT_BMP, ext);
    return std::string(".") + ext;
}

std::string GetSaveFilter(int type)
{
    std::string ext;
    GetTypeExtension(type, ext);
    if (ext.empty())
        return {};
    std::string name;
    switch (type + 1) {
    case PCFMT_JPG: name = "JPEG"; break;
    case PCFMT_TIF: name = "TIFF"; break;
    case PCFMT_JP2: name = "JP2"; break;
    case PCFMT_JPC: name = "JPC"; break;
    case PCFMT_EMF: name = "WMD"; break;
    default: name = Upper(ext.substr(1));
    }
    return name + " File(*" + ext + ")|*" + ext + "||";
}
