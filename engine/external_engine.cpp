// Loading and freeing of the optional external conversion library, libquillmar5.so beside the
// program.
#include "engine/external_engine.h"

#include "engine/engine_paths.h"
#include "engine/pdfconv.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

char g_szEngineFolder[1024] = "";
void* g_hExternalEngine = nullptr;
ExternalConvertEntry* g_pfnExternalConvert = nullptr;

namespace {

constexpr char kLibraryName[] = "libquillmar5.so";
constexpr char kEntryName[] = "quillmar5";

std::string g_testFolder;

}  // namespace

void SetExternalEngineFolderForTesting(const char* folder)
{
    g_testFolder = folder ? folder : "";
}

extern "C" {

int PdfConv_LoadExternalEngine(void)
{
    const std::string folder = g_testFolder.empty() ? GetEngineFolder() : g_testFolder;
    std::snprintf(g_szEngineFolder, sizeof g_szEngineFolder, "%s", folder.c_str());
    char path[1024];
    const int length = std::snprintf(path, sizeof path, "%s%s", g_szEngineFolder, kLibraryName);
    if (length < 0 || static_cast<size_t>(length) >= sizeof path)
        return 0;
    if (g_hExternalEngine)
        return 0;
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        dlerror();  // the message is not wanted; clear it
        return 0;
    }
    g_hExternalEngine = handle;
    g_pfnExternalConvert = reinterpret_cast<ExternalConvertEntry*>(dlsym(handle, kEntryName));
    dlerror();
    return 1;
}

void PdfConv_FreeExternalEngine(void)
{
    if (!g_hExternalEngine)
        return;
    dlclose(g_hExternalEngine);
    g_hExternalEngine = nullptr;
    g_pfnExternalConvert = nullptr;
}

}  // extern "C"
