// The engine's output format code (1..52, the PCFMT_* codes) as a type of its own, so that the
// application's 0-based type index cannot be passed where a format code belongs.
#pragma once

#include "engine/pdfconv.h"

enum class FormatCode : int {};

constexpr bool IsFormatCode(int code) { return code >= PCFMT_FIRST && code <= PCFMT_LAST; }

// The engine takes any code outside 1..52 as BMP.
constexpr FormatCode FormatCodeOrBmp(int code) { return FormatCode{IsFormatCode(code) ? code : PCFMT_BMP}; }

constexpr int ToInt(FormatCode code) { return static_cast<int>(code); }
