// The store behind the settings file: INI text read and written in place.
#pragma once

#include <string>

namespace platform {

// One INI file. Sections and keys compare case-insensitively (ASCII); a value
// is the text after the first '=', trimmed of blanks. LF and CRLF lines both
// read. Nothing is cached: each read opens the file, each write rewrites it
// through a temporary file in the same folder and a rename, keeping every
// other line as it was.
class IniStore {
public:
    explicit IniStore(std::string path = {});

    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

    // The value, or fallback when the file, the section or the key is missing.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const;

    // The value's leading decimal number (see ParseLeadingInt); fallback when
    // the key is missing or its value empty.
    int GetInt(const std::string& section, const std::string& key, int fallback) const;

    // Sets key to value, adding the section and the key when missing.
    // False when the file could not be written; the old file then stays whole.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& key, int value);

private:
    std::string m_path;
};

// The run-time library's decimal conversion of a text: leading blanks, an
// optional sign, then digits up to the first other character; no digits give
// 0. Out-of-range values saturate at INT_MIN / INT_MAX instead of wrapping.
int ParseLeadingInt(const std::string& text);

}  // namespace platform
