// The program's icons by resource id, from the Qt resource ":/icons/<id>.png".
#pragma once

#include <QImage>
#include <QSize>

namespace platform {

// An empty size means the icon's own size; a null image when there is none.
QImage LoadIconResource(int id, QSize size = QSize());

}  // namespace platform
