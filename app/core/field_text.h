// Texts kept within the byte widths of the record fields and settings buffers.
#pragma once

#include <cstddef>
#include <string>

// text cut to at most maxBytes bytes, never inside a UTF-8 character.
std::string CutToBytes(std::string text, size_t maxBytes);

// text cut so that it fits a field of width bytes with its terminating zero.
inline std::string CutToField(std::string text, size_t width)
{
    return CutToBytes(std::move(text), width == 0 ? 0 : width - 1);
}

