// One PDF file turned into image files as a ConversionOptions record says:
// the password retries, the options handed to the engine, the page
// selection, the output folder and names, the existing-file policy, the
// file's states and the lines of the run's log. The file list and the
// monitor run the same job; a JobDriver says which of them runs it, where
// the two differ.
#pragma once

#include "app/core/conversion_options.h"
#include "app/core/job_engine.h"
#include "app/core/job_log.h"
#include "app/core/path_helper.h"
#include "app/core/type_extensions.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Values reported for a file: progress 1..100 after each page, or a state.
enum JobState {
    JOB_COMPLETED = 100,
    JOB_PATH_TOO_LONG = -5,
    JOB_ABORTED = -3,
    JOB_FAILED = -2,
};

// "Completed", "Path too long", "Aborted" or "Failed"; null for any other value.
const char* JobStateText(int value);

// Output folders and full output paths of more bytes are refused.
constexpr size_t kMaxOutputPath = 250;

// The depth and grey flag that a colour text stands for (case-insensitive;
// an unknown text is 24 bits in colour).
struct ColorChoice {
    int depth = 24;
    bool grey = false;
};
ColorChoice ColorChoiceOf(const std::string& scolor);

// Appends the pages of a custom range ("1,3,5-7,-5,9-") of a document of
// pageCount pages to pages; a range that does not parse appends nothing.
void ParseCustomPages(const std::string& text, int pageCount, bool keepDuplicates, std::vector<int>& pages);

// The pages a job converts for record's selPages in a document of
// pageCount pages, in conversion order (replacing what pages held).
void SelectPages(const ConversionOptions& record, int pageCount, std::vector<int>& pages);

enum class JobDriver { FileList, Monitor };

// Where the list shows a file's state (its Status column). Called on the
// worker thread; value is the progress or the state, text what to show.
class IJobStateSink {
public:
    virtual ~IJobStateSink() = default;
    virtual void SetStatusText(int value, const std::string& text) = 0;
};

// The "Ask always" question: a save dialog over an output file that exists.
// Called on the worker thread; an implementation shows the dialog on the GUI
// thread and waits for it. True with chosenPath set when the user chose a
// name, false when the dialog was cancelled.
class ISaveNameAsker {
public:
    static constexpr const char* kTitle = "Tessaline";
    virtual ~ISaveNameAsker() = default;
    // filter is a GetSaveFilter text: no default extension, no initial name.
    virtual bool AskSaveName(const std::string& existingPath, const std::string& filter,
                             std::string& chosenPath) = 0;
};

// The folder settings of the page that runs the job, as read when the run starts.
struct JobFolders {
    // File list: 0 beside the source, 1 the destination folder; one folder per PDF.
    int m_nOutMode = 0;
    int m_bFolderPerPdf = 0;
    std::string m_szDestination;
    // Monitor: the watched and the output folder; mirror the source's
    // subfolders under the output folder; one folder per PDF.
    std::string m_szInputFolder;
    std::string m_szOutputFolder;
    int keepsub = 0;
    int doto = 0;
};

// How one file's job ended, for the driver to decide the source's fate.
struct JobResult {
    enum class End {
        OpenFailed,     // no password opened it, or it is no PDF
        FolderTooLong,  // the output folder is longer than kMaxOutputPath
        NoPages,        // the selection gave no page
        Converted,      // an output mode ran over the selected pages
    };
    End end = End::OpenFailed;
    int state = JOB_FAILED;    // the file's final state; JOB_COMPLETED only when every page was written
    bool aborted = false;      // a stop request cut the pages short
    bool pathTooLong = false;  // an output path was too long (list: the file ended there)
    bool pageFailed = false;   // the engine could not render or write a page
};

class CConversionJob {
public:
    CConversionJob(JobDriver driver, IEngine& engine, const IClock& clock);
    ~CConversionJob();
    CConversionJob(const CConversionJob&) = delete;
    CConversionJob& operator=(const CConversionJob&) = delete;

    // Neither is owned; null means no status column and no question (the
    // "Ask always" policy then behaves as "Create new file").
    void SetStateSink(IJobStateSink* sink) { m_sink = sink; }
    void SetSaveNameAsker(ISaveNameAsker* asker) { m_asker = asker; }

    // Read when a run starts: 0 "Ask always", 1 "Overwrite", 2 "Create new file".
    void SetExistsPolicy(int policy) { m_nExistsPolicy = policy; }
    void SetFolders(const JobFolders& folders) { m_folders = folders; }
    // [Settings] "log" and "logpath"; see CJobLog::SetLogging.
    void SetLogging(bool enabled, const std::string& folder, const std::string& settingsPath)
    {
        m_log.SetLogging(enabled, folder, settingsPath);
    }
    // The edition's output type code; theApp's when never set.
    void SetOutputTypeCode(int code) { m_outputTypeCode = code; }

    // Set from any thread; the job looks before each page, the driver before each file.
    void RequestStop() { m_bStopRequest = true; }
    void ClearStop() { m_bStopRequest = false; }
    bool StopRequested() const { return m_bStopRequest; }

    // The job for one file. Stores the effective output type into record
    // once the file has opened. Runs on the driver's worker thread.
    JobResult Run(const std::string& source, ConversionOptions& record);

    // The options of record for the session of handle.
    void ApplyOptions(int handle, const ConversionOptions& record);

    // The existing-file policy for path, an output file in folder F that the
    // engine would write for type. The result is the path to write; its
    // folder is F and its extension the engine's.
    std::string ResolveExistingFile(const std::string& path, TypeIndex type);
    // The first "name(NEW001).ext", "name(NEW002).ext", ... that does not exist.
    std::string MakeUniqueName(const std::string& path) const;

    // The state report: the list's Status column and "[State]" line, or the
    // monitor's "[State]" line alone.
    void SetItemState(int value);
    void LogState(int value);

    void AddLogLine(const std::string& tag, const std::string& text) { m_log.AddLogLine(tag, text); }
    // Writes the run's lines to the day's log file (when logging is on) and forgets them.
    bool FlushLog() { return m_log.FlushLog(); }
    const CJobLog& Log() const { return m_log; }

    // The pages selected in the last file, in conversion order.
    const std::vector<int>& Pages() const { return m_pages; }

private:
    enum class PageStep { Written, Failed, TooLong, Stopped };
    struct FileContext;

    std::string MonitorBaseFolder(const std::string& sourceFolder) const;
    JobResult ConvertOpenFile(int handle, FileContext& file);
    JobResult RunPages(const std::function<PageStep(int j)>& convertPage);
    // Written, or Failed with a log line that names the page.
    PageStep PageOutcome(int result, int page);
    void ReportState(int value);

    JobResult RunPlates(int handle, const FileContext& file);
    JobResult RunMultipage(int handle, FileContext& file);
    JobResult RunPattern(int handle, const FileContext& file);
    JobResult RunNumbered(int handle, const FileContext& file);
    PageStep WriteNamedPage(int handle, const FileContext& file, int page, const std::string& name);

    JobDriver m_driver;
    IEngine& m_engine;
    const IClock& m_clock;
    IJobStateSink* m_sink = nullptr;
    ISaveNameAsker* m_asker = nullptr;
    CPathHelper m_pathHelper;
    CJobLog m_log;
    JobFolders m_folders;
    std::optional<int> m_outputTypeCode;
    int m_nExistsPolicy = 2;
    int m_nLastPercent = 0;
    std::vector<int> m_pages;
    std::atomic<bool> m_bStopRequest{false};
};
