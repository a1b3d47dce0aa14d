#include "platform/core/thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

id_t ThisThread() { return static_cast<id_t>(syscall(SYS_gettid)); }

}  // namespace

int NiceValueOf(PriorityClass priority)
{
    switch (priority) {
    case PriorityClass::Idle:
        return 19;
    case PriorityClass::BelowNormal:
        return 10;
    case PriorityClass::Normal:
        return 0;
    case PriorityClass::AboveNormal:
        return -5;
    case PriorityClass::High:
        return -10;
    }
    return 0;
}

bool SetCurrentThreadPriority(PriorityClass priority)
{
    return setpriority(PRIO_PROCESS, ThisThread(), NiceValueOf(priority)) == 0;
}

int CurrentThreadNiceValue()
{
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, ThisThread());
    return errno == 0 ? value : 0;
}

}  // namespace platform
