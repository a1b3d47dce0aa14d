/*
 * Turns a template into live child widgets. BuildDialog takes its scale from UnitsFor, offers each
 * entry to the factory, falls back on MakeStandard, then tags, places and chains whatever came
 * out. Ids are kept on the widgets themselves, written by SetControlId and read back by ControlId,
 * on which FindControl relies. The font scale is shared by the whole process and read while
 * building, so it has to be set before BuildDialog; dialogs already built keep their geometry.
 */
#include "platform/gui/dialog_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>

namespace platform {
namespace {

constexpr const char* kIdProperty = "tessControlId";
double g_fontScale = 1.0;

int Round(double v) { return static_cast<int>(std::lround(v)); }

QWidget* MakeStandard(const ControlTemplate& c, QWidget* parent)
{
    switch (c.kind) {
    case ControlKind::PushButton:
        return new QPushButton(c.text, parent);
    case ControlKind::DefPushButton: {
        auto* b = new QPushButton(c.text, parent);
        b->setDefault(true);
        return b;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(c.text, parent);
    case ControlKind::RadioButton:
        return new QRadioButton(c.text, parent);
    case ControlKind::GroupBox: {
        // Templates place a group's first row as if the frame ran through the
        // middle of the title, so the title sits on the line, not above it.
        auto* group = new QGroupBox(c.text, parent);
        group->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                                            " margin-top: 0.5em; }"
                                            " QGroupBox::title { subcontrol-origin: margin; left: 6px;"
                                            " padding: 0 2px; }"));
        return group;
    }
    case ControlKind::Label:
        return new QLabel(c.text, parent);
    case ControlKind::Edit:
        return new QLineEdit(c.text, parent);
    case ControlKind::ComboBox:
        return new QComboBox(parent);
    case ControlKind::ListView: {
        auto* list = new QTreeWidget(parent);
        list->setRootIsDecorated(false);
        return list;
    }
    // No standard widget stands for this kind; without one from the factory, BuildDialog drops the
    // entry.
    case ControlKind::Custom:
        return nullptr;
    }
    return nullptr;
}

}  // namespace

QRect DialogUnits::ToPixels(const QRect& u) const
{
    // Edges are mapped, not sizes, so neighbouring controls stay flush.
    const int left = Round(u.x() * x);
    const int top = Round(u.y() * y);
    // With x = 1.5, a control at 1 that is one unit wide gets left 2 and right 3, and its
    // neighbour at 2 starts at 3. Rounding the width by itself would give 2 pixels and an overlap.
    const int right = Round((u.x() + u.width()) * x);
    const int bottom = Round((u.y() + u.height()) * y);
    return QRect(left, top, right - left, bottom - top);
}

DialogUnits UnitsFor(const DialogTemplate& tmpl)
{
    DialogUnits units;
    // A template without a size keeps 1.0 on that axis. The double comes first to keep the
    // division fractional: 1.0 * 350 / 200 is 1.75.
    if (tmpl.units.width() > 0)
        units.x = g_fontScale * tmpl.design.width() / tmpl.units.width();
    if (tmpl.units.height() > 0)
        units.y = g_fontScale * tmpl.design.height() / tmpl.units.height();
    return units;
}

void SetDialogFontScale(double scale) { g_fontScale = scale > 0 ? scale : 1.0; }
double DialogFontScale() { return g_fontScale; }

void BuildDialog(QWidget* dialog, const DialogTemplate& tmpl, const ControlFactory& factory)
{
    const DialogUnits units = UnitsFor(tmpl);
    dialog->resize(units.ToPixels(QRect(QPoint(0, 0), tmpl.units)).size());
    if (!tmpl.title.isEmpty())
        dialog->setWindowTitle(tmpl.title);
    QWidget* previous = nullptr;
    for (const ControlTemplate& c : tmpl.controls) {
        QWidget* w = factory ? factory(c, dialog) : nullptr;
        if (!w)
            w = MakeStandard(c, dialog);
        if (!w)
            continue;
        // FindControl searches direct children only, and tab order needs both widgets in one
        // window. setParent also hides the widget, so visibility must be set after it.
        if (w->parentWidget() != dialog)
            w->setParent(dialog);
        SetControlId(w, c.id);
        w->setGeometry(units.ToPixels(c.units));
        w->setEnabled(c.enabled);
        w->setVisible(c.visible);
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* control)
{
    return control ? control->property(kIdProperty).toInt() : 0;
}

QWidget* FindControl(const QWidget* dialog, int id)
{
    // Untagged widgets answer 0 too, so a search for 0 would hit an unrelated child.
    if (!dialog || id == 0)
        return nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ControlId(w) == id)
            return w;
    }
    return nullptr;
}

}  // namespace platform
