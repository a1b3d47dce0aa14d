// Output name patterns: any pattern over a real file expands to a name that
// stays in its folder and within the name limit.
#include "app/core/name_pattern.h"
#include "fuzz/fuzz_input.h"

#include <climits>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int numbers[] = {0, 1, 42, INT_MAX, -1, INT_MIN};
    const int number = numbers[in.Pick(0, 5)];
    static const std::string source = [] {
        const std::string path = fuzz::ScratchFolder() + "source file.pdf";
        std::ofstream(path) << "%PDF-1.4\n";
        return path;
    }();
    CNamePattern pattern([] { return std::time_t{1700000000}; });
    pattern.SetSource(source, in.RestText());
    const std::string name = pattern.Expand(number);
    if (name.size() > CNamePattern::kMaxName || name.find('/') != std::string::npos
        || name.rfind("..", 0) == 0)
        std::abort();
    return 0;
}
