#include "app/core/job_engine.h"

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

int CFlatEngine::Stoppable(int handle, int page, const char* name, bool named)
{
    PdfConv_SetAbortFlag(handle, m_stop);
    const int result = named ? PdfConv_ConvertPageTo(handle, page, name) : PdfConv_ConvertPage(handle, page);
    PdfConv_SetAbortFlag(handle, nullptr);
    return result == PCERR_ABANDONED ? ENGINE_STOPPED : result;
}

int CFlatEngine::ConvertPage(int handle, int page) { return Stoppable(handle, page, nullptr, false); }

int CFlatEngine::ConvertPageTo(int handle, int page, const char* name)
{
    return Stoppable(handle, page, name, true);
}

int CFlatEngine::Close(int handle) { return PdfConv_Close(handle); }
