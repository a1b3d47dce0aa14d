// Moving a dialog's controls when the dialog comes up at another pixel size
// than the one its skin was painted for.
#pragma once

#include <QSize>

class QWidget;

namespace controls {

// Moves the dialog's control `id` by the factors; exactly resize == 1 scales
// its size too. Coordinates are rounded by adding 0.5 and truncating toward
// zero. An id without a control is skipped.
void ScaleDialogControl(QWidget* dialog, int id, float horizontal, float vertical, int resize);

// The factors design / real size of the dialog; false (nothing to move) when
// its width already is the design width, whatever its height.
bool LayoutScaleFactors(const QWidget* dialog, QSize design, float& horizontal, float& vertical);

}  // namespace controls
