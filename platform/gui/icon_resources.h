// The program's icons by resource id. By default they come from the Qt
// resource ":/icons/<id>.png"; a provider can stand in for that source.
#pragma once

#include <QImage>
#include <QSize>

#include <functional>

namespace platform {

// An empty size means the icon's own size; a null image when there is none.
QImage LoadIconResource(int id, QSize size = QSize());

// An empty provider restores the default; the replaced one is answered.
using IconProvider = std::function<QImage(int id)>;
IconProvider SetIconProvider(IconProvider provider);

}  // namespace platform
