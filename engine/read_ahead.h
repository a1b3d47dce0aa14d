// Read-ahead of a conversion session: while the calling thread writes one page, worker threads,
// each with a document of its own on the same file, render the pages the session will most
// likely ask for next, and where the session writes one file per page also write them, into
// files without a name. A page call takes its page (or its file, which it then names) over when
// everything the result depends on matches; all else is thrown away, so results never depend on
// it. Whole pages only: pixels stay exactly those of a render on the calling thread.
#pragma once

#include "engine/image_writer.h"
#include "engine/writer_output.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CPageImage;

// Everything a rendered page depends on besides the file.
struct RenderRequest {
    int page = 0;
    int zoom = 100;
    int dpiX = 72;
    int dpiY = 72;
    int drawText = 1;
    bool grey = false;  // a grey page image, for a writer whose first step is grey
    bool operator==(const RenderRequest&) const = default;
};

// Everything the file of a rendered page depends on: where it goes and the writer's options.
struct PageFile {
    std::string path;
    PageWriteOptions options;
    bool operator==(const PageFile&) const = default;
};

// The pages a caller will most likely ask next: on from the last page by the step between the
// last two calls (forward by one at first or when a page is asked twice).
class CPagePredictor {
public:
    void Asked(int page);
    // Up to count pages in 1..pageCount, most likely first.
    std::vector<int> Next(int count, int pageCount) const;

private:
    int m_last = 0;
    int m_step = 1;
};

class CReadAhead {
public:
    // Threads that render, the calling one included; 1 turns read-ahead off. TESSALINE_THREADS
    // sets it; by default one per core the process may use but one, at most 8.
    static int ThreadCount();
    // Worker threads for read-ahead: ThreadCount() less the calling thread.
    static int DefaultWorkers();
    // Pages larger than this (bytes of rendering: rows and alpha plane) are only rendered when
    // asked, so that a large page never exists twice.
    static constexpr int64_t kLargestPreparedBytes = int64_t(160) << 20;

    // The file must be the one the caller's document has open (checked again before each worker
    // opens it); the passwords are those it was opened with.
    // Either password may be null.
    CReadAhead(std::string path, const char* ownerPassword, const char* userPassword, int workers);
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    int Workers() const { return m_workerCount; }

    struct Taken {
        std::unique_ptr<CPageImage> image;
        std::unique_ptr<COutputFile> file;  // written, not committed
    };
    // What a worker prepared for request, waiting for one under way: the file written for
    // exactly file, or else the page image; nothing when the page was not asked ahead, could not
    // be rendered or written ahead, or was written for another file: the caller does it itself.
    // While abort is set a render under way is ended and nothing is returned.
    Taken Take(const RenderRequest& request, const std::optional<PageFile>& file = std::nullopt,
               const std::atomic<bool>* abort = nullptr);

    struct Ahead {
        RenderRequest request;
        int64_t bytes = 0;  // rendering cost: rows and alpha plane
        std::optional<PageFile> file = std::nullopt;  // also written, into this file; none: rendered only
    };
    // Asks for these pages, most likely first, within the memory budget: as many as there are
    // workers, twice as many where they are written; pages prepared or under way that are not
    // among them are thrown away.
    void Prepare(const std::vector<Ahead>& pages);
    // Throws every prepared page away and waits until renders under way have stopped and freed
    // their memory; the workers stay for the next Prepare.
    void Clear();
    // Throws every prepared page away, stops renders under way and joins the workers; the next
    // Prepare starts them again.
    void Discard();

    // Pages taken over from a worker since construction, and those of them taken as files.
    int TakenCount() const { return m_taken; }
    int WrittenCount() const { return m_written; }

private:
    enum class State { Queued, Rendering, Done };
    struct Job {
        RenderRequest request;
        std::optional<PageFile> file;
        int64_t bytes = 0;  // what the job counts against the budget
        State state = State::Queued;
        std::atomic<bool> abort{false};
        std::unique_ptr<CPageImage> image;
        std::unique_ptr<COutputFile> written;
    };
    using JobList = std::list<std::shared_ptr<Job>>;

    void StartWorkers();
    void Work();
    // Writes image into a file without a name for file. Null when not written; the page is then
    // gone too, unless no such file could be made (or the page is empty) and it was left alone.
    static std::unique_ptr<COutputFile> WritePage(const PageFile& file, std::unique_ptr<CPageImage>& image);
    // Under m_mutex: removes a job; one under way is told to stop and leaves when done.
    void DropLocked(JobList::iterator job, std::vector<std::unique_ptr<CPageImage>>& freed);
    int64_t PreparedBytesLocked() const;

    const std::string m_path;
    std::optional<std::string> m_ownerPassword;
    std::optional<std::string> m_userPassword;
    const int m_workerCount;
    // The file as the caller's document found it: workers open only that file.
    struct FileId {
        uint64_t device = 0, inode = 0;
        int64_t size = -1, modified = 0;
        bool operator==(const FileId&) const = default;
    };
    static FileId IdOf(const std::string& path);
    const FileId m_file;

    std::mutex m_mutex;
    std::condition_variable m_wake;  // workers: a job is queued, or stop
    std::condition_variable m_done;  // caller: a job finished
    JobList m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
    int m_busy = 0;  // jobs being rendered, those thrown away included
    int m_taken = 0;
    int m_written = 0;
};
