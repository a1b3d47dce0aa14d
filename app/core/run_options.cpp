#include "app/core/run_options.h"

#include "app/core/settings_keys.h"
#include "platform/core/thread_priority.h"

RunOptions LoadRunOptions(const CSettingsFile& settings)
{
    RunOptions o;
    o.after = settings.Get(keys::after);
    o.exists = settings.Get(keys::exists);
    o.priority = settings.Get(keys::priority);
    o.log = settings.Get(keys::log);
    o.logpath = settings.Get(keys::logpath);
    return o;
}

void SaveRunOptions(CSettingsFile& settings, const RunOptions& o)
{
    settings.WriteInt(keys::after.key, o.after);
    settings.WriteInt(keys::exists.key, o.exists);
    settings.WriteInt(keys::priority.key, o.priority);
    settings.WriteInt(keys::log.key, o.log);
    settings.WriteText(keys::logpath.key, o.logpath);
}

void ApplyWorkerPriority(int priority)
{
    if (priority < 0 || priority > 4)
        return;
    platform::SetCurrentThreadPriority(static_cast<platform::PriorityClass>(priority));
}
