// Folder monitoring without a window: one pass or passes at an interval over
// a watched folder, the conversion job on each PDF found, and the fate of
// each source (moved aside, deleted or left). The monitor page starts it on a
// worker thread and ends it on the GUI thread.
#pragma once

#include "app/core/conversion_job.h"

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class ISleeper {
public:
    virtual ~ISleeper() = default;
    virtual void Sleep(int milliseconds) = 0;
};

class CThreadSleeper : public ISleeper {
public:
    void Sleep(int milliseconds) override;
};

// Where the run shows what it is doing; called on the worker thread with the
// whole text of the status line.
class IMonitorStatusSink {
public:
    virtual ~IMonitorStatusSink() = default;
    virtual void ShowStatus(const std::string& text) = 0;
};

// The page's values as they stand when Start is pressed.
struct MonitorSettings {
    std::string m_szInputFolder;
    std::string m_szOutputFolder;
    int subdir = 0;       // scan the sub-folders too
    int del_success = 0;  // delete a source once every page of it was written
    int runsec = 0;       // passes at an interval instead of one pass
    int keepsub = 0;      // mirror the source's sub-folders under the output folder
    int doto = 0;         // one output folder per PDF
    int m_nInterval = 5;  // seconds between passes
    int m_nExistsPolicy = 2;
    int after = 0;        // after-run action code of a single pass
    int priority = 2;     // [Settings] "priority" of the thread that runs the passes
    bool log = false;
    std::string logpath;
    std::string settingsPath;
    std::optional<int> outputTypeCode;  // theApp's when unset
};

class CMonitorRun {
public:
    static constexpr const char* kNoFilesText = "Please add more supported files to the folder!";
    static constexpr const char* kStatusPrefix = "Current: ";
    static constexpr size_t kMaxStatus = 255;
    // Found paths and scanned folders hold at most this many bytes.
    static constexpr size_t kMaxScanPath = 255;
    // A source changed this recently may still be being written.
    static constexpr int kSettleSeconds = 2;

    CMonitorRun(IEngine& engine, const IClock& clock, ISleeper& sleeper);

    void SetStatusSink(IMonitorStatusSink* sink) { m_sink = sink; }

    // Takes the run's settings and conversion record; the record's type
    // becomes the effective output type, once for the whole run.
    void Prepare(const MonitorSettings& settings, const ConversionOptions& options);

    // The passes, on the worker thread: until the stop request in interval
    // mode, else one pass. The thread first takes the run's priority.
    void RunMonitor();
    // One pass over the watched folder.
    void ProcessFolder();

    // Set from any thread; seen before each pass, each second of a pause,
    // each file and each page.
    void RequestStop() { m_job.RequestStop(); }
    bool StopRequested() const { return m_job.StopRequested(); }

    // A single pass that ran through: the after-run action is due.
    bool AfterActionDue() const;
    // Ends the run once the worker has returned: writes the run's log, then
    // carries out the after-run action when it is due.
    void Finish();

    // The PDFs the last pass found, in scan order.
    std::vector<std::string> Files() const;
    const ConversionOptions& Options() const { return m_options; }
    const MonitorSettings& Settings() const { return m_settings; }
    const CJobLog& Log() const { return m_job.Log(); }

    // "Current: text", cut to kMaxStatus bytes; nothing for an empty text.
    static std::string StatusText(const std::string& text);

private:
    struct Found {
        std::string path;
        off_t size = 0;
        struct timespec mtime {};
    };

    void SetStatusText(const std::string& text);
    void CollectPdfFiles(std::string& folder);
    void CollectPdfFilesRecursive(std::string& folder);
    // Appends '/' to folder when missing, makes the two folders of processed
    // sources in interval mode, then lists folder's PDF files and, when
    // wanted, its sub-folders to scan.
    void ScanFolder(std::string& folder, std::vector<std::string>* subfolders);
    bool StillChanging(const Found& found) const;
    void SettleSource(const std::string& source, const JobResult& result);
    // Moves source into folder + into + its name with ".pdf", under a new
    // name when that one is taken.
    void MoveAside(const std::string& source, const char* into);

    const IClock& m_clock;
    ISleeper& m_sleeper;
    IMonitorStatusSink* m_sink = nullptr;
    CConversionJob m_job;
    MonitorSettings m_settings;
    ConversionOptions m_options;
    CPathHelper m_pathHelper;
    std::vector<Found> m_files;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};
