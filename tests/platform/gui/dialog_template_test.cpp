/*
 * Builds real Qt widgets from dialog templates and checks their sizes, states, lookup by id and
 * tab order. BuildDialog turns template units into pixels through the ratio of design to units,
 * multiplied by a font scale that outlives the single dialog. FindControl then fetches the results
 * by the ids given in the template.
 */
#include "platform/gui/dialog_template.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using platform::ControlKind;
using platform::DialogTemplate;

// A small page shared by several tests. Add ends at unit 57, exactly where Remove begins, and the
// trailing flags make Remove disabled and control 1039 hidden.
DialogTemplate PageTemplate()
{
    DialogTemplate t;
    t.id = 173;
    t.units = QSize(396, 276);
    t.design = QSize(593, 452);
    t.controls = {
        {1035, ControlKind::GroupBox, "Files", QRect(7, 7, 382, 150)},
        {1036, ControlKind::PushButton, "Add", QRect(7, 160, 50, 14)},
        {1037, ControlKind::PushButton, "Remove", QRect(57, 160, 50, 14), true, false},
        {1038, ControlKind::Custom, "custom", QRect(120, 160, 40, 14)},
        {1039, ControlKind::Label, "hidden", QRect(200, 160, 40, 8), false},
    };
    return t;
}

// Resets the font scale after each test, since a value left at 1.25 would change the sizes later
// tests expect.
class FontScale : public ::testing::Test {
protected:
    void TearDown() override { platform::SetDialogFontScale(1.0); }
};

TEST_F(FontScale, TemplatesComeOutAtTheirDesignSizes)
{
    struct Case {
        QSize units, design;
    } cases[] = {{{396, 276}, {593, 452}}, {{515, 326}, {773, 530}}};
    for (const Case& c : cases) {
        DialogTemplate t;
        t.units = c.units;
        t.design = c.design;
        QWidget dialog;
        platform::BuildDialog(&dialog, t);
        EXPECT_EQ(dialog.size(), c.design) << c.units.width() << " x " << c.units.height();
    }
}

TEST_F(FontScale, ControlsMapEdgesSoNeighboursStayFlush)
{
    QWidget dialog;
    platform::BuildDialog(&dialog, PageTemplate());
    QWidget* add = platform::FindControl(&dialog, 1036);
    QWidget* remove = platform::FindControl(&dialog, 1037);
    ASSERT_TRUE(add && remove);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. The shared edge at
    // unit 57 lies at 57 * 593 / 396 = 85.4 pixels and must give both buttons the same pixel.
    EXPECT_EQ(add->geometry().right() + 1, remove->geometry().left());
    // 7 units at 593/396 pixels a unit.
    EXPECT_EQ(add->x(), 10);
    EXPECT_FALSE(remove->isEnabled());
    // The dialog is never shown, so isVisible() would be false for every control; isHidden() tells
    // that this one was hidden itself.
    EXPECT_TRUE(platform::FindControl(&dialog, 1039)->isHidden());
}

TEST_F(FontScale, AnotherSystemFontScalesTheWholeDialog)
{
    platform::SetDialogFontScale(1.25);
    QWidget dialog;
    platform::BuildDialog(&dialog, PageTemplate());
    // 593 * 1.25 = 741.25 loses its fraction, while 452 * 1.25 is exactly 565.
    EXPECT_EQ(dialog.width(), 741);
    EXPECT_EQ(dialog.height(), 565);
}

TEST(DialogTemplate, FactoryMakesCustomControlsAndLookupIsByIdAmongChildren)
{
    QWidget dialog;
    // The factory is asked first; returning nullptr leaves the control to BuildDialog, which is
    // why Add still turns out a QPushButton below.
    platform::BuildDialog(&dialog, PageTemplate(), [](const platform::ControlTemplate& c, QWidget* parent) -> QWidget* {
        if (c.kind == ControlKind::Custom)
            return new QLabel(QStringLiteral("made"), parent);
        return nullptr;
    });
    auto* custom = qobject_cast<QLabel*>(platform::FindControl(&dialog, 1038));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->text(), "made");
    EXPECT_EQ(platform::ControlId(custom), 1038);
    EXPECT_NE(qobject_cast<QPushButton*>(platform::FindControl(&dialog, 1036)), nullptr);
    EXPECT_EQ(platform::FindControl(&dialog, 4242), nullptr);
    // Id 0 finds nothing, just like an unknown id.
    EXPECT_EQ(platform::FindControl(&dialog, 0), nullptr);

    // A grandchild is not the dialog's control.
    auto* inner = new QWidget(custom);
    platform::SetControlId(inner, 5000);
    EXPECT_EQ(platform::FindControl(&dialog, 5000), nullptr);
}

TEST(DialogTemplate, TabOrderFollowsTemplateOrder)
{
    QWidget dialog;
    DialogTemplate t = PageTemplate();
    t.controls = {{1, ControlKind::Edit, "", QRect(0, 0, 20, 10)},
                  {2, ControlKind::PushButton, "b", QRect(0, 20, 20, 10)},
                  {3, ControlKind::Edit, "", QRect(0, 40, 20, 10)}};
    platform::BuildDialog(&dialog, t);
    QWidget* first = platform::FindControl(&dialog, 1);
    QWidget* w = first->nextInFocusChain();
    // The focus chain also holds widgets that take no focus, so they are skipped to reach the next
    // real tab stop.
    while (w && w->focusPolicy() == Qt::NoFocus)
        w = w->nextInFocusChain();
    EXPECT_EQ(platform::ControlId(w), 2);
}

}  // namespace
