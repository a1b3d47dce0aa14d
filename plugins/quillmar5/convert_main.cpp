// The helper program of the conversion library: runs one "convert" command line in a process of
// its own. Exit status 0 when the output file was written.
#include "plugins/quillmar5/convert_image.h"
#include "plugins/quillmar5/convert_request.h"

#include <magick/api.h>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The library's messages would only reach a terminal the user does not look at; the exit status
// tells the caller.
void Quiet(const ExceptionType, const char*, const char*) {}

void QuitOnFatal(const ExceptionType, const char*, const char*) { _exit(3); }

}  // namespace

int main(int argc, char** argv)
{
    // Ends with its caller: a caller killed for time or for a stop request would otherwise leave
    // it running, to write a file nobody waits for any more.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        return 2;
    const auto request = quillmar5::ParseConvertRequest(argc, argv);
    if (!request)
        return 2;
    InitializeMagick(nullptr);
    SetWarningHandler(Quiet);
    SetErrorHandler(Quiet);
    SetFatalErrorHandler(QuitOnFatal);
    const bool written = quillmar5::Convert(*request);
    DestroyMagick();
    return written ? 0 : 1;
}
