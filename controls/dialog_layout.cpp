#include "controls/dialog_layout.h"

#include "platform/gui/dialog_template.h"

#include <QWidget>

namespace controls {
namespace {

int Scale(int value, float factor)
{
    // The product is a float; the sum is truncated, so -2.5 becomes -2.
    return static_cast<int>(value * factor + 0.5);
}

}  // namespace

void ScaleDialogControl(QWidget* dialog, int id, float horizontal, float vertical, int resize)
{
    QWidget* control = platform::FindControl(dialog, id);
    if (!control)
        return;
    const QRect r = control->geometry();
    QRect moved(Scale(r.x(), horizontal), Scale(r.y(), vertical), r.width(), r.height());
    if (resize == 1)
        moved.setSize(QSize(Scale(r.width(), horizontal), Scale(r.height(), vertical)));
    control->setGeometry(moved);
    control->update();
}

bool LayoutScaleFactors(const QWidget* dialog, QSize design, float& horizontal, float& vertical)
{
    const QSize real = dialog->size();
    if (real.width() == design.width() || real.width() <= 0 || real.height() <= 0)
        return false;
    horizontal = static_cast<float>(design.width()) / real.width();
    vertical = static_cast<float>(design.height()) / real.height();
    return true;
}

}  // namespace controls
