// The optional external conversion library: process-wide state shared by every session. Loading
// and freeing wait for conversions that are running through the library.
#pragma once

#include <string>

// The library's entry "quillmar5": an argument count and that many argument strings.
typedef int ExternalConvertEntry(int argc, char** argv);

// The folder of the library, with a trailing '/': set by a load while none is loaded, empty
// before the first.
std::string ExternalEngineFolder();
// Whether a library is loaded, and whether it has the entry.
bool ExternalEngineLoaded();
bool ExternalEntryFound();
// Runs the library's entry on argv; false when no entry is loaded.
bool RunExternalEntry(int argc, char** argv);

// For tests only: load the library from this folder (ending in '/') instead of the program's
// folder; null or empty goes back to the program's folder.
void SetExternalEngineFolderForTesting(const char* folder);
