// Output base names from a pattern: $ tokens for facts of the source file and
// of today's date, runs of '#' for a running number.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

class CNamePattern {
public:
    // The current time; tests give a fixed one.
    using Clock = std::function<std::time_t()>;

    // An expanded name holds at most this many bytes.
    static constexpr size_t kMaxName = 259;

    explicit CNamePattern(Clock clock = {});

    // Takes the source file and the pattern ("$F####" when empty), collects
    // the file's facts and replaces every token once, in this order:
    // $F name, $N name with extension, $O extension, $T type, $S size,
    // $K size in KB, $C created, $A accessed, $I modified (local times),
    // $U today as year, month, day, $Y year, $M month, $D day (UTC).
    void SetSource(const std::string& path, const std::string& pattern);

    // The pattern with every run of '#' replaced by number, zero-padded to
    // the run's length and never cut. The name can never leave its folder:
    // '/' is dropped, as is a leading "..", and it is cut to kMaxName bytes.
    std::string Expand(int number) const;

private:
    Clock m_clock;
    std::string m_pattern;  // with the tokens replaced
    std::string m_path;
};

// The counter of the name offset places after counter, held at INT_MAX.
int PatternCounter(int counter, int offset);
