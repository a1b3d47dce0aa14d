// The optional external conversion library: process-wide state shared by every session, written
// only while no conversion runs (load at start-up, free at exit).
#pragma once

// The library's entry "quillmar5": an argument count and that many argument strings.
typedef int ExternalConvertEntry(int argc, char** argv);

// The folder the library was loaded from, with a trailing '/'.
extern char g_szEngineFolder[1024];
// The loaded library (a dlopen handle); null when none is loaded.
extern void* g_hExternalEngine;
// The library's entry; null when the library or the entry is missing.
extern ExternalConvertEntry* g_pfnExternalConvert;

// For tests only: load the library from this folder (ending in '/') instead of the program's
// folder; null or empty goes back to the program's folder.
void SetExternalEngineFolderForTesting(const char* folder);
