// The application's engine: the flat functions run in a helper process
// (tessaline-engine) that this object starts, talks to over a socket and
// replaces when it hangs or dies. A page that hangs the renderer then costs
// that page's time limit; a crash costs that file. Used by one thread at a
// time, like the flat functions.
#pragma once

#include "app/core/job_engine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>

namespace engineproto {
class Message;
}

// Time limit of one page, in seconds.
#ifndef TESSALINE_PAGE_TIMEOUT
#define TESSALINE_PAGE_TIMEOUT 300
#endif

class CSupervisedEngine final : public IEngine {
public:
    struct Limits {
        int pageMs = TESSALINE_PAGE_TIMEOUT * 1000;  // a page conversion, a close
        int openMs = 60 * 1000;                      // an open and every other call
        int stopGraceMs = 1000;                      // a call's time left after a stop request
    };
    // The build's limits; TESSALINE_ENGINE_TIMEOUT_MS in the environment may
    // shorten both (for tests), never lengthen them.
    static Limits DefaultLimits();
    // tessaline-engine in the program's folder.
    static std::string DefaultHelperPath();

    explicit CSupervisedEngine(std::string helperPath = DefaultHelperPath(), Limits limits = DefaultLimits());
    ~CSupervisedEngine() override;
    CSupervisedEngine(const CSupervisedEngine&) = delete;
    CSupervisedEngine& operator=(const CSupervisedEngine&) = delete;

    void SetStopFlag(const std::atomic<bool>* flag) override { m_stop = flag; }
    int Open(const char* path, const char* ownerPassword, const char* userPassword) override;
    int SetOption(int handle, int option, const char* text, intptr_t value) override;
    int SetColourShift(int handle, int red, int green, int blue) override;
    int PageCount(int handle) override;
    int ConvertPage(int handle, int page) override;
    int ConvertPageTo(int handle, int page, const char* name) override;
    int Close(int handle) override;

    // The running helper's process id, or 0 when none runs.
    pid_t HelperPid() const { return m_pid; }
    // The running helper's temporary folder (its TMPDIR), removed with
    // everything in it once the helper has ended; empty when none runs.
    const std::string& HelperTempFolder() const { return m_tempFolder; }

private:
    // A handle of this object: the helper generation that owns the session
    // and the helper's own handle; lost is the result of every later call
    // once that helper is gone.
    struct Remote {
        unsigned generation = 0;
        int handle = 0;
        int lost = 0;
    };

    bool StartHelper();
    // Ends the helper: gently (closing its socket) or with SIGKILL.
    void EndHelper(bool kill);
    void RemoveTempFolder();
    // Sends request and waits up to limitMs for its result; a stop request
    // is passed on to the helper, and a helper that does not answer in time,
    // dies or outlasts the stop by the grace is killed and its sessions are
    // lost.
    int Call(const engineproto::Message& request, int limitMs);
    int Lose(int code);
    // The request that build makes for the helper's handle, on the session
    // of handle; a closed or lost handle answers without a call.
    int SessionCall(int handle, int limitMs, const std::function<engineproto::Message(int remote)>& build);

    std::string m_helperPath;
    Limits m_limits;
    const std::atomic<bool>* m_stop = nullptr;
    pid_t m_pid = 0;
    int m_fd = -1;
    std::string m_tempFolder;
    // Requests sent to the running helper: the number a stop request names.
    uint32_t m_requests = 0;
    unsigned m_generation = 1;
    int m_nextHandle = 1;
    std::map<int, Remote> m_handles;
};
