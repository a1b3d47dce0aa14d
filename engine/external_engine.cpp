// Loading and freeing of the optional external conversion library, libquillmar5.so beside the
// program.
#include "engine/external_engine.h"

#include "engine/engine_paths.h"
#include "engine/pdfconv.h"

#include <dlfcn.h>

#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

constexpr char kLibraryName[] = "libquillmar5.so";
constexpr char kEntryName[] = "quillmar5";

// Conversions hold the lock shared while they run the entry; load and free hold it alone.
struct ExternalLibrary {
    std::shared_mutex lock;
    std::string folder;
    void* handle = nullptr;
    ExternalConvertEntry* entry = nullptr;
    std::string testFolder;
};

ExternalLibrary& Library()
{
    static ExternalLibrary library;
    return library;
}

}  // namespace

std::string ExternalEngineFolder()
{
    ExternalLibrary& library = Library();
    const std::shared_lock<std::shared_mutex> guard(library.lock);
    return library.folder;
}

bool ExternalEngineLoaded()
{
    ExternalLibrary& library = Library();
    const std::shared_lock<std::shared_mutex> guard(library.lock);
    return library.handle != nullptr;
}

bool ExternalEntryFound()
{
    ExternalLibrary& library = Library();
    const std::shared_lock<std::shared_mutex> guard(library.lock);
    return library.entry != nullptr;
}

bool RunExternalEntry(int argc, char** argv)
{
    ExternalLibrary& library = Library();
    const std::shared_lock<std::shared_mutex> guard(library.lock);
    if (!library.entry)
        return false;
    library.entry(argc, argv);
    return true;
}

void SetExternalEngineFolderForTesting(const char* folder)
{
    ExternalLibrary& library = Library();
    const std::unique_lock<std::shared_mutex> guard(library.lock);
    library.testFolder = folder ? folder : "";
}

extern "C" {

int PdfConv_LoadExternalEngine(void)
{
    ExternalLibrary& library = Library();
    const std::unique_lock<std::shared_mutex> guard(library.lock);
    // A second load leaves the loaded library and its folder as they are.
    if (library.handle)
        return 0;
    const std::string folder = library.testFolder.empty() ? GetEngineFolder() : library.testFolder;
    library.folder = folder;
    const std::string path = folder + kLibraryName;
    if (path.size() >= 1024)
        return 0;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        dlerror();  // the message is not wanted; clear it
        return 0;
    }
    library.handle = handle;
    library.entry = reinterpret_cast<ExternalConvertEntry*>(dlsym(handle, kEntryName));
    dlerror();
    return 1;
}

void PdfConv_FreeExternalEngine(void)
{
    ExternalLibrary& library = Library();
    const std::unique_lock<std::shared_mutex> guard(library.lock);
    if (!library.handle)
        return;
    dlclose(library.handle);
    library.handle = nullptr;
    library.entry = nullptr;
}

}  // extern "C"
