#include "app/core/conversion_job.h"

#include "app/core/app_state.h"
#include "app/core/name_pattern.h"
#include "app/core/page_range.h"
#include "app/core/pdf_open.h"
#include "platform/core/paths.h"
#include "engine/pdfconv.h"
#include "app/core/type_extensions.h"

#include <climits>
#include <cstdio>
#include <strings.h>

namespace {

constexpr char kTagTime[] = "[Time]";
constexpr char kTagInput[] = "[Input]";
constexpr char kTagOutput[] = "[Output]";
constexpr char kTagState[] = "[State]";

// The file the engine writes for a page given name in folder: name keeps
// an extension that is already the format's (in any case), else gets it.
std::string EnginePath(const std::string& folder, const std::string& name, const std::string& ext)
{
    if (strcasecmp(platform::SplitPath(name).ExtensionText().c_str(), ext.c_str() + 1) == 0)
        return folder + name;
    return folder + name + ext;
}

// The name that makes the engine write path: its file name, less the
// format's extension the engine adds back.
std::string EngineName(const std::string& path, const std::string& ext)
{
    std::string name = platform::SplitPath(path).FileName();
    if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        name.resize(name.size() - ext.size());
    return name;
}

std::string Numbered(const std::string& name, long long number)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04lld", number);
    return name + digits;
}

// The line that names a file's numbered outputs: the first, or first and last.
std::string NumberedRange(const std::string& folder, const std::string& name, int count, const std::string& ext)
{
    if (count == 1)
        return folder + Numbered(name, 1) + ext;
    return folder + name + "0001 - " + Numbered(name, count) + ext;
}

bool TooLong(const std::string& path) { return path.size() > kMaxOutputPath; }

// What became of a renderer that runs apart, or null for any other result.
const char* RendererTrouble(int result)
{
    switch (result) {
    case ENGINE_RENDERER_HUNG: return "the renderer stopped responding";
    case ENGINE_RENDERER_CRASHED: return "the renderer crashed";
    case ENGINE_UNAVAILABLE: return "the renderer could not be started";
    default: return nullptr;
    }
}

}  // namespace

const char* JobStateText(int value)
{
    switch (value) {
    case JOB_COMPLETED: return "Completed";
    case JOB_PATH_TOO_LONG: return "Path too long";
    case JOB_ABORTED: return "Aborted";
    case JOB_FAILED: return "Failed";
    default: return nullptr;
    }
}

ColorChoice ColorChoiceOf(const std::string& scolor)
{
    // Indices into kColorTexts.
    static constexpr struct {
        int text;
        ColorChoice choice;
    } kChoices[] = {
        {1, {8, false}}, {2, {8, true}}, {3, {4, false}}, {4, {4, true}}, {5, {1, false}},
    };
    for (const auto& entry : kChoices) {
        if (strcasecmp(scolor.c_str(), kColorTexts[entry.text]) == 0)
            return entry.choice;
    }
    return {};
}

void SelectPages(const ConversionOptions& record, int pageCount, std::vector<int>& pages)
{
    pages.clear();
    switch (record.selPages) {
    case kPagesAll:
    case kPagesEven:
    case kPagesOdd: {
        const int step = record.selPages == kPagesAll ? 1 : 2;
        for (int page = record.selPages == kPagesEven ? 2 : 1; page <= pageCount; page += step)
            pages.push_back(page);
        break;
    }
    case kPagesFirst:
    case kPagesLast:
        if (pageCount >= 1)
            pages.push_back(record.selPages == kPagesFirst ? 1 : pageCount);
        break;
    case kPagesCustom:
        ParseCustomPages(record.pagecustom, pageCount, true, pages);
        break;
    default:
        break;
    }
}

void ParseCustomPages(const std::string& text, int pageCount, bool keepDuplicates, std::vector<int>& pages)
{
    CPageRange range;
    if (!range.Parse(text, pageCount, keepDuplicates))
        return;
    for (int i = range.GetCount(); i > 0; --i)
        pages.push_back(range.Next());
}

struct CConversionJob::FileContext {
    const ConversionOptions& record;
    std::string source;  // full path
    std::string name;    // the source's name without extension (N)
    std::string folder;  // output folder, ending in '/' (F)
    std::string ext;     // the engine's extension of the type, with its dot (E)
    bool closed = false; // the handle was closed during the run
};

CConversionJob::CConversionJob(JobDriver driver, IEngine& engine, const IClock& clock)
    : m_driver(driver), m_engine(engine), m_clock(clock), m_log(clock)
{
    // The engine may end a page that outlasts a stop request.
    m_engine.SetStopFlag(&m_bStopRequest);
}

CConversionJob::~CConversionJob() { m_engine.SetStopFlag(nullptr); }

JobResult CConversionJob::Run(const std::string& source, ConversionOptions& record)
{
    m_nLastPercent = 0;
    AddLogLine(kTagTime, FormatCurrentTime(m_clock));
    AddLogLine(kTagInput, source);

    const int handle = OpenWithPasswordRetries(m_engine, source, record.password);

    const std::string full = platform::FullPath(source);
    const platform::PathParts parts = platform::SplitPath(full);
    const std::string sourceFolder = platform::WithTrailingSlash(parts.folder);
    std::string folder;
    if (m_driver == JobDriver::Monitor) {
        folder = MonitorBaseFolder(sourceFolder);
        if (m_folders.keepsub && !TooLong(folder))
            m_pathHelper.CreateFolders(folder);
    }

    if (handle < 1) {
        if (const char* why = RendererTrouble(handle))
            AddLogLine(kTagState, std::string("The file could not be opened: ") + why);
        ReportState(JOB_FAILED);
        return {};
    }

    record.type = GetEffectiveOutputType(record.type, m_outputTypeCode.value_or(theApp.m_nOutputTypeCode));
    ApplyOptions(handle, record);

    bool setFolder = true;
    bool perPdf = false;
    if (m_driver == JobDriver::Monitor) {
        perPdf = m_folders.doto != 0;
    } else {
        setFolder = m_folders.m_nOutMode == 1 || m_folders.m_bFolderPerPdf;
        folder = m_folders.m_nOutMode == 1 ? platform::WithTrailingSlash(m_folders.m_szDestination) : sourceFolder;
        perPdf = m_folders.m_bFolderPerPdf != 0;
    }
    if (perPdf)
        folder += parts.name + "/";

    FileContext file{record, full, parts.name, folder, GetEngineExtension(TypeIndex{record.type})};
    JobResult result;
    if (TooLong(folder)) {
        AddLogLine(kTagOutput, folder);
        ReportState(JOB_PATH_TOO_LONG);
        result.end = JobResult::End::FolderTooLong;
        result.state = JOB_PATH_TOO_LONG;
    } else {
        if (perPdf)
            m_pathHelper.CreateFolders(folder);
        if (setFolder)
            m_engine.SetOption(handle, PCOPT_OUTPUT_FOLDER, folder.c_str(), 0);
        result = ConvertOpenFile(handle, file);
    }
    if (!file.closed)
        m_engine.Close(handle);
    return result;
}

std::string CConversionJob::MonitorBaseFolder(const std::string& sourceFolder) const
{
    const std::string output = platform::WithTrailingSlash(m_folders.m_szOutputFolder);
    if (!m_folders.keepsub || m_folders.m_szInputFolder.empty())
        return output;
    // Only the watched folder at the head of the source's folder is replaced;
    // a source elsewhere goes straight into the output folder.
    const std::string input = platform::WithTrailingSlash(platform::FullPath(m_folders.m_szInputFolder));
    if (sourceFolder.compare(0, input.size(), input) != 0)
        return output;
    return output + sourceFolder.substr(input.size());
}

void CConversionJob::ApplyOptions(int handle, const ConversionOptions& record)
{
    const ColorChoice color = ColorChoiceOf(record.scolor);
    if (record.sizecustom == 1) {
        m_engine.SetOption(handle, PCOPT_WIDTH, nullptr, record.width);
        m_engine.SetOption(handle, PCOPT_HEIGHT, nullptr, record.height);
    }
    if (record.rotate > 0)
        m_engine.SetOption(handle, PCOPT_ROTATION, nullptr, record.rotate);
    m_engine.SetOption(handle, PCOPT_DPI_X, nullptr, record.xdpi);
    m_engine.SetOption(handle, PCOPT_DPI_Y, nullptr, record.ydpi);
    m_engine.SetOption(handle, PCOPT_COMPRESSION, nullptr, record.compression);
    // Only ever switched on: a new session starts in colour.
    if (color.grey)
        m_engine.SetOption(handle, PCOPT_GRAYSCALE, nullptr, 1);
    m_engine.SetOption(handle, PCOPT_BIT_DEPTH, nullptr, color.depth);
    const FormatCode format = FormatCodeOf(TypeIndex{record.type});
    m_engine.SetOption(handle, PCOPT_FORMAT, nullptr, ToInt(format));
    m_engine.SetOption(handle, PCOPT_QUALITY, nullptr, format == FormatCode{PCFMT_JPG} ? record.jpg_pos : record.tif_pos);
}

JobResult CConversionJob::ConvertOpenFile(int handle, FileContext& file)
{
    SelectPages(file.record, m_engine.PageCount(handle), m_pages);
    if (m_pages.empty()) {
        ReportState(JOB_FAILED);
        JobResult result;
        result.end = JobResult::End::NoPages;
        return result;
    }
    const bool tif = FormatCodeOf(TypeIndex{file.record.type}) == FormatCode{PCFMT_TIF};
    if (tif && file.record.cmyk == 1)
        return RunPlates(handle, file);
    if (tif && file.record.multpage == 1)
        return RunMultipage(handle, file);
    if (file.record.rename == 1)
        return RunPattern(handle, file);
    return RunNumbered(handle, file);
}

JobResult CConversionJob::RunPages(const std::function<PageStep(int j)>& convertPage)
{
    JobResult result;
    result.end = JobResult::End::Converted;
    const int count = static_cast<int>(m_pages.size());
    for (int j = 1; j <= count; ++j) {
        if (StopRequested()) {
            ReportState(JOB_ABORTED);
            result.aborted = true;
            result.state = JOB_ABORTED;
            return result;
        }
        const PageStep step = convertPage(j);
        // A page that the engine ended for the stop request ends the file as
        // a stop before it would: the file is aborted, not failed.
        if (step == PageStep::Stopped) {
            ReportState(JOB_ABORTED);
            result.aborted = true;
            result.state = JOB_ABORTED;
            return result;
        }
        if (step == PageStep::TooLong) {
            ReportState(JOB_PATH_TOO_LONG);
            result.pathTooLong = true;
            result.state = JOB_PATH_TOO_LONG;
            if (m_driver == JobDriver::FileList)
                return result;
            continue;
        }
        if (step == PageStep::Failed)
            result.pageFailed = true;
        const int percent = static_cast<int>(100LL * j / count);
        // 100 also reports the file completed, which it is only when every page was written.
        if (percent < 100 || (!result.pageFailed && !result.pathTooLong))
            ReportState(percent);
    }
    if (result.pageFailed) {
        ReportState(JOB_FAILED);
        result.state = JOB_FAILED;
    } else if (!result.pathTooLong) {
        result.state = JOB_COMPLETED;
    }
    return result;
}

CConversionJob::PageStep CConversionJob::PageOutcome(int result, int page)
{
    // A cancelled call has written its page all the same.
    if (result == PC_OK || result == PCERR_CANCELLED)
        return PageStep::Written;
    char text[128];
    if (result == ENGINE_STOPPED) {
        std::snprintf(text, sizeof text, "Page %d was not finished: the run was stopped", page);
        AddLogLine(kTagState, text);
        return PageStep::Stopped;
    }
    if (const char* why = RendererTrouble(result))
        std::snprintf(text, sizeof text, "Page %d could not be converted: %s", page, why);
    else
        std::snprintf(text, sizeof text, result == PCERR_WRITE_FAILED ? "Page %d could not be written"
                                                                       : "Page %d could not be converted",
                      page);
    AddLogLine(kTagState, text);
    return PageStep::Failed;
}

JobResult CConversionJob::RunPlates(int handle, const FileContext& file)
{
    static constexpr struct {
        int red, green, blue;
        const char* suffix;
    } kPlates[] = {{0, 255, 255, "_c"}, {207, 0, 112, "_m"}, {255, 255, 0, "_y"}, {-1, -1, -1, "_k"}};

    const bool grey = ColorChoiceOf(file.record.scolor).grey;
    m_engine.SetOption(handle, PCOPT_SEPARATION_PLATE, nullptr, 1);
    m_engine.SetOption(handle, PCOPT_BIT_DEPTH, nullptr, 4);
    AddLogLine(kTagOutput, NumberedRange(file.folder, file.name, static_cast<int>(m_pages.size()), file.ext));
    return RunPages([&](int j) {
        const std::string name = Numbered(file.name, j);
        if (TooLong(EnginePath(file.folder, name + "_c", file.ext)))
            return PageStep::TooLong;
        const int page = m_pages[j - 1];
        int outcome = PC_OK;
        for (const auto& plate : kPlates) {
            const bool black = plate.red < 0;
            m_engine.SetOption(handle, PCOPT_GRAYSCALE, nullptr, black || grey ? 1 : 0);
            m_engine.SetColourShift(handle, plate.red, plate.green, plate.blue);
            const std::string plateName = name + plate.suffix;
            const int result = m_engine.ConvertPageTo(handle, page, plateName.c_str());
            if (outcome == PC_OK && result != PCERR_CANCELLED)
                outcome = result;
        }
        return PageOutcome(outcome, page);
    });
}

JobResult CConversionJob::RunMultipage(int handle, FileContext& file)
{
    m_engine.SetOption(handle, PCOPT_MULTIPAGE, nullptr, 1);
    const std::string path = file.folder + file.name + file.ext;
    AddLogLine(kTagOutput, path);
    if (TooLong(path)) {
        ReportState(JOB_PATH_TOO_LONG);
        JobResult result;
        result.end = JobResult::End::Converted;
        result.state = JOB_PATH_TOO_LONG;
        result.pathTooLong = true;
        return result;
    }
    const std::string base = EngineName(ResolveExistingFile(path, TypeIndex{file.record.type}), file.ext);
    m_engine.SetOption(handle, PCOPT_BASE_NAME, base.c_str(), 0);
    const int count = static_cast<int>(m_pages.size());
    return RunPages([&](int j) {
        const int page = m_pages[j - 1];
        const PageStep step = PageOutcome(m_engine.ConvertPage(handle, page), page);
        if (j < count || step != PageStep::Written)
            return step;
        // The file takes its name when the engine finishes it: only then is it whole.
        file.closed = true;
        return PageOutcome(m_engine.Close(handle), page);
    });
}

CConversionJob::PageStep CConversionJob::WriteNamedPage(int handle, const FileContext& file, int page,
                                                        const std::string& name)
{
    const std::string path = EnginePath(file.folder, name, file.ext);
    if (TooLong(path))
        return PageStep::TooLong;
    const std::string engineName = EngineName(ResolveExistingFile(path, TypeIndex{file.record.type}), file.ext);
    return PageOutcome(m_engine.ConvertPageTo(handle, page, engineName.c_str()), page);
}

JobResult CConversionJob::RunPattern(int handle, const FileContext& file)
{
    CNamePattern pattern([this] { return m_clock.Now(); });
    pattern.SetSource(file.source, file.record.pattern);
    const int count = static_cast<int>(m_pages.size());
    const int counter = file.record.counter;
    std::string line = file.folder + pattern.Expand(counter);
    if (count > 1)
        line += "-" + pattern.Expand(PatternCounter(counter, count - 1));
    AddLogLine(kTagOutput, line + file.ext);
    return RunPages([&](int j) {
        return WriteNamedPage(handle, file, m_pages[j - 1], pattern.Expand(PatternCounter(counter, j - 1)));
    });
}

JobResult CConversionJob::RunNumbered(int handle, const FileContext& file)
{
    AddLogLine(kTagOutput, NumberedRange(file.folder, file.name, static_cast<int>(m_pages.size()), file.ext));
    return RunPages([&](int j) { return WriteNamedPage(handle, file, m_pages[j - 1], Numbered(file.name, j)); });
}

std::string CConversionJob::ResolveExistingFile(const std::string& path, TypeIndex type)
{
    if (!m_pathHelper.FileExists(path) || m_nExistsPolicy == 1)
        return path;
    if (m_nExistsPolicy == 0 && m_asker) {
        std::string chosen;
        if (m_asker->AskSaveName(path, GetSaveFilter(type), chosen)) {
            // Only the chosen name counts: the folder stays, the extension is the engine's.
            const std::string name = platform::SplitPath(chosen).name;
            if (!name.empty())
                return platform::SplitPath(path).folder + name + GetEngineExtension(type);
        }
    }
    return MakeUniqueName(path);
}

std::string CConversionJob::MakeUniqueName(const std::string& path) const
{
    const platform::PathParts parts = platform::SplitPath(path);
    for (int i = 1;; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "(NEW%03d)", i);
        std::string candidate = parts.folder + parts.name + number + parts.extension;
        if (!m_pathHelper.FileExists(candidate) || i == INT_MAX)
            return candidate;
    }
}

void CConversionJob::ReportState(int value)
{
    if (m_driver == JobDriver::FileList)
        SetItemState(value);
    else
        LogState(value);
}

void CConversionJob::SetItemState(int value)
{
    if (value >= 0 && value != m_nLastPercent) {
        if (m_sink)
            m_sink->SetStatusText(value, std::to_string(value));
        m_nLastPercent = value;
    }
    if (const char* text = JobStateText(value)) {
        if (m_sink)
            m_sink->SetStatusText(value, text);
        AddLogLine(kTagState, text);
    }
}

void CConversionJob::LogState(int value)
{
    if (const char* text = JobStateText(value))
        AddLogLine(kTagState, text);
}
