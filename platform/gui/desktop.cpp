#include "platform/gui/desktop.h"

#include "platform/core/desktop_open.h"
#include "platform/core/paths.h"

#include <QUrl>

#include <utility>

namespace platform {
namespace {

DesktopOpenHook g_open;

// Local files are handed over as absolute paths so the opener never reads
// them as options or relative to its own folder.
std::string ResolveTarget(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    const bool hasScheme = url.isValid() && url.scheme().size() > 1;
    if (hasScheme)
        return target.toStdString();
    return FullPath(target.toStdString());
}

}  // namespace

bool OpenOnDesktop(const QString& target)
{
    if (target.trimmed().isEmpty())
        return false;
    if (g_open)
        return g_open(target);
    return OpenWithDesktop(ResolveTarget(target));
}

DesktopOpenHook SetDesktopOpenHook(DesktopOpenHook hook) { return std::exchange(g_open, std::move(hook)); }

}  // namespace platform
