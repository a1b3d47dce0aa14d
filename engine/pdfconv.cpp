// The flat C interface: handles index a table of sessions, and no exception leaves a call.
#include "engine/pdfconv.h"

#include "engine/conversion_session.h"

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

// A session and the lock that keeps calls on its handle one at a time. The table holds it
// shared, so a call that found it keeps it alive while another thread closes the handle.
struct SessionEntry {
    std::mutex lock;
    CConversionSession session;
};
using EntryPtr = std::shared_ptr<SessionEntry>;

// The session table and the handle counter, one lock over both.
struct SessionTable {
    std::mutex lock;
    std::map<int, EntryPtr> entries;
    // Handles count up and are not reused until the counter wraps, so a closed handle stays invalid.
    int nextHandle = 1;
};

SessionTable& Sessions()
{
    static SessionTable table;
    return table;
}

int AddSession(EntryPtr entry)
{
    SessionTable& table = Sessions();
    const std::lock_guard<std::mutex> guard(table.lock);
    auto advance = [](int handle) { return handle == INT_MAX ? 1 : handle + 1; };
    while (table.entries.count(table.nextHandle))
        table.nextHandle = advance(table.nextHandle);
    const int handle = table.nextHandle;
    table.nextHandle = advance(table.nextHandle);
    table.entries.emplace(handle, std::move(entry));
    return handle;
}

// The entry of a handle, or null; take removes it from the table.
EntryPtr LookUp(int handle, bool take)
{
    if (handle <= 0)
        return nullptr;
    SessionTable& table = Sessions();
    const std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.entries.find(handle);
    if (found == table.entries.end())
        return nullptr;
    EntryPtr entry = found->second;
    if (take)
        table.entries.erase(found);
    return entry;
}

EntryPtr FindEntry(int handle) { return LookUp(handle, false); }

// Runs body on the handle's session while holding its lock; PCERR_BAD_HANDLE without one.
template <class Body>
int WithSession(int handle, Body&& body)
{
    const EntryPtr entry = FindEntry(handle);
    if (!entry)
        return PCERR_BAD_HANDLE;
    const std::lock_guard<std::mutex> guard(entry->lock);
    return body(entry->session);
}

// Runs body and turns any exception into the call's failure code.
template <class Body>
int Guarded(int failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Passwords are cut to 127 characters; a null password is the empty text.
struct PasswordCopy {
    explicit PasswordCopy(const char* password)
    {
        std::snprintf(text, sizeof text, "%s", password ? password : "");
    }
    char text[128];
};

int SaturatedInt(intptr_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// One option onto a session: PC_OK, or PCERR_BAD_OPTION for an unknown option or a refused text.
int ApplyOption(CConversionSession& session, int option, const char* text, intptr_t value)
{
    CConversionSession* s = &session;
    const int v = SaturatedInt(value);
    switch (option) {
    case PCOPT_OUTPUT_FOLDER:
    case PCOPT_BASE_NAME:
        if (!(option == PCOPT_OUTPUT_FOLDER ? s->SetOutputFolder(text) : s->SetBaseName(text)))
            return static_cast<int>(PCERR_BAD_OPTION);
        break;
    case PCOPT_ZOOM: s->SetZoom(v); break;
    case PCOPT_FORMAT: s->SetFormat(v); break;
    case PCOPT_BIT_DEPTH: s->SetBitDepth(v); break;
    case PCOPT_DPI_X: s->SetDpiX(v); break;
    case PCOPT_DPI_Y: s->SetDpiY(v); break;
    case PCOPT_QUALITY: s->SetQuality(v); break;
    case PCOPT_COMPRESSION: s->SetCompression(v); break;
    case PCOPT_MULTIPAGE: s->SetMultipage(v); break;
    case PCOPT_GRAYSCALE: s->SetGrayscale(v); break;
    case PCOPT_WIDTH: s->SetOutputWidth(v); break;
    case PCOPT_HEIGHT: s->SetOutputHeight(v); break;
    case PCOPT_ROTATION: s->SetRotation(v); break;
    case PCOPT_DRAW_TEXT: s->SetDrawText(v); break;
    case PCOPT_SEPARATION_PLATE: s->SetSeparationPlate(v); break;
    case PCOPT_CANCEL_NOTIFY:
        s->SetCancelNotifyCallback(reinterpret_cast<CancelNotifyCallback>(value));
        break;
    case PCOPT_CANCEL_QUERY:
        s->SetCancelQueryCallback(reinterpret_cast<CancelQueryCallback>(value));
        break;
    case PCOPT_BACKGROUND_COLOUR:
    case PCOPT_RESERVED_40:
    case PCOPT_RESERVED_93:
        break;
    default:
        return static_cast<int>(PCERR_BAD_OPTION);
    }
    return PC_OK;
}

}  // namespace

CConversionSession* FindSession(int handle)
{
    const EntryPtr entry = FindEntry(handle);
    return entry ? &entry->session : nullptr;
}

int OpenSessionCount()
{
    SessionTable& table = Sessions();
    const std::lock_guard<std::mutex> guard(table.lock);
    return static_cast<int>(table.entries.size());
}

extern "C" {

int PdfConv_Open(const char* pdfPath, const char* ownerPassword, const char* userPassword)
{
    return Guarded(PCERR_OPEN_FAILED, [&] {
        const PasswordCopy owner(ownerPassword);
        const PasswordCopy user(userPassword);
        auto entry = std::make_shared<SessionEntry>();
        const int result = entry->session.Open(pdfPath, owner.text, user.text);
        if (result != PC_OK)
            return result;
        return AddSession(std::move(entry));
    });
}

int PdfConv_SetOption(int handle, int option, const char* text, intptr_t value, void* extra)
{
    (void)extra;
    return Guarded(PCERR_BAD_OPTION, [&] {
        return WithSession(handle, [&](CConversionSession& s) { return ApplyOption(s, option, text, value); });
    });
}

int PdfConv_SetColourShift(int handle, int red, int green, int blue)
{
    return Guarded(PCERR_BAD_HANDLE, [&] {
        return WithSession(handle, [&](CConversionSession& s) {
            s.SetColourShift(red, green, blue);
            return static_cast<int>(PC_OK);
        });
    });
}

int PdfConv_PageCount(int handle)
{
    return Guarded(0, [&] {
        return WithSession(handle, [](CConversionSession& s) { return s.GetPageCount(); });
    });
}

int PdfConv_ConvertPage(int handle, int page)
{
    // Running out of memory anywhere in a page is a page that could not be rendered.
    return Guarded(PCERR_BAD_PAGE, [&] {
        return WithSession(handle, [&](CConversionSession& s) { return s.ConvertPage(page); });
    });
}

int PdfConv_ConvertPageTo(int handle, int page, const char* fileName)
{
    return Guarded(PCERR_BAD_PAGE, [&] {
        return WithSession(handle,
                           [&](CConversionSession& s) { return s.ConvertPageTo(page, fileName); });
    });
}

int PdfConv_Close(int handle)
{
    return Guarded(PC_OK, [&] {
        const EntryPtr entry = LookUp(handle, true);
        if (!entry)
            return static_cast<int>(PCERR_BAD_HANDLE);
        // A call still running on the handle ends first.
        const std::lock_guard<std::mutex> guard(entry->lock);
        entry->session.CloseDocument();
        return entry->session.FinishFile();
    });
}

}  // extern "C"

int PdfConv_SetAbortFlag(int handle, const std::atomic<bool>* flag)
{
    return WithSession(handle, [&](CConversionSession& s) {
        s.SetAbortFlag(flag);
        return static_cast<int>(PC_OK);
    });
}
