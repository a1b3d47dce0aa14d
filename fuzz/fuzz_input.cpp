/*
 * Makes the scratch folder with mkdtemp, under TMPDIR or, when that is unset or empty, under /tmp.
 */
#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace fuzz {

std::string ScratchFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tess-fuzz-XXXXXX";
        // mkdtemp replaces the X's inside pattern itself.
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    return folder;
}

}  // namespace fuzz
