// Dialog templates: a dialog and its controls laid out in dialog units, with
// control ids, turned into Qt widgets at a fixed pixel scale.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace platform {

enum class ControlKind {
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Label,
    Edit,
    ComboBox,
    ListView,
    Custom,  // made by the builder's factory
};

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    QString text;
    QRect units;  // x, y, width, height in dialog units
    bool visible = true;
    bool enabled = true;
};

struct DialogTemplate {
    int id = 0;
    QString title;
    QSize units;   // the dialog's size in dialog units
    QSize design;  // its pixel size at the design font
    std::vector<ControlTemplate> controls;
};

// Pixels per dialog unit for one template. At the design font the template's
// size comes out exactly as its design size; the font scale (1 by default)
// stands for another system font and is set by tests.
struct DialogUnits {
    double x = 1.0;
    double y = 1.0;
    QRect ToPixels(const QRect& units) const;
};
DialogUnits UnitsFor(const DialogTemplate& tmpl);
void SetDialogFontScale(double scale);
double DialogFontScale();

// Makes a control of a Custom kind, or replaces a standard one; answering
// nullptr lets the builder make the standard widget.
using ControlFactory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;

// Sizes the dialog and creates its controls in template order (which is the
// tab order), each tagged with its id.
void BuildDialog(QWidget* dialog, const DialogTemplate& tmpl, const ControlFactory& factory = {});

// Control ids on widgets, and lookup among a dialog's direct children.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);  // 0 when the widget has none
QWidget* FindControl(const QWidget* dialog, int id);

}  // namespace platform
