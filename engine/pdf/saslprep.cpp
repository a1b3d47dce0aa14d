#include "engine/pdf/saslprep.h"

#include <cstdlib>
#include <stringprep.h>

std::optional<std::string> SaslPrep(const std::string& utf8)
{
    char* out = nullptr;
    // Unassigned code points are allowed: a password is a query, not a stored string.
    if (stringprep_profile(utf8.c_str(), &out, "SASLprep", Stringprep_profile_flags(0)) !=
            STRINGPREP_OK ||
        !out) {
        std::free(out);
        return std::nullopt;
    }
    std::string prepared(out);
    std::free(out);
    return prepared;
}
