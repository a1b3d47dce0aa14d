// The engine as the conversion job sees it: the flat functions behind an
// interface, so that the job can be run against a fake in tests.
#pragma once

#include <atomic>
#include <cstdint>

// Results of an engine whose renderer runs apart from the application: the
// renderer stopped answering or died during the call (the handle is then
// lost and every later call on it gives the same result), a stop request
// ended a call that did not finish, or no renderer could be started.
enum {
    ENGINE_RENDERER_HUNG = -20,
    ENGINE_RENDERER_CRASHED = -21,
    ENGINE_STOPPED = -22,
    ENGINE_UNAVAILABLE = -23,
};

class IEngine {
public:
    virtual ~IEngine() = default;
    // A flag that another thread sets to ask for a stop; an engine that can
    // end a call early watches it. Null: no flag.
    virtual void SetStopFlag(const std::atomic<bool>* flag) { (void)flag; }
    virtual int Open(const char* path, const char* ownerPassword, const char* userPassword) = 0;
    virtual int SetOption(int handle, int option, const char* text, intptr_t value) = 0;
    virtual int SetColourShift(int handle, int red, int green, int blue) = 0;
    virtual int PageCount(int handle) = 0;
    virtual int ConvertPage(int handle, int page) = 0;
    virtual int ConvertPageTo(int handle, int page, const char* name) = 0;
    virtual int Close(int handle) = 0;
};

// The real engine, through PdfConv_*. A page under way when the stop flag is
// set is abandoned, not written, and answers ENGINE_STOPPED.
class CFlatEngine : public IEngine {
public:
    void SetStopFlag(const std::atomic<bool>* flag) override { m_stop = flag; }
    int Open(const char* path, const char* ownerPassword, const char* userPassword) override;
    int SetOption(int handle, int option, const char* text, intptr_t value) override;
    int SetColourShift(int handle, int red, int green, int blue) override;
    int PageCount(int handle) override;
    int ConvertPage(int handle, int page) override;
    int ConvertPageTo(int handle, int page, const char* name) override;
    int Close(int handle) override;

private:
    int Stoppable(int handle, int page, const char* name, bool named);
    const std::atomic<bool>* m_stop = nullptr;
};
