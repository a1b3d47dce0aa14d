// Numbers read and written the same way whatever locale the process runs
// under: the GUI toolkit takes the locale from the environment, and under a
// comma-decimal locale the C library would read "7.2" as 7 and write 7,1.
#pragma once

#include <string>

namespace platform {

// The leading number of text as atof reads it in the C locale: leading
// blanks skipped, the number ends at the first character that cannot
// continue it, 0 when there is none.
double ParseLeadingDoubleC(const std::string& text);

// value with exactly decimals digits after a '.', as "%.*f" writes it in the
// C locale.
std::string FormatFixedC(double value, int decimals);

}  // namespace platform
