// A stand-in for tessaline-engine that misbehaves on request: the real
// engine, except that a file whose name holds "sleep" never finishes a page,
// "crash" aborts during a page, "stall" never finishes opening and "exit"
// ends the helper on its first page.
#include "app/engine_host/engine_host.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

class CStandInEngine : public CFlatEngine {
public:
    int Open(const char* path, const char* owner, const char* user) override
    {
        const std::string name = path ? path : "";
        if (name.find("stall") != std::string::npos)
            Forever();
        const int handle = CFlatEngine::Open(path, owner, user);
        if (handle > 0)
            m_names[handle] = name;
        return handle;
    }
    int ConvertPage(int handle, int page) override
    {
        Misbehave(handle);
        return CFlatEngine::ConvertPage(handle, page);
    }
    int ConvertPageTo(int handle, int page, const char* name) override
    {
        Misbehave(handle);
        return CFlatEngine::ConvertPageTo(handle, page, name);
    }

private:
    [[noreturn]] static void Forever()
    {
        for (;;)
            pause();
    }
    void Misbehave(int handle)
    {
        const std::string& name = m_names[handle];
        if (name.find("sleep") != std::string::npos)
            Forever();
        if (name.find("crash") != std::string::npos)
            std::abort();
        if (name.find("exit") != std::string::npos)
            std::_Exit(0);
    }
    std::map<int, std::string> m_names;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0 || !enginehost::PrepareHelperProcess())
        return 2;
    CStandInEngine engine;
    return enginehost::Serve(3, engine);
}
