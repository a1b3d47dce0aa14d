// Moving a file to a new name without ever replacing a file that is there.
#pragma once

#include <string>

namespace platform {

// Renames from to to unless to exists. 0 when moved; EEXIST when to exists
// (nothing changes then); another errno value when the move failed.
int MoveWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace platform
