// Shared pieces of the conversion-job tests: a recording fake engine, a
// fixed clock, a recording status sink and scratch folders.
#pragma once

#include "tests/app/utc_time.h"
#include "app/core/conversion_job.h"
#include "engine/pdfconv.h"
#include "tests/platform/scratch_home.h"
#include "tests/support/run_program.h"
#include "tests/support/file_text.h"

#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace jobtest {

using apptest::Utc;

// Local time is UTC in every job test, so the clock's texts are known.
inline const bool kUtc = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();

struct FixedClock : IClock {
    std::time_t now = Utc(2024, 3, 5, 9, 7, 2);
    std::time_t Now() const override { return now; }
};

// Records every call as a short text: "Open owner user", "Option 5 6",
// "Option 1 /out/", "Shift 0 255 255", "PageTo 2 doc0001", "Page 2", "Close".
struct FakeEngine : IEngine {
    int pageCount = 6;
    std::vector<int> openResults{7};  // successive results; the last one repeats
    std::map<int, int> pageResults;   // page -> result of its page calls, PC_OK otherwise
    std::function<void(int page)> onPage;
    int closeResult = PC_OK;
    std::vector<std::string> calls;
    size_t opens = 0;

    static std::string Text(const char* text) { return text ? text : "null"; }

    int Open(const char* path, const char* owner, const char* user) override
    {
        (void)path;
        calls.push_back("Open " + Text(owner) + " " + Text(user));
        const int result = openResults[std::min(opens, openResults.size() - 1)];
        ++opens;
        return result;
    }
    int SetOption(int, int option, const char* text, intptr_t value) override
    {
        calls.push_back("Option " + std::to_string(option) + " " + (text ? std::string(text) : std::to_string(value)));
        return PC_OK;
    }
    int SetColourShift(int, int red, int green, int blue) override
    {
        calls.push_back("Shift " + std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue));
        return PC_OK;
    }
    int PageCount(int) override { return pageCount; }
    int Page(int page)
    {
        if (onPage)
            onPage(page);
        const auto found = pageResults.find(page);
        return found == pageResults.end() ? PC_OK : found->second;
    }
    int ConvertPage(int, int page) override
    {
        calls.push_back("Page " + std::to_string(page));
        return Page(page);
    }
    int ConvertPageTo(int, int page, const char* name) override
    {
        calls.push_back("PageTo " + std::to_string(page) + " " + Text(name));
        return Page(page);
    }
    int Close(int) override
    {
        calls.push_back("Close");
        return closeResult;
    }

    // The calls that start with prefix, in order.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        }
        return found;
    }
};

// Hands every call on to an engine the test keeps, for runs that own the engine they are given.
struct ForwardingEngine : IEngine {
    IEngine& e;
    explicit ForwardingEngine(IEngine& engine) : e(engine) {}
    int Open(const char* p, const char* o, const char* u) override { return e.Open(p, o, u); }
    int SetOption(int h, int o, const char* t, intptr_t v) override { return e.SetOption(h, o, t, v); }
    int SetColourShift(int h, int r, int g, int b) override { return e.SetColourShift(h, r, g, b); }
    int PageCount(int h) override { return e.PageCount(h); }
    int ConvertPage(int h, int p) override { return e.ConvertPage(h, p); }
    int ConvertPageTo(int h, int p, const char* n) override { return e.ConvertPageTo(h, p, n); }
    int Close(int h) override { return e.Close(h); }
};

struct RecordingSink : IJobStateSink {
    std::vector<std::string> texts;
    void SetStatusText(int, const std::string& text) override { texts.push_back(text); }
};

struct ScriptedAsker : ISaveNameAsker {
    bool answer = true;
    std::string chosen;
    std::vector<std::string> asked;  // "path | filter"
    bool AskSaveName(const std::string& path, const std::string& filter, std::string& chosenPath) override
    {
        asked.push_back(path + " | " + filter);
        if (answer)
            chosenPath = chosen;
        return answer;
    }
};

// A fresh empty folder below the test program's scratch root, ending in '/'.
inline std::string NewFolder(const std::string& name)
{
    static int serial = 0;
    std::string folder = scratch::Root() + "/" + name + "-" + std::to_string(++serial) + "/";
    mkdir(folder.c_str(), 0700);
    return folder;
}

inline void WriteFile(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path, std::ios::binary) << text;
}

using testsupport::ReadFileText;
inline std::string ReadFile(const std::string& path) { return ReadFileText(path); }

inline bool IsFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

inline bool IsDir(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The lines of a log text.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of a log text with the given tag, without the tag.
inline std::vector<std::string> Tagged(const std::string& text, const std::string& tag)
{
    std::vector<std::string> found;
    for (const std::string& line : Lines(text)) {
        if (line.compare(0, tag.size() + 2, tag + ": ") == 0)
            found.push_back(line.substr(tag.size() + 2));
    }
    return found;
}

// Number of pages (directories) tiffinfo reads in a TIFF file; -1 when
// tiffinfo cannot read it or is missing.
inline int TiffPages(const std::string& path)
{
    const testsupport::ProgramResult r = testsupport::RunProgram({"tiffinfo", path});
    if (r.status != 0)
        return -1;
    int pages = 0;
    for (size_t at = r.out.find("TIFF Directory at offset"); at != std::string::npos;
         at = r.out.find("TIFF Directory at offset", at + 1))
        ++pages;
    return pages;
}

// The options of a default TIFF job, as LoadConversionDefaults gives them.
inline ConversionOptions TiffRecord()
{
    ConversionOptions record;
    record.pattern = "$F####";
    record.sizetype = "A4";
    record.scolor = "High Color (24bits)";
    record.width = 594;
    record.height = 842;
    record.xdpi = 120;
    record.ydpi = 120;
    record.type = kTypeIndexTif;
    record.jpg_pos = 75;
    record.compression = 2;
    record.tif_pos = 75;
    return record;
}

}  // namespace jobtest
