// The file list's batch: every row's job run in row order on one worker
// thread, with the continue question, the stop request, the rows' states and
// the run's log. The window only shows what the run reports, and ends the run
// on its own thread when the worker says it is done.
#pragma once

#include "app/core/conversion_job.h"
#include "app/core/file_list_rows.h"
#include "app/core/page_count_task.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

inline constexpr const char* kNoRowsMessage = "Can't convert, please add files first!";
inline constexpr const char* kContinueQuestion =
    "Some files has been processed,\nYes = Continue convert, No = New convert";

// What the run shows. Called on the worker thread: an implementation hands
// each call to its own thread and returns without waiting.
class IListRunView {
public:
    virtual ~IListRunView() = default;
    virtual void SelectRow(int row) = 0;
    virtual void SetRowStatus(int row, const std::string& text) = 0;
    // The worker has finished; Finish may now be called.
    virtual void RunEnded() = 0;
};

// The page's settings for one run, read on the window's thread before it starts.
struct ListRunSettings {
    JobFolders folders;        // outMode, per-PDF folder, destination
    int existsPolicy = 2;      // [Settings] "exists"
    bool log = false;          // [Settings] "log"
    std::string logFolder;     // [Settings] "logpath"
    std::string settingsPath;  // for the log folder when logpath is empty
    int outputTypeCode = 0;    // the edition's
    int priority = 2;          // [Settings] "priority": the worker's own, set as it starts
};

class CListConversion {
public:
    CListConversion(EngineFactory factory, const IClock& clock);
    ~CListConversion();  // asks the run to stop and waits for it
    CListConversion(const CListConversion&) = delete;
    CListConversion& operator=(const CListConversion&) = delete;

    // Before a start: when some but not all rows are done, asks whether to
    // continue (true: only the rows not done are converted). Otherwise, or on
    // No, every row's done flag is cleared and false answered.
    static bool ChooseContinue(std::vector<ConversionOptions>& rows, const ConfirmQuestion& askYesNo);

    // Starts the batch over rows; false (nothing happens) while a run has not
    // been finished. asker may be null; it must outlive the run.
    bool Start(std::vector<ConversionOptions> rows, bool continueRun, const ListRunSettings& settings,
               IListRunView& view, ISaveNameAsker* asker);
    // Asks the run to stop before the next row or page; any thread.
    void RequestStop();
    // From Start until Finish.
    bool Running() const { return m_running; }
    bool StopRequested() const { return m_stop; }

    struct Outcome {
        std::vector<ConversionOptions> rows;  // done flags and effective types as the run left them
        bool stopped = false;
        std::string afterFolder;              // the folder an after-run action is given
    };
    // On the window's thread once RunEnded was reported: waits for the
    // worker, writes the run's log and answers what the run did. The run is
    // over afterwards.
    Outcome Finish();

    // The after-run action of [Settings] "after" in settingsPath with the
    // outcome's folder, unless the run was stopped.
    static void PerformAfterRun(const Outcome& outcome, const std::string& settingsPath);

private:
    void Run(IListRunView& view);

    EngineFactory m_factory;
    const IClock& m_clock;
    std::unique_ptr<IEngine> m_engine;
    std::unique_ptr<CConversionJob> m_job;
    std::vector<ConversionOptions> m_rows;
    ListRunSettings m_settings;
    bool m_continue = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
