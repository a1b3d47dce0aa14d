/*
 * Carries out engine calls in a child process and turns its hangs and crashes into result codes.
 * Open maps a local handle to the helper's own handle and generation; later calls look that up,
 * build a message and go through Call, which starts a helper if none runs, sends the request and
 * polls for the answer. When the helper fails, Lose kills it and marks its sessions, and the next
 * request starts a new one. One request is under way at a time and the members have no lock.
 */
#include "app/core/supervised_engine.h"

#include "app/core/engine_protocol.h"
#include "engine/pdfconv.h"
#include "platform/core/paths.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using engineproto::Message;
using engineproto::Op;

namespace {

using Clock = std::chrono::steady_clock;

// The descriptor on which the helper finds its socket.
constexpr int kHelperSocket = 3;
// The longest single wait in Call, and so about how late a stop request or an expired limit is
// noticed.
constexpr int kPollSliceMs = 50;

// Measured on the steady clock, so setting the system time neither shortens nor stretches a limit.
int Elapsed(Clock::time_point since)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace

CSupervisedEngine::Limits CSupervisedEngine::DefaultLimits()
{
    Limits limits;
    if (const char* text = std::getenv("TESSALINE_ENGINE_TIMEOUT_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        // Only a whole positive number counts. With limits of 300000 and 60000, "90000" gives
        // 90000 and 60000, "500" gives 500 for both, and "5s" or "-1" changes nothing.
        if (end != text && *end == '\0' && ms > 0) {
            if (ms < limits.pageMs)
                limits.pageMs = static_cast<int>(ms);
            if (ms < limits.openMs)
                limits.openMs = static_cast<int>(ms);
        }
    }
    // A build with a page limit under a minute would otherwise let an open outlast a page.
    if (limits.openMs > limits.pageMs)
        limits.openMs = limits.pageMs;
    return limits;
}

std::string CSupervisedEngine::DefaultHelperPath() { return platform::ProgramFolder() + "tessaline-engine"; }

CSupervisedEngine::CSupervisedEngine(std::string helperPath, Limits limits)
    : m_helperPath(std::move(helperPath)), m_limits(limits)
{
}

CSupervisedEngine::~CSupervisedEngine() { EndHelper(false); }

// Spawns the helper with one end of a socket pair as its descriptor 3. A recorded helper counts as
// running even if it has died since; Call finds that out. The members are set only after a
// successful spawn, so a failure leaves the object without a helper.
bool CSupervisedEngine::StartHelper()
{
    if (m_pid > 0)
        return true;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    // Kept clear of the descriptor the child receives it on, so that the
    // dup2 really clears close-on-exec.
    const int childEnd = fcntl(pair[1], F_DUPFD_CLOEXEC, kHelperSocket + 1);
    ::close(pair[1]);
    if (childEnd < 0) {
        ::close(pair[0]);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, childEnd, kHelperSocket);
    // File actions run in the order they were added: the socket is copied to 3 before everything
    // from 4 up is closed, which keeps the application's other descriptors out of the helper.
    posix_spawn_file_actions_addclosefrom_np(&actions, kHelperSocket + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked from the start, a stop signal that arrives before the helper is ready stays pending
    // instead of taking its default action.
    sigset_t stopOnly, all;
    sigemptyset(&stopOnly);
    sigaddset(&stopOnly, engineproto::kStopSignal);
    sigfillset(&all);
    // The helper unblocks the stop signal once it handles it.
    posix_spawnattr_setsigmask(&attributes, &stopOnly);
    // Ignored signals stay ignored across an exec, so they are reset to their defaults.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // A temporary folder of the helper's own: what a killed helper or the
    // conversion library under it leaves there goes when the helper is reaped.
    std::string pattern = platform::TempFolder() + "tessaline-engine-XXXXXX";
    const bool ownFolder = ::mkdtemp(pattern.data()) != nullptr;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        // An inherited TMPDIR is dropped so that the one added below is the only one. Without an
        // own folder the environment passes through unchanged.
        if (!ownFolder || std::string_view(*entry).substr(0, 7) != "TMPDIR=")
            environment.emplace_back(*entry);
    }
    if (ownFolder)
        environment.push_back("TMPDIR=" + pattern);
    // Filled only once environment is complete: the pointers lead into its strings, and a growing
    // vector would move them.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    char serve[] = "--serve";
    char* argv[] = {m_helperPath.data(), serve, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, m_helperPath.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(childEnd);
    // posix_spawn returns the error number itself, so anything but 0 is a failure.
    if (spawned != 0) {
        ::close(pair[0]);
        if (ownFolder)
            ::rmdir(pattern.c_str());
        return false;
    }
    m_pid = pid;
    m_tempFolder = ownFolder ? pattern : std::string();
    m_fd = pair[0];
    m_requests = 0;
    return true;
}

// Closes the socket, which asks the helper to finish, and reaps the process. The gentle way waits
// up to stopGraceMs and then falls through to SIGKILL. Handles are not touched; marking them is up
// to Lose.
void CSupervisedEngine::EndHelper(bool kill)
{
    if (m_pid <= 0)
        return;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!kill) {
        // A helper that has its socket closed finishes its files and ends.
        const Clock::time_point start = Clock::now();
        while (Elapsed(start) < m_limits.stopGraceMs) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = 0;
                RemoveTempFolder();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ::kill(m_pid, SIGKILL);
    // Reaped before m_pid is cleared, so no zombie is left and the temporary folder goes only
    // after its user has ended.
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
    RemoveTempFolder();
}

void CSupervisedEngine::RemoveTempFolder()
{
    if (m_tempFolder.empty())
        return;
    // The error code selects the overload that reports instead of throwing, as this also runs from
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_tempFolder, ignored);
    m_tempFolder.clear();
}

// Kills the helper and makes code the answer for its open sessions. They stay in the map until
// Close, so later calls on them repeat the reason instead of reporting a bad handle. Returns code
// so that Call can pass it on directly.
int CSupervisedEngine::Lose(int code)
{
    EndHelper(true);
    for (auto& [local, remote] : m_handles) {
        if (remote.generation == m_generation && !remote.lost)
            remote.lost = code;
    }
    // Sessions of the next helper get a new number and are not confused with those just lost.
    ++m_generation;
    return code;
}

int CSupervisedEngine::Call(const Message& request, int limitMs)
{
    if (!StartHelper())
        return ENGINE_UNAVAILABLE;
    // Counted before sending, so the first request is 1 and a stop signal that arrives late still
    // names the request it was meant for.
    ++m_requests;
    if (!engineproto::SendAll(m_fd, request.Bytes().data(), request.Bytes().size()))
        return Lose(ENGINE_RENDERER_CRASHED);

    const Clock::time_point start = Clock::now();
    Clock::time_point stopSeen{};
    bool stopping = false;
    for (;;) {
        // Signalled once per call. A flag already set on entry does not hold the request back; the
        // stop follows right after it.
        if (m_stop && m_stop->load() && !stopping) {
            stopping = true;
            stopSeen = Clock::now();
            // A helper that abandons its page answers within the grace and
            // keeps its sessions, so a multi-page file keeps its pages.
            sigval value{};
            value.sival_int = static_cast<int>(m_requests);
            sigqueue(m_pid, engineproto::kStopSignal, value);
        }
        // Tested before the time limit, so a call that has passed both reports a stop and not a
        // hang.
        if (stopping && Elapsed(stopSeen) >= m_limits.stopGraceMs)
            return Lose(ENGINE_STOPPED);
        if (Elapsed(start) >= limitMs)
            return Lose(ENGINE_RENDERER_HUNG);

        pollfd p{m_fd, POLLIN, 0};
        const int ready = poll(&p, 1, kPollSliceMs);
        if (ready < 0 && errno != EINTR)
            return Lose(ENGINE_RENDERER_CRASHED);
        // 0 means the slice passed without data, below 0 an interrupted poll; both go back to
        // check the stop flag and the limits.
        if (ready <= 0)
            continue;
        int32_t result = 0;
        // MSG_WAITALL gathers the whole four-byte result even if it arrives in pieces; a shorter
        // count means the stream ended or failed.
        const ssize_t n = recv(m_fd, &result, sizeof result, MSG_WAITALL);
        if (n == static_cast<ssize_t>(sizeof result))
            return result;
        if (n < 0 && errno == EINTR)
            continue;
        // The socket ended: the helper died (a signal, an abort, an exit).
        return Lose(ENGINE_RENDERER_CRASHED);
    }
}

// build runs only for a known, live session and receives the helper's handle, never the local one.
int CSupervisedEngine::SessionCall(int handle, int limitMs, const std::function<Message(int remote)>& build)
{
    const auto found = m_handles.find(handle);
    if (found == m_handles.end())
        return PCERR_BAD_HANDLE;
    if (found->second.lost)
        return found->second.lost;
    return Call(build(found->second.handle), limitMs);
}

int CSupervisedEngine::Open(const char* path, const char* ownerPassword, const char* userPassword)
{
    Message request(Op::Open);
    request.Text(path).Text(ownerPassword).Text(userPassword);
    const int result = Call(request, m_limits.openMs);
    if (result < 1)
        return result;
    // Skips numbers still in the map and those below 1, which callers would read as errors. Local
    // numbers are needed because a new helper may reuse old ones: if local 1 is lost and the next
    // helper also answers 1, the caller gets 2.
    while (m_handles.count(m_nextHandle) || m_nextHandle < 1)
        m_nextHandle = m_nextHandle < 1 ? 1 : m_nextHandle + 1;
    const int local = m_nextHandle++;
    m_handles[local] = Remote{m_generation, result, 0};
    return local;
}

int CSupervisedEngine::SetOption(int handle, int option, const char* text, intptr_t value)
{
    // A callback means nothing in another process.
    if (option == PCOPT_CANCEL_NOTIFY || option == PCOPT_CANCEL_QUERY)
        return PCERR_BAD_OPTION;
    return SessionCall(handle, m_limits.openMs, [&](int remote) {
        Message request(Op::SetOption);
        request.Int(remote).Int(option).Text(text).Long(value);
        return request;
    });
}

int CSupervisedEngine::SetColourShift(int handle, int red, int green, int blue)
{
    return SessionCall(handle, m_limits.openMs, [&](int remote) {
        Message request(Op::SetColourShift);
        request.Int(remote).Int(red).Int(green).Int(blue);
        return request;
    });
}

int CSupervisedEngine::PageCount(int handle)
{
    return SessionCall(handle, m_limits.openMs, [&](int remote) {
        Message request(Op::PageCount);
        request.Int(remote);
        return request;
    });
}

int CSupervisedEngine::ConvertPage(int handle, int page)
{
    return SessionCall(handle, m_limits.pageMs, [&](int remote) {
        Message request(Op::ConvertPage);
        request.Int(remote).Int(page);
        return request;
    });
}

int CSupervisedEngine::ConvertPageTo(int handle, int page, const char* name)
{
    return SessionCall(handle, m_limits.pageMs, [&](int remote) {
        Message request(Op::ConvertPageTo);
        request.Int(remote).Int(page).Text(name);
        return request;
    });
}

int CSupervisedEngine::Close(int handle)
{
    const auto found = m_handles.find(handle);
    if (found == m_handles.end())
        return PCERR_BAD_HANDLE;
    const Remote remote = found->second;
    // Erased before the call, so the handle is gone whatever the helper answers. For a lost
    // session nothing remains to be closed, hence PC_OK.
    m_handles.erase(found);
    if (remote.lost)
        return PC_OK;
    // Closing finishes a multi-page file: as long as a page may take.
    Message request(Op::Close);
    request.Int(remote.handle);
    return Call(request, m_limits.pageMs);
}
