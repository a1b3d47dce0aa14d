#include "icon_resources.h"

namespace platform {

QImage LoadIconResource(int id, QSize size)
{
    QImage image(QStringLiteral(":/icons/%1.png").arg(id));
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (size.width() > 0 && size.height() > 0 && size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace platform
