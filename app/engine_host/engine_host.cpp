#include "app/engine_host/engine_host.h"

#include "app/core/engine_protocol.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace enginehost {

namespace {

using engineproto::Op;
using engineproto::Reader;

const char* TextOrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// One request's answer, or nothing when the request is malformed.
std::optional<int32_t> Answer(Op op, Reader& in, IEngine& engine)
{
    switch (op) {
    case Op::Open: {
        const auto path = in.Text();
        const auto owner = in.Text();
        const auto user = in.Text();
        if (!path || !owner || !user)
            return std::nullopt;
        return engine.Open(TextOrNull(*path), TextOrNull(*owner), TextOrNull(*user));
    }
    case Op::SetOption: {
        const auto handle = in.Int();
        const auto option = in.Int();
        const auto text = in.Text();
        const auto value = in.Long();
        if (!handle || !option || !text || !value)
            return std::nullopt;
        return engine.SetOption(*handle, *option, TextOrNull(*text), static_cast<intptr_t>(*value));
    }
    case Op::SetColourShift: {
        const auto handle = in.Int();
        const auto red = in.Int();
        const auto green = in.Int();
        const auto blue = in.Int();
        if (!handle || !red || !green || !blue)
            return std::nullopt;
        return engine.SetColourShift(*handle, *red, *green, *blue);
    }
    case Op::PageCount:
    case Op::Close: {
        const auto handle = in.Int();
        if (!handle)
            return std::nullopt;
        return op == Op::PageCount ? engine.PageCount(*handle) : engine.Close(*handle);
    }
    case Op::ConvertPage: {
        const auto handle = in.Int();
        const auto page = in.Int();
        if (!handle || !page)
            return std::nullopt;
        return engine.ConvertPage(*handle, *page);
    }
    case Op::ConvertPageTo: {
        const auto handle = in.Int();
        const auto page = in.Int();
        const auto name = in.Text();
        if (!handle || !page || !name)
            return std::nullopt;
        return engine.ConvertPageTo(*handle, *page, TextOrNull(*name));
    }
    }
    return std::nullopt;
}

// Half of physical memory: room for the largest page the renderer accepts,
// and some left for the desktop.
rlim_t AddressSpaceLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    constexpr rlim_t kFloor = rlim_t{1} << 30;
    if (pages <= 0 || pageSize <= 0)
        return RLIM_INFINITY;
    const rlim_t half = static_cast<rlim_t>(pages) * static_cast<rlim_t>(pageSize) / 2;
    return half < kFloor ? kFloor : half;
}

// A stop request names the request it is meant for, so that one arriving
// late never ends a later page.
std::atomic<uint32_t> g_answering{0};
std::atomic<uint32_t> g_stopAsked{0};
std::atomic<bool> g_stop{false};
static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void OnStopRequest(int, siginfo_t* info, void*)
{
    if (info->si_code != SI_QUEUE || info->si_pid != getppid())
        return;
    const auto request = static_cast<uint32_t>(info->si_value.sival_int);
    g_stopAsked.store(request);
    if (g_answering.load() == request)
        g_stop.store(true);
}

// Answers start with the stop clear unless one already came for this request;
// the order of the stores leaves no moment at which a stop could be lost.
void BeginRequest(uint32_t request)
{
    g_stop.store(false);
    g_answering.store(request);
    if (g_stopAsked.load() == request)
        g_stop.store(true);
}

}  // namespace

int Serve(int fd, IEngine& engine)
{
    struct sigaction action {};
    action.sa_sigaction = OnStopRequest;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(engineproto::kStopSignal, &action, nullptr);
    // The parent starts the helper with the signal blocked, so that one sent
    // before this point waits for the handler.
    sigset_t stopSignal;
    sigemptyset(&stopSignal);
    sigaddset(&stopSignal, engineproto::kStopSignal);
    pthread_sigmask(SIG_UNBLOCK, &stopSignal, nullptr);
    engine.SetStopFlag(&g_stop);

    Reader in(fd);
    for (uint32_t request = 1;; ++request) {
        const std::optional<Op> op = in.Operation();
        if (!op)
            return 0;
        BeginRequest(request);
        const std::optional<int32_t> result = Answer(*op, in, engine);
        if (!result || !engineproto::SendAll(fd, &*result, sizeof *result))
            return 1;
    }
}

bool PrepareHelperProcess()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        return false;
    // The sanitizers reserve far more address space than they use.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const rlim_t limit = AddressSpaceLimit();
    if (limit != RLIM_INFINITY) {
        rlimit current{};
        if (getrlimit(RLIMIT_AS, &current) == 0 && (current.rlim_max == RLIM_INFINITY || limit < current.rlim_max)) {
            current.rlim_cur = limit;
            setrlimit(RLIMIT_AS, &current);
        }
    }
#endif
    return true;
}

}  // namespace enginehost
