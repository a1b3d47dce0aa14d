#include "app/core/job_engine.h"

#include "engine/conversion_session.h"
#include "engine/pdfconv.h"

int CFlatEngine::Open(const char* path, const char* ownerPassword, const char* userPassword)
{
    return PdfConv_Open(path, ownerPassword, userPassword);
}

int CFlatEngine::SetOption(int handle, int option, const char* text, intptr_t value)
{
    return PdfConv_SetOption(handle, option, text, value, nullptr);
}

int CFlatEngine::SetColourShift(int handle, int red, int green, int blue)
{
    return PdfConv_SetColourShift(handle, red, green, blue);
}

int CFlatEngine::PageCount(int handle) { return PdfConv_PageCount(handle); }

int CFlatEngine::Abandonable(int handle, int page, const char* name, bool named)
{
    CConversionSession* session = FindSession(handle);
    if (session)
        session->SetAbortFlag(m_stop);
    const int result = named ? PdfConv_ConvertPageTo(handle, page, name) : PdfConv_ConvertPage(handle, page);
    if (session)
        session->SetAbortFlag(nullptr);
    return result == PCERR_CANCELLED && session && session->PageAbandoned() ? ENGINE_STOPPED : result;
}

int CFlatEngine::ConvertPage(int handle, int page) { return Abandonable(handle, page, nullptr, false); }

int CFlatEngine::ConvertPageTo(int handle, int page, const char* name)
{
    return Abandonable(handle, page, name, true);
}

int CFlatEngine::Close(int handle) { return PdfConv_Close(handle); }
