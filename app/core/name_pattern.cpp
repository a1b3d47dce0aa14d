#include "app/core/name_pattern.h"

#include "app/core/field_text.h"
#include "platform/core/paths.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

constexpr size_t kFactWidth = 32;  // the slot of each short fact
constexpr size_t kPathBytes = 259;

// How a file time prints; a missing time prints as 1 January 1601, the zero of the file
// times the settings and logs were first written with.
std::string FileTimeText(const struct statx_timestamp* ts)
{
    if (!ts)
        return "01-01-1601 0:00:00";
    const std::time_t t = static_cast<std::time_t>(ts->tv_sec);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%02d-%02d-%d %d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return CutToField(text, kFactWidth);
}

// The type name a desktop shows for a file it knows nothing about: the
// extension in capitals and " File"; with no extension just "File". Taken
// from the name alone, it can hold no '/'.
std::string TypeName(const std::string& extension)
{
    std::string name;
    for (size_t i = 1; i < extension.size(); ++i) {
        char c = extension[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        name += c;
    }
    name = name.empty() ? "File" : name + " File";
    return CutToField(std::move(name), kFactWidth);
}

// Replaces each occurrence of token in text once; the inserted text is not
// searched again.
void ReplaceAll(std::string& text, const std::string& token, const std::string& with)
{
    for (size_t pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos + with.size()))
        text.replace(pos, token.size(), with);
}

std::string Number(int number, size_t digits)
{
    const std::string plain = std::to_string(number);
    if (digits <= plain.size())
        return plain;
    const bool negative = number < 0;
    return (negative ? "-" : "") + std::string(digits - plain.size(), '0') + plain.substr(negative ? 1 : 0);
}

}  // namespace

CNamePattern::CNamePattern(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::time(nullptr); };
}

void CNamePattern::SetSource(const std::string& path, const std::string& pattern)
{
    m_path = CutToBytes(path, kPathBytes);
    m_pattern = pattern.empty() ? "$F####" : pattern;

    struct statx st {};
    const bool known = statx(AT_FDCWD, m_path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
    const unsigned long long size = known ? st.stx_size : 0;
    // Where the file system keeps no birth time, the last write is the best guess.
    const struct statx_timestamp* created =
        known ? ((st.stx_mask & STATX_BTIME) ? &st.stx_btime : &st.stx_mtime) : nullptr;

    const platform::PathParts parts = platform::SplitPath(m_path);
    const std::time_t now = m_clock();
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int year = utc.tm_year + 1900, month = utc.tm_mon + 1, day = utc.tm_mday;

    const std::pair<const char*, std::string> facts[] = {
        {"$F", parts.name},
        {"$N", parts.name + parts.extension},
        {"$O", parts.extension},
        {"$T", TypeName(parts.extension)},
        {"$S", std::to_string(size)},
        {"$K", std::to_string(size > 0 && size < 1024 ? 1 : size / 1024) + "KB"},
        {"$C", FileTimeText(created)},
        {"$A", FileTimeText(known ? &st.stx_atime : nullptr)},
        {"$I", FileTimeText(known ? &st.stx_mtime : nullptr)},
        {"$U", std::to_string(year) + std::to_string(month) + std::to_string(day)},
        {"$Y", std::to_string(year)},
        {"$M", std::to_string(month)},
        {"$D", std::to_string(day)},
    };
    for (const auto& [token, text] : facts)
        ReplaceAll(m_pattern, token, text);
}

std::string CNamePattern::Expand(int number) const
{
    std::string name = m_pattern;
    for (size_t p = name.find('#'); p != std::string::npos; p = name.find('#')) {
        const size_t end = name.find_first_not_of('#', p);
        const size_t run = (end == std::string::npos ? name.size() : end) - p;
        name.replace(p, run, Number(number, run));
    }

    // Whatever the pattern or the file's name holds, the result names a file
    // inside the output folder.
    std::string safe;
    for (char c : name)
        if (c != '/')
            safe += c;
    while (safe.compare(0, 2, "..") == 0)
        safe.erase(0, 2);
    return CutToBytes(std::move(safe), kMaxName);
}

int PatternCounter(int counter, int offset)
{
    const long long number = static_cast<long long>(counter) + offset;
    return number > INT_MAX ? INT_MAX : static_cast<int>(number);
}
