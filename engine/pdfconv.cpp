// The flat C interface: handles index a table of sessions, and no exception leaves a call.
#include "engine/pdfconv.h"

#include "engine/conversion_session.h"

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <new>

namespace {

using SessionTable = std::map<int, std::unique_ptr<CConversionSession>>;

SessionTable& Sessions()
{
    static SessionTable table;
    return table;
}

// Handles count up and are not reused until the counter wraps, so a closed handle stays invalid.
int g_nextHandle = 1;

int AddSession(std::unique_ptr<CConversionSession> session)
{
    SessionTable& table = Sessions();
    while (table.count(g_nextHandle))
        g_nextHandle = g_nextHandle == INT_MAX ? 1 : g_nextHandle + 1;
    const int handle = g_nextHandle;
    g_nextHandle = g_nextHandle == INT_MAX ? 1 : g_nextHandle + 1;
    table.emplace(handle, std::move(session));
    return handle;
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

}  // namespace

CConversionSession* FindSession(int handle)
{
    if (handle <= 0)
        return nullptr;
    const auto found = Sessions().find(handle);
    return found == Sessions().end() ? nullptr : found->second.get();
}

int OpenSessionCount() { return static_cast<int>(Sessions().size()); }

extern "C" {

int PdfConv_Open(const char* pdfPath, const char* ownerPassword, const char* userPassword)
{
    return Guarded(PCERR_OPEN_FAILED, [&] {
        const PasswordCopy owner(ownerPassword);
        const PasswordCopy user(userPassword);
        auto session = std::make_unique<CConversionSession>();
        const int result = session->Open(pdfPath, owner.text, user.text);
        if (result != PC_OK)
            return result;
        return AddSession(std::move(session));
    });
}

int PdfConv_SetOption(int handle, int option, const char* text, intptr_t value, void* extra)
{
    (void)extra;
    return Guarded(PCERR_BAD_OPTION, [&] {
        CConversionSession* s = FindSession(handle);
        if (!s)
            return static_cast<int>(PCERR_BAD_HANDLE);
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
        return static_cast<int>(PC_OK);
    });
}

int PdfConv_SetColourShift(int handle, int red, int green, int blue)
{
    CConversionSession* s = FindSession(handle);
    if (!s)
        return PCERR_BAD_HANDLE;
    s->SetColourShift(red, green, blue);
    return PC_OK;
}

int PdfConv_PageCount(int handle)
{
    return Guarded(0, [&] {
        CConversionSession* s = FindSession(handle);
        return s ? s->GetPageCount() : static_cast<int>(PCERR_BAD_HANDLE);
    });
}

int PdfConv_ConvertPage(int handle, int page)
{
    // Running out of memory anywhere in a page is a page that could not be rendered.
    return Guarded(PCERR_BAD_PAGE, [&] {
        CConversionSession* s = FindSession(handle);
        return s ? s->ConvertPage(page) : static_cast<int>(PCERR_BAD_HANDLE);
    });
}

int PdfConv_ConvertPageTo(int handle, int page, const char* fileName)
{
    return Guarded(PCERR_BAD_PAGE, [&] {
        CConversionSession* s = FindSession(handle);
        return s ? s->ConvertPageTo(page, fileName) : static_cast<int>(PCERR_BAD_HANDLE);
    });
}

int PdfConv_Close(int handle)
{
    return Guarded(PC_OK, [&] {
        const auto found = Sessions().find(handle);
        if (handle <= 0 || found == Sessions().end())
            return static_cast<int>(PCERR_BAD_HANDLE);
        std::unique_ptr<CConversionSession> session = std::move(found->second);
        Sessions().erase(found);
        session->CloseDocument();
        return static_cast<int>(PC_OK);
    });
}

}  // extern "C"
