#include "app/core/pdf_open.h"

#include "engine/pdfconv.h"

int OpenWithPasswordRetries(IEngine& engine, const std::string& path, const std::string& password)
{
    int handle = engine.Open(path.c_str(), nullptr, nullptr);
    if (handle == PCERR_PASSWORD)
        handle = engine.Open(path.c_str(), password.c_str(), nullptr);
    if (handle == PCERR_PASSWORD)
        handle = engine.Open(path.c_str(), nullptr, password.c_str());
    return handle;
}

int CountPages(IEngine& engine, const std::string& path, const std::string& password)
{
    const int handle = OpenWithPasswordRetries(engine, path, password);
    if (handle < 1)
        return handle;
    const int count = engine.PageCount(handle);
    engine.Close(handle);
    return count;
}
