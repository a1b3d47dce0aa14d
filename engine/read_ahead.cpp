#include "engine/read_ahead.h"

#include "engine/pdf/page_image.h"
#include "engine/pdf_document.h"

#include <malloc.h>
#include <sched.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <unistd.h>

void CPagePredictor::Asked(int page)
{
    m_step = (m_last > 0 && page != m_last) ? page - m_last : 1;
    m_last = page;
}

std::vector<int> CPagePredictor::Next(int count, int pageCount) const
{
    std::vector<int> pages;
    int64_t page = m_last;
    for (int i = 0; i < count; ++i) {
        page += m_step;
        if (page < 1 || page > pageCount)
            break;
        pages.push_back(static_cast<int>(page));
    }
    return pages;
}

namespace {

constexpr int kMaxThreads = 8;
// For benchmarks beyond the default: more is surely a typing error.
constexpr long kMaxThreadsAsked = 64;

int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

// A share of the memory the kernel could give now: what prepared pages may hold together.
int64_t PreparedBudget()
{
    return CPageImage::AvailableMemory() / 4;
}

}  // namespace

int CReadAhead::ThreadCount()
{
    if (const char* text = std::getenv("TESSALINE_THREADS"); text && *text) {
        char* end = nullptr;
        errno = 0;
        const long threads = std::strtol(text, &end, 10);
        if (!errno && *end == '\0' && threads >= 1)
            return static_cast<int>(std::min<long>(threads, kMaxThreadsAsked));
    }
    return std::clamp(UsableCores() - 1, 1, kMaxThreads);
}

int CReadAhead::DefaultWorkers() { return ThreadCount() - 1; }

CReadAhead::FileId CReadAhead::IdOf(const std::string& path)
{
    FileId id;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return id;
}

namespace {

std::optional<std::string> Copy(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

const char* Text(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

void Wipe(std::optional<std::string>& text)
{
    if (text)
        explicit_bzero(text->data(), text->size());
}

}  // namespace

CReadAhead::CReadAhead(std::string path, const char* ownerPassword, const char* userPassword,
                       int workers)
    : m_path(std::move(path)), m_ownerPassword(Copy(ownerPassword)),
      m_userPassword(Copy(userPassword)), m_workerCount(std::max(0, workers)),
      m_file(IdOf(m_path))
{
}

CReadAhead::~CReadAhead()
{
    Discard();
    Wipe(m_ownerPassword);
    Wipe(m_userPassword);
}

void CReadAhead::StartWorkers()
{
    if (!m_threads.empty() || m_workerCount == 0)
        return;
#ifdef __GLIBC__
    // Pages made on one thread are often freed on another. Left to itself the allocator carves
    // page-sized blocks out of each thread's arena, where freed ones stay scattered and a long
    // run's memory keeps climbing; one arena for all would keep it flat but makes the renderers'
    // many small allocations wait on each other (G4 on 8 threads took twice as long). Blocks of
    // this size and more are mapped apart and given back whole when freed.
    static std::once_flag largeBlocksApart;
    std::call_once(largeBlocksApart, [] { mallopt(M_MMAP_THRESHOLD, 4 << 20); });
#endif
    m_stop = false;
    for (int i = 0; i < m_workerCount; ++i) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; the caller renders what none takes
        }
    }
}

void CReadAhead::Work()
{
    // Opened on first use, on this thread: opening costs as much as a page on some files.
    std::unique_ptr<CPdfDocument> document;
    bool unusable = false;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] {
            return m_stop || std::any_of(m_jobs.begin(), m_jobs.end(),
                                         [](const auto& j) { return j->state == State::Queued; });
        });
        if (m_stop)
            return;
        std::shared_ptr<Job> job = *std::find_if(m_jobs.begin(), m_jobs.end(),
                                                 [](const auto& j) { return j->state == State::Queued; });
        job->state = State::Rendering;
        ++m_busy;
        lock.unlock();

        std::unique_ptr<CPageImage> image;
        if (!unusable && !document) {
            try {
                auto opened = std::make_unique<CPdfDocument>();
                if (IdOf(m_path) == m_file &&
                    opened->Open(m_path.c_str(), Text(m_ownerPassword), Text(m_userPassword)) == 1)
                    document = std::move(opened);
            } catch (...) {
            }
            unusable = !document;
        }
        if (document && !job->abort.load()) {
            try {
                const RenderRequest& r = job->request;
                document->SetRenderOption(CPdfDocument::kRenderZoom, r.zoom, 0);
                document->SetRenderOption(CPdfDocument::kRenderDpi, r.dpiX, r.dpiY);
                document->SetRenderOption(CPdfDocument::kRenderText, r.drawText, 0);
                document->SetGreyPage(r.grey);
                if (document->RenderPage(r.page, &job->abort))
                    image = document->TakePageImage();
            } catch (...) {
                image.reset();
            }
        }

        std::unique_ptr<COutputFile> written;
        if (image && job->file && !job->abort.load())
            written = WritePage(*job->file, image);

        if (job->abort.load()) {
            // Thrown away while it was made: nothing of it is left in the folder.
            image.reset();
            written.reset();
        }
        lock.lock();
        if (!job->abort.load()) {
            job->image = std::move(image);
            job->written = std::move(written);
            if (!job->image)
                job->bytes = 0;  // a file, or nothing: no memory held
        } else if (image || written) {
            lock.unlock();
            image.reset();
            written.reset();
            lock.lock();
        }
        // Done only once a page thrown away is freed: Clear counts on its memory.
        job->state = State::Done;
        --m_busy;
        m_done.notify_all();
    }
}

std::unique_ptr<COutputFile> CReadAhead::WritePage(const PageFile& file, std::unique_ptr<CPageImage>& image)
{
    if (image->Size() <= 0)
        return nullptr;  // the caller's answer for an empty page does not come from a writer
    auto output = std::make_unique<COutputFile>();
    // A file with a name would be left behind by a process killed before the page is asked.
    if (!output->Create(file.path) || !output->Nameless())
        return nullptr;
    bool ok = false;
    try {
        CImageWriter writer;
        writer.SetUp(file.options, *image, [&image] { image.reset(); });
        ok = writer.WriteInto(*output);
    } catch (...) {
        ok = false;
    }
    image.reset();
    return ok ? std::move(output) : nullptr;
}

CReadAhead::Taken CReadAhead::Take(const RenderRequest& request, const std::optional<PageFile>& file,
                                   const std::atomic<bool>* abort)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto found = std::find_if(m_jobs.begin(), m_jobs.end(),
                              [&](const auto& j) { return j->request == request; });
    if (found == m_jobs.end())
        return {};
    std::shared_ptr<Job> job = *found;
    m_jobs.erase(found);
    if (job->state == State::Queued)
        return {};  // not started: the caller is as quick
    if (job->file && job->file != file) {
        // Written, or to be written, for another file: of no use, and not waited for.
        job->abort.store(true);
        return {};
    }
    // A stop passes to the worker, which then ends the page early and throws it away.
    while (!m_done.wait_for(lock, std::chrono::milliseconds(20), [&] { return job->state == State::Done; })) {
        if (abort && abort->load())
            job->abort.store(true);
    }
    if (abort && abort->load())
        job->abort.store(true);
    if (job->abort.load())
        return {};
    Taken taken;
    taken.image = std::move(job->image);
    taken.file = std::move(job->written);
    if (taken.image || taken.file)
        ++m_taken;
    if (taken.file)
        ++m_written;
    return taken;
}

int64_t CReadAhead::PreparedBytesLocked() const
{
    int64_t total = 0;
    for (const auto& j : m_jobs)
        total += j->bytes;
    return total;
}

void CReadAhead::DropLocked(JobList::iterator job, std::vector<std::unique_ptr<CPageImage>>& freed)
{
    (*job)->abort.store(true);
    if ((*job)->image)
        freed.push_back(std::move((*job)->image));
    (*job)->written.reset();  // a file without a name: closing it is all
    m_jobs.erase(job);
}

void CReadAhead::Prepare(const std::vector<Ahead>& pages)
{
    if (m_workerCount == 0)
        return;
    std::vector<std::unique_ptr<CPageImage>> freed;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto j = m_jobs.begin(); j != m_jobs.end();) {
            const auto next = std::next(j);
            const bool wanted = std::any_of(pages.begin(), pages.end(), [&](const Ahead& a) {
                return a.request == (*j)->request && a.file == (*j)->file;
            });
            if (!wanted)
                DropLocked(j, freed);
            j = next;
        }
        int64_t budget = -1;
        int64_t held = PreparedBytesLocked();
        bool queued = false;
        for (const Ahead& a : pages) {
            // Pages written ahead hold no memory once written: twice as many keep the workers
            // busy while the caller waits on a slow page.
            if (static_cast<int>(m_jobs.size()) >= (a.file ? 2 : 1) * m_workerCount)
                break;
            if (std::any_of(m_jobs.begin(), m_jobs.end(),
                            [&](const auto& j) { return j->request == a.request; }))
                continue;
            if (a.bytes <= 0 || a.bytes > kLargestPreparedBytes)
                continue;
            // A page being written is held twice at most: the writer's picture takes the rows
            // over, and its reduced copy or its encoder's coefficients come beside them. Written,
            // it holds nothing.
            const int64_t cost = a.file ? 2 * a.bytes : a.bytes;
            if (budget < 0)
                budget = PreparedBudget();
            if (held + cost > budget)
                break;
            auto job = std::make_shared<Job>();
            job->request = a.request;
            job->file = a.file;
            job->bytes = cost;
            m_jobs.push_back(std::move(job));
            held += cost;
            queued = true;
        }
        if (queued) {
            StartWorkers();
            m_wake.notify_all();
        }
    }
}

void CReadAhead::Clear()
{
    std::vector<std::unique_ptr<CPageImage>> freed;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_jobs.empty())
        DropLocked(m_jobs.begin(), freed);
    m_done.wait(lock, [this] { return m_busy == 0; });
    lock.unlock();
    freed.clear();
}

void CReadAhead::Discard()
{
    std::vector<std::unique_ptr<CPageImage>> freed;
    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_jobs.empty())
            DropLocked(m_jobs.begin(), freed);
        m_stop = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& t : threads)
        t.join();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
}
