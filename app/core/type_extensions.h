// File extensions and save-dialog filters of the 52 output types (type-list
// indices 0..51; the engine's format code is index + 1).
#pragma once

#include <string>

// "." and the type's extension in lower case as the file list shows it
// (".j2k" and ".j2c" for the two JPEG 2000 types). A type outside 0..51
// leaves ext unchanged.
void GetTypeExtension(int type, std::string& ext);

// "." and the extension exactly as the engine writes it for the type
// (".jp2", ".VICAR"); the job forms the paths it checks with this one.
// A type outside 0..51 gives the engine's fallback, ".bmp".
std::string GetEngineExtension(int type);

// The filter of the "Ask always" save dialog, "BMP File(*.bmp)|*.bmp||"
// (description, '|', pattern, "||"). Empty for a type outside 0..51.
std::string GetSaveFilter(int type);
