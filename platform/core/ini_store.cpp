#include "platform/core/ini_store.h"

#include "platform/core/paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n" or "" for a last line without one
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// Key and value of a "key=value" line; comment lines carry no key.
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value)
{
    const auto trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return false;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

bool ReadFile(const std::string& path, std::string& content)
{
    content.clear();
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f)
        return false;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        content.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::vector<Line> SplitLines(const std::string& content)
{
    std::vector<Line> lines;
    size_t pos = 0;
    // A byte-order mark of a UTF-8 file is not part of the first line's text.
    std::string bom;
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bom = content.substr(0, 3);
        pos = 3;
    }
    while (pos < content.size()) {
        size_t nl = content.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            size_t textEnd = nl;
            if (textEnd > pos && content[textEnd - 1] == '\r')
                --textEnd;
            line.text = content.substr(pos, textEnd - pos);
            line.end = content.substr(textEnd, nl + 1 - textEnd);
            pos = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    if (!bom.empty()) {
        if (lines.empty())
            lines.push_back({});
        lines.front().text.insert(0, bom);
    }
    return lines;
}

std::optional<std::string> Lookup(const std::string& path, const std::string& section, const std::string& key)
{
    std::string content;
    if (!ReadFile(path, content))
        return std::nullopt;
    bool inSection = false;
    for (const auto& line : SplitLines(content)) {
        std::string_view text = line.text;
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.remove_prefix(3);
        if (auto name = SectionOf(text)) {
            if (inSection)
                break;  // only the first matching section counts, as for writes
            inSection = SameName(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && SplitEntry(text, k, v) && SameName(k, key))
            return std::string(v);
    }
    return std::nullopt;
}

// The file that a write really replaces: the target of a symbolic link, so
// that the link stays.
std::string WriteTarget(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            std::string target(real);
            std::free(real);
            return target;
        }
    }
    return path;
}

}  // namespace

IniStore::IniStore(std::string path) : m_path(std::move(path)) {}

std::string IniStore::GetString(const std::string& section, const std::string& key,
                                const std::string& fallback) const
{
    if (auto v = Lookup(m_path, section, key))
        return *v;
    return fallback;
}

int IniStore::GetInt(const std::string& section, const std::string& key, int fallback) const
{
    const auto v = Lookup(m_path, section, key);
    if (!v || v->empty())
        return fallback;
    return ParseLeadingInt(*v);
}

bool IniStore::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (m_path.empty() || key.empty())
        return false;
    // A line break inside the value would start a new entry of its own.
    std::string clean;
    for (char c : value)
        if (c != '\n' && c != '\r')
            clean += c;

    const std::string target = WriteTarget(m_path);
    std::string content;
    const bool existed = ReadFile(target, content);
    if (!existed) {
        struct stat st {};
        if (stat(target.c_str(), &st) == 0)
            return false;  // there but unreadable: never replace what we cannot keep
    }
    auto lines = SplitLines(content);

    // New lines follow the file's own line ends.
    std::string eol = "\n";
    for (const auto& l : lines)
        if (!l.end.empty()) {
            eol = l.end;
            break;
        }

    bool inSection = false;
    std::optional<size_t> sectionLine;  // the "[section]" line
    std::optional<size_t> lastEntry;    // the section's last key line
    std::optional<size_t> found;
    for (size_t i = 0; i < lines.size() && !found; ++i) {
        std::string_view text = lines[i].text;
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.remove_prefix(3);
        if (auto name = SectionOf(text)) {
            if (inSection)
                break;  // the key is not in the first matching section
            inSection = SameName(*name, section);
            if (inSection)
                sectionLine = i;
            continue;
        }
        std::string_view k, v;
        if (inSection && SplitEntry(text, k, v)) {
            lastEntry = i;
            if (SameName(k, key))
                found = i;
        }
    }

    if (found) {
        std::string& text = lines[*found].text;
        text = text.substr(0, text.find('='));
        // Keep the key as the file spells it, drop blanks before '='.
        while (!text.empty() && IsBlank(text.back()))
            text.pop_back();
        text += "=" + clean;
    } else {
        Line entry{key + "=" + clean, eol};
        if (sectionLine) {
            const size_t after = lastEntry ? *lastEntry : *sectionLine;
            if (lines[after].end.empty())
                lines[after].end = eol;
            lines.insert(lines.begin() + static_cast<long>(after) + 1, std::move(entry));
        } else {
            if (!lines.empty() && lines.back().end.empty())
                lines.back().end = eol;
            lines.push_back({"[" + section + "]", eol});
            lines.push_back(std::move(entry));
        }
    }

    std::string out;
    for (const auto& l : lines)
        out += l.text + l.end;
    return ReplaceFileContent(target, out);
}

bool IniStore::WriteInt(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

int ParseLeadingInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // stays saturated
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace platform
