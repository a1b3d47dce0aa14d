// SASLprep (RFC 4013) of a password, as AES-256 PDF files define their passwords.
#ifndef TESSALINE_SASLPREP_H
#define TESSALINE_SASLPREP_H

#include <optional>
#include <string>

// The prepared form of a UTF-8 text; nothing when the text is not valid UTF-8 or holds a
// character the profile prohibits.
std::optional<std::string> SaslPrep(const std::string& utf8);

#endif
