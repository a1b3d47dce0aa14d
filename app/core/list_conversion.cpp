#include "app/core/list_conversion.h"

#include "app/core/path_helper.h"
#include "app/core/run_options.h"
#include "app/core/settings_file.h"
#include "platform/core/paths.h"

namespace {

// The engine made on first use, so that it is made on the worker thread.
class CEngineOnFirstUse : public IEngine {
public:
    explicit CEngineOnFirstUse(EngineFactory factory) : m_factory(std::move(factory)) {}
    void SetStopFlag(const std::atomic<bool>* flag) override
    {
        m_stop = flag;
        if (m_engine)
            m_engine->SetStopFlag(flag);
    }
    int Open(const char* path, const char* owner, const char* user) override
    {
        return Engine().Open(path, owner, user);
    }
    int SetOption(int handle, int option, const char* text, intptr_t value) override
    {
        return Engine().SetOption(handle, option, text, value);
    }
    int SetColourShift(int handle, int red, int green, int blue) override
    {
        return Engine().SetColourShift(handle, red, green, blue);
    }
    int PageCount(int handle) override { return Engine().PageCount(handle); }
    int ConvertPage(int handle, int page) override { return Engine().ConvertPage(handle, page); }
    int ConvertPageTo(int handle, int page, const char* name) override
    {
        return Engine().ConvertPageTo(handle, page, name);
    }
    int Close(int handle) override { return Engine().Close(handle); }

private:
    IEngine& Engine()
    {
        if (!m_engine) {
            m_engine = m_factory();
            m_engine->SetStopFlag(m_stop);
        }
        return *m_engine;
    }
    EngineFactory m_factory;
    std::unique_ptr<IEngine> m_engine;
    const std::atomic<bool>* m_stop = nullptr;
};

// The job's states, shown in the row being converted.
class CRowSink : public IJobStateSink {
public:
    CRowSink(IListRunView& view, int row) : m_view(view), m_row(row) {}
    void SetStatusText(int, const std::string& text) override { m_view.SetRowStatus(m_row, text); }

private:
    IListRunView& m_view;
    int m_row;
};

}  // namespace

CListConversion::CListConversion(EngineFactory factory, const IClock& clock)
    : m_factory(std::move(factory)), m_clock(clock)
{
}

CListConversion::~CListConversion()
{
    RequestStop();
    if (m_thread.joinable())
        m_thread.join();
}

bool CListConversion::ChooseContinue(std::vector<ConversionOptions>& rows, const ConfirmQuestion& askYesNo)
{
    size_t done = 0;
    for (const ConversionOptions& row : rows)
        done += row.done == 1 ? 1 : 0;
    if (done > 0 && done < rows.size() && askYesNo && askYesNo(kContinueQuestion))
        return true;
    for (ConversionOptions& row : rows)
        row.done = 0;
    return false;
}

bool CListConversion::Start(std::vector<ConversionOptions> rows, bool continueRun, const ListRunSettings& settings,
                            IListRunView& view, ISaveNameAsker* asker)
{
    if (m_running || m_thread.joinable())
        return false;
    m_rows = std::move(rows);
    m_settings = settings;
    m_continue = continueRun;
    m_stop = false;
    m_engine = std::make_unique<CEngineOnFirstUse>(m_factory);
    m_job = std::make_unique<CConversionJob>(JobDriver::FileList, *m_engine, m_clock);
    m_job->SetExistsPolicy(settings.existsPolicy);
    m_job->SetFolders(settings.folders);
    m_job->SetLogging(settings.log, settings.logFolder, settings.settingsPath);
    m_job->SetOutputTypeCode(settings.outputTypeCode);
    m_job->SetSaveNameAsker(asker);
    m_running = true;
    m_thread = std::thread([this, &view] { Run(view); });
    return true;
}

void CListConversion::RequestStop()
{
    if (!m_running)
        return;
    m_stop = true;
    if (m_job)
        m_job->RequestStop();
}

void CListConversion::Run(IListRunView& view)
{
    ApplyWorkerPriority(m_settings.priority);
    const JobFolders& folders = m_settings.folders;
    if (folders.m_nOutMode == 1)
        CPathHelper().CreateFolders(platform::WithTrailingSlash(folders.m_szDestination));
    const int rows = static_cast<int>(m_rows.size());
    for (int i = 0; i < rows && !m_stop; ++i) {
        view.SelectRow(i);
        ConversionOptions& row = m_rows[static_cast<size_t>(i)];
        if (m_continue && row.done == 1)
            continue;
        row.done = 1;
        CRowSink sink(view, i);
        m_job->SetStateSink(&sink);
        const JobResult result = m_job->Run(row.path, row);
        m_job->SetStateSink(nullptr);
        if (result.aborted)
            row.done = 0;
    }
    view.RunEnded();
}

CListConversion::Outcome CListConversion::Finish()
{
    Outcome outcome;
    if (m_thread.joinable())
        m_thread.join();
    if (!m_job)
        return outcome;
    m_job->FlushLog();
    outcome.stopped = m_stop;
    if (m_settings.folders.m_nOutMode == 1)
        outcome.afterFolder = platform::WithTrailingSlash(m_settings.folders.m_szDestination);
    else if (!m_rows.empty())
        outcome.afterFolder = platform::SplitPath(m_rows.front().path).folder;
    outcome.rows = std::move(m_rows);
    m_rows.clear();
    m_job.reset();
    m_engine.reset();
    m_stop = false;
    m_running = false;
    return outcome;
}

void CListConversion::PerformAfterRun(const Outcome& outcome, const std::string& settingsPath)
{
    if (outcome.stopped)
        return;
    const int code = CSettingsFile(settingsPath).Get(keys::after);
    CPathHelper().DoAfterAction(code, outcome.afterFolder);
}
