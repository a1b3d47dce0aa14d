// File extensions and save-dialog filters of the 52 output types.
#pragma once

#include "engine/format_code.h"

#include <string>

// A position 0..51 in the settings dialog's type list. The list is in format-code order, so the
// engine's format code is the index + 1; the two are distinct types so that one is never passed
// for the other.
enum class TypeIndex : int {};

constexpr bool IsTypeIndex(TypeIndex type) { return IsFormatCode(static_cast<int>(type) + 1); }
constexpr FormatCode FormatCodeOf(TypeIndex type) { return FormatCode{static_cast<int>(type) + 1}; }
constexpr TypeIndex TypeIndexOf(FormatCode code) { return TypeIndex{ToInt(code) - 1}; }

// "." and the type's extension in lower case as the file list shows it
// (".j2k" and ".j2c" for the two JPEG 2000 types). A type outside 0..51
// leaves ext unchanged.
void GetTypeExtension(TypeIndex type, std::string& ext);

// "." and the extension exactly as the engine writes it for the type
// (".jp2", ".VICAR"); the job forms the paths it checks with this one.
// A type outside 0..51 gives the engine's fallback, ".bmp".
std::string GetEngineExtension(TypeIndex type);

// The filter of the "Ask always" save dialog, "BMP File(*.bmp)|*.bmp||"
// (description, '|', pattern, "||"). Empty for a type outside 0..51.
std::string GetSaveFilter(TypeIndex type);
