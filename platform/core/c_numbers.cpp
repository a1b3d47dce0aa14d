#include "platform/core/c_numbers.h"

#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace platform {
namespace {

locale_t CLocale()
{
    // Made once and never freed: every thread may use it at any time.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

double ParseLeadingDoubleC(const std::string& text)
{
    return strtod_l(text.c_str(), nullptr, CLocale());
}

std::string FormatFixedC(double value, int decimals)
{
    // The calling thread alone switches to the C locale, for this call only.
    const locale_t previous = uselocale(CLocale());
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    uselocale(previous);
    return text;
}

}  // namespace platform
