// tessaline-engine: runs the conversion engine for the application, which
// supervises it. Started by the application with its socket as descriptor 3.
#include "app/engine_host/engine_host.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "tessaline-engine is started by Tessaline; it is not run by hand.\n");
        return 2;
    }
    if (!enginehost::PrepareHelperProcess())
        return 1;
    CFlatEngine engine;
    return enginehost::Serve(3, engine);
}
