#include "app/core/job_log.h"

#include "app/core/field_text.h"
#include "app/core/path_helper.h"
#include "platform/core/paths.h"
#include "app/core/settings_file.h"

#include <cstdio>

namespace {

std::tm LocalTime(std::time_t when)
{
    std::tm tm{};
    localtime_r(&when, &tm);
    return tm;
}

}  // namespace

std::string FormatCurrentTime(const IClock& clock)
{
    const std::tm tm = LocalTime(clock.Now());
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

void CJobLog::SetLogging(bool enabled, const std::string& folder, const std::string& settingsPath)
{
    m_bLog = enabled;
    m_szLogFolder = folder;
    m_settingsPath = settingsPath;
}

void CJobLog::AddLogLine(const std::string& tag, const std::string& text)
{
    static constexpr char kLineEnd[] = "\n";
    m_strLog += CutToBytes(tag + ": " + text, kMaxLine - (sizeof kLineEnd - 1));
    m_strLog += kLineEnd;
}

std::string CJobLog::LogFilePath() const
{
    std::string folder = EffectiveLogFolder(m_szLogFolder, m_settingsPath);
    if (folder.empty())
        folder = platform::ProgramFolder();
    const std::tm tm = LocalTime(m_clock.Now());
    char name[64];
    std::snprintf(name, sizeof name, "%d_%02d_%02d.log", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return folder + name;
}

bool CJobLog::FlushLog()
{
    std::string lines;
    lines.swap(m_strLog);
    if (!m_bLog)
        return false;
    const std::string path = LogFilePath();
    if (path.size() > kMaxFilePath)
        return false;
    CPathHelper().CreateFolders(platform::SplitPath(path).folder);
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file)
        return false;
    const bool written = std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
    return std::fclose(file) == 0 && written;
}
