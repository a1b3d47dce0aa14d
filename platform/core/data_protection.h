// Per-user protection of short secrets at rest (the stored document password).
#pragma once

#include <string>

namespace platform {

// Seals text with the current user's key (created on first use as a file of
// mode 0600 in the user's configuration folder) and gives a marked base64
// text. Empty text stays empty. Returns false when no key could be had; out
// is then empty, so the secret is never written in the clear.
bool ProtectText(const std::string& plain, std::string& out);

// Undoes ProtectText. A text without the mark is taken as the secret itself
// (settings written by hand or by older versions); a marked text that does
// not open with the user's key gives empty text.
std::string UnprotectText(const std::string& stored);

// True when text carries the mark of ProtectText.
bool IsProtectedText(const std::string& text);

}  // namespace platform
