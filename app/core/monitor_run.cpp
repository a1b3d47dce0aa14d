#include "app/core/monitor_run.h"

#include "app/core/app_state.h"
#include "app/core/field_text.h"
#include "app/core/run_options.h"
#include "platform/core/file_move.h"
#include "platform/core/paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kConverted[] = "_converted";
constexpr char kFailed[] = "_failed";
// Enough for any real collision; past it the source stays for the next pass.
constexpr int kMaxUniqueTries = 9999;

bool IsPdfName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && strcasecmp(name.c_str() + dot, ".pdf") == 0;
}

bool SkippedFolder(const std::string& name)
{
    for (const char* skip : {".", "..", kConverted, kFailed}) {
        if (strcasecmp(name.c_str(), skip) == 0)
            return true;
    }
    return false;
}

std::vector<std::string> SortedEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void CThreadSleeper::Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

CMonitorRun::CMonitorRun(IEngine& engine, const IClock& clock, ISleeper& sleeper)
    : m_clock(clock), m_sleeper(sleeper), m_job(JobDriver::Monitor, engine, clock)
{
}

void CMonitorRun::Prepare(const MonitorSettings& settings, const ConversionOptions& options)
{
    m_settings = settings;
    m_settings.m_szInputFolder = platform::WithTrailingSlash(settings.m_szInputFolder);
    m_settings.m_szOutputFolder = platform::WithTrailingSlash(settings.m_szOutputFolder);
    const int code = settings.outputTypeCode.value_or(theApp.m_nOutputTypeCode);
    m_options = options;
    m_options.type = GetEffectiveOutputType(options.type, code);

    JobFolders folders;
    folders.m_szInputFolder = m_settings.m_szInputFolder;
    folders.m_szOutputFolder = m_settings.m_szOutputFolder;
    folders.keepsub = settings.keepsub;
    folders.doto = settings.doto;
    m_job.SetFolders(folders);
    m_job.SetExistsPolicy(settings.m_nExistsPolicy);
    m_job.SetOutputTypeCode(code);
    m_job.SetLogging(settings.log, settings.logpath, settings.settingsPath);
    m_job.ClearStop();
}

void CMonitorRun::RunMonitor()
{
    ApplyWorkerPriority(m_settings.priority);
    if (!m_settings.runsec) {
        ProcessFolder();
        SetStatusText({});
        return;
    }
    for (;;) {
        if (StopRequested())
            return;
        ProcessFolder();
        for (int second = 0; second < m_settings.m_nInterval; ++second) {
            if (StopRequested())
                return;
            m_sleeper.Sleep(1000);
        }
    }
}

void CMonitorRun::ProcessFolder()
{
    m_files.clear();
    m_visited.clear();
    std::string folder = m_settings.m_szInputFolder;
    if (m_settings.subdir)
        CollectPdfFilesRecursive(folder);
    else
        CollectPdfFiles(folder);
    if (m_files.empty()) {
        SetStatusText(kNoFilesText);
        return;
    }
    for (const Found& found : m_files) {
        if (StopRequested())
            break;
        // A file still being copied in would open as a damaged PDF.
        if (m_settings.runsec && StillChanging(found))
            continue;
        SetStatusText(found.path);
        // Each file starts from the run's record: the job writes the type back.
        ConversionOptions record = m_options;
        SettleSource(found.path, m_job.Run(found.path, record));
    }
}

void CMonitorRun::CollectPdfFiles(std::string& folder) { ScanFolder(folder, nullptr); }

void CMonitorRun::CollectPdfFilesRecursive(std::string& folder)
{
    folder = platform::WithTrailingSlash(folder);
    struct stat info {};
    // A folder met again through a link (a loop, or a second way in) is not walked twice.
    if (stat(folder.c_str(), &info) != 0 || !m_visited.emplace(info.st_dev, info.st_ino).second)
        return;
    std::vector<std::string> subfolders;
    ScanFolder(folder, &subfolders);
    for (std::string& sub : subfolders)
        CollectPdfFilesRecursive(sub);
}

void CMonitorRun::ScanFolder(std::string& folder, std::vector<std::string>* subfolders)
{
    folder = platform::WithTrailingSlash(folder);
    if (m_settings.runsec) {
        m_pathHelper.CreateFolders(folder + kConverted + "/");
        m_pathHelper.CreateFolders(folder + kFailed + "/");
    }
    for (const std::string& name : SortedEntries(folder)) {
        const std::string path = folder + name;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (subfolders && !SkippedFolder(name) && path.size() + 1 <= kMaxScanPath)
                subfolders->push_back(path + "/");
        } else if (S_ISREG(info.st_mode) && IsPdfName(name) && path.size() <= kMaxScanPath) {
            // Only regular files: a pipe or a device named .pdf would hang the open.
            m_files.push_back({path, info.st_size, info.st_mtim});
        }
    }
}

bool CMonitorRun::StillChanging(const Found& found) const
{
    struct stat info {};
    if (stat(found.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;  // gone or replaced since the scan: the next pass sees what is there
    if (info.st_size != found.size || info.st_mtim.tv_sec != found.mtime.tv_sec ||
        info.st_mtim.tv_nsec != found.mtime.tv_nsec)
        return true;
    // Whole seconds on both sides, so a margin of one more second; a time a
    // little ahead (another clock) counts as recent too.
    const long long age = static_cast<long long>(m_clock.Now()) - info.st_mtim.tv_sec;
    return age >= -kSettleSeconds && age <= kSettleSeconds;
}

void CMonitorRun::SettleSource(const std::string& source, const JobResult& result)
{
    using End = JobResult::End;
    switch (result.end) {
    case End::FolderTooLong:
        return;
    case End::OpenFailed:
    case End::NoPages:
        if (m_settings.runsec)
            MoveAside(source, kFailed);
        return;
    case End::Converted:
        break;
    }
    const bool everyPageWritten = !result.aborted && !result.pathTooLong && !result.pageFailed;
    if (m_settings.del_success && everyPageWritten) {
        unlink(source.c_str());
        return;
    }
    if (!m_settings.runsec)
        return;
    // Converting it again at every pass would not write the page either.
    MoveAside(source, result.pageFailed ? kFailed : kConverted);
}

void CMonitorRun::MoveAside(const std::string& source, const char* into)
{
    const platform::PathParts parts = platform::SplitPath(source);
    const std::string base = parts.folder + into + "/" + parts.name;
    std::string target = base + ".pdf";
    for (int i = 1; i <= kMaxUniqueTries; ++i) {
        if (platform::MoveWithoutReplacing(source, target) != EEXIST)
            return;
        char number[32];
        std::snprintf(number, sizeof number, "(NEW%03d)", i);
        target = base + number + ".pdf";
    }
}

bool CMonitorRun::AfterActionDue() const { return !m_settings.runsec && !StopRequested(); }

void CMonitorRun::Finish()
{
    const bool due = AfterActionDue();
    // The log first: the action may end the program or the session.
    m_job.FlushLog();
    if (due)
        m_pathHelper.DoAfterAction(m_settings.after, m_settings.m_szOutputFolder);
}

std::vector<std::string> CMonitorRun::Files() const
{
    std::vector<std::string> paths;
    paths.reserve(m_files.size());
    for (const Found& found : m_files)
        paths.push_back(found.path);
    return paths;
}

std::string CMonitorRun::StatusText(const std::string& text)
{
    if (text.empty())
        return {};
    return CutToBytes(kStatusPrefix + text, kMaxStatus);
}

void CMonitorRun::SetStatusText(const std::string& text)
{
    if (m_sink)
        m_sink->ShowStatus(StatusText(text));
}
