/*
 * Fetches an icon from the provider or the Qt resource, then brings it to ARGB32 and the wanted
 * size.
 */
#include "platform/gui/icon_resources.h"

#include <utility>

namespace platform {
namespace {

IconProvider g_provider;

}  // namespace

QImage LoadIconResource(int id, QSize size)
{
    QImage image = g_provider ? g_provider(id) : QImage(QStringLiteral(":/icons/%1.png").arg(id));
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    // The proportions are not kept: a 32x16 icon asked for at 16x16 is squeezed.
    if (size.width() > 0 && size.height() > 0 && size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

IconProvider SetIconProvider(IconProvider provider) { return std::exchange(g_provider, std::move(provider)); }

}  // namespace platform
