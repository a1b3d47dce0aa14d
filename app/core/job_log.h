// The clock a run reads and the log of a run: lines gathered in memory and
// appended to the day's log file when the run ends.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::time_t Now() const = 0;
};

class CSystemClock : public IClock {
public:
    std::time_t Now() const override { return std::time(nullptr); }
};

// The clock's local time as "2024/03/05 9:07:02" (the hour not padded).
std::string FormatCurrentTime(const IClock& clock);

// The lines of one run. Touched by one thread at a time: the worker during
// the run, then whoever ends the run.
class CJobLog {
public:
    // A line holds at most this many bytes, its line end included.
    static constexpr size_t kMaxLine = 255;
    // A log file path of more bytes writes nothing.
    static constexpr size_t kMaxFilePath = 259;

    explicit CJobLog(const IClock& clock) : m_clock(clock) {}

    // [Settings] "log" and "logpath"; an empty folder means the folder of
    // settingsPath (the program's folder, or the per-user one), and without
    // one the program's folder.
    void SetLogging(bool enabled, const std::string& folder, const std::string& settingsPath);

    // Appends "tag: text" and a line end, cut to kMaxLine bytes.
    void AddLogLine(const std::string& tag, const std::string& text);

    // When logging is on, appends the lines to "<folder><year>_<mm>_<dd>.log"
    // of today's local date, creating the folder; then forgets them in every
    // case. True when the lines reached the file.
    bool FlushLog();

    // The log file FlushLog would write now.
    std::string LogFilePath() const;

    const std::string& Text() const { return m_strLog; }

private:
    const IClock& m_clock;
    std::string m_strLog;
    bool m_bLog = false;
    std::string m_szLogFolder;
    std::string m_settingsPath;
};
