// The flat interface's extension column, read from the format table.
#include "engine/format_traits.h"
#include "engine/pdfconv.h"

#include <cstdio>

namespace {

constexpr const char* Ext(int code) { return kFormatTraits[code - 1].extension; }

}  // namespace

extern "C" {

const char* const FormatExtensionTable[53] = {
    "   ",    Ext(1),  Ext(2),  Ext(3),  Ext(4),  Ext(5),  Ext(6),  Ext(7),  Ext(8),  Ext(9),  Ext(10),
    Ext(11), Ext(12), Ext(13), Ext(14), Ext(15), Ext(16), Ext(17), Ext(18), Ext(19), Ext(20), Ext(21),
    Ext(22), Ext(23), Ext(24), Ext(25), Ext(26), Ext(27), Ext(28), Ext(29), Ext(30), Ext(31), Ext(32),
    Ext(33), Ext(34), Ext(35), Ext(36), Ext(37), Ext(38), Ext(39), Ext(40), Ext(41), Ext(42), Ext(43),
    Ext(44), Ext(45), Ext(46), Ext(47), Ext(48), Ext(49), Ext(50), Ext(51), Ext(52),
};

void GetFormatExtension(int code, char* destination)
{
    if (!destination)
        return;
    // The destination holds at least 6 bytes: the longest extension and its NUL.
    std::snprintf(destination, 6, "%s", TraitsOf(FormatCode{code}).extension);
}

}  // extern "C"
