// Custom page ranges: any text and page count parse or fail, and a parsed
// list gives exactly its count of pages, each within the document.
#include "app/core/page_range.h"
#include "fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int pageCount = in.Pick(1, 255) * in.Pick(1, 40);
    const bool keep = in.Byte() & 1;
    CPageRange range;
    if (!range.Parse(in.RestText(), pageCount, keep))
        return 0;
    const int count = range.GetCount();
    // A list can repeat, but never beyond what a range text can ask for.
    if (count < 0 || (!keep && count > pageCount))
        std::abort();
    for (int i = 0; i < count; ++i) {
        const int page = range.Next();
        if (page < 1 || page > pageCount)
            std::abort();
    }
    if (range.Next() != 0)
        std::abort();
    return 0;
}
