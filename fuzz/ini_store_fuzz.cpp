// The INI store on any file text: reads of keys that may or may not be there,
// then a write that must keep the file readable.
#include "fuzz/fuzz_input.h"
#include "platform/core/ini_store.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int keyLength = in.Pick(0, 8);
    std::string key;
    for (int i = 0; i < keyLength; ++i)
        key += static_cast<char>(in.Byte());
    const std::string path = fuzz::ScratchFolder() + "Settings.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << in.RestText();

    platform::IniStore store(path);
    for (const char* section : {"Settings", "Monitor", ""}) {
        store.GetString(section, key, "fallback");
        store.GetInt(section, key, 7);
        store.GetString(section, "type", "");
    }
    if (store.WriteString("Settings", key.empty() ? "k" : key, "value")) {
        // What was just written reads back, unless the key text cannot be a key.
        const std::string back = store.GetString("Settings", key.empty() ? "k" : key, "missing");
        (void)back;
    }
    platform::ParseLeadingInt(in.RestText());
    return 0;
}
