/*
 * Tests how dialog controls are scaled and how key filters decide the fate of Enter and Esc. The
 * scaling tests place plain widgets under a control id and compare their geometry after
 * ScaleDialogControl, or check the factors LayoutScaleFactors derives from a page size. The key
 * tests share FilteredDialog, a shown and active dialog whose spies count button clicks. One test
 * without a filter records what Qt does by default, and the others show what a filter on the
 * dialog, on an inner page or on an owner window changes.
 */
#include "controls/dialog_layout.h"
#include "platform/gui/dialog_template.h"
#include "controls/key_filter.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QWidget* AddControl(QWidget* dialog, int id, QRect geometry)
{
    auto* w = new QWidget(dialog);
    // The id is what ScaleDialogControl looks the widget up by. The dialog owns the widget, so
    // callers do not delete it.
    platform::SetControlId(w, id);
    w->setGeometry(geometry);
    return w;
}

TEST(ScaleDialogControl, RoundsByAddingAHalfAndTruncating)
{
    // Each coordinate becomes the integer part of value * factor + 0.5. In the last row 20 * 1.5 +
    // 0.5 = 30.5 gives 30 and 30 * 0.5 + 0.5 = 15.5 gives 15. Width and height follow the same sum
    // only when resize is 1; with 0 or 2 the control moves but keeps its size.
    struct Case {
        QRect from;
        float fx, fy;
        int resize;
        QRect to;
    } cases[] = {
        {{-3, 5, 20, 10}, 1.0f, 1.0f, 0, {-2, 5, 20, 10}},   // -2.5 truncates to -2
        {{10, 10, 20, 10}, 0.85f, 0.85f, 0, {9, 9, 20, 10}}, // 8.5 + 0.5 = 9
        {{10, 10, 100, 40}, 0.85f, 0.85f, 2, {9, 9, 100, 40}},
        {{10, 10, 100, 40}, 0.85f, 0.85f, 1, {9, 9, 85, 34}},
        {{20, 30, 100, 40}, 1.5f, 0.5f, 1, {30, 15, 150, 20}},
    };
    for (const Case& c : cases) {
        QWidget dialog;
        QWidget* control = AddControl(&dialog, 1035, c.from);
        controls::ScaleDialogControl(&dialog, 1035, c.fx, c.fy, c.resize);
        EXPECT_EQ(control->geometry(), c.to) << "from x " << c.from.x() << " factor " << c.fx << " resize "
                                             << c.resize;
    }
}

TEST(ScaleDialogControl, UnknownIdIsSkipped)
{
    QWidget dialog;
    QWidget* control = AddControl(&dialog, 1035, {10, 10, 20, 20});
    // No control carries 9999, so the call must return without touching the one that exists.
    controls::ScaleDialogControl(&dialog, 9999, 2.0f, 2.0f, 1);
    EXPECT_EQ(control->geometry(), QRect(10, 10, 20, 20));
}

TEST(LayoutScaleFactors, DesignWidthMovesNothingWhateverTheHeight)
{
    const QSize page(593, 452);
    float fx = 0, fy = 0;
    QWidget dialog;
    // The width alone decides: at 593 the function returns false even when the height differs from
    // the page's 452.
    for (int height : {452, 300, 700}) {
        dialog.resize(593, height);
        EXPECT_FALSE(controls::LayoutScaleFactors(&dialog, page, fx, fy)) << height;
    }
    dialog.resize(697, 565);
    ASSERT_TRUE(controls::LayoutScaleFactors(&dialog, page, fx, fy));
    // The factors are page size over dialog size, so a dialog larger than the page gives values
    // below 1. Here 452 / 565 is 0.8.
    EXPECT_FLOAT_EQ(fx, 593.0f / 697.0f);
    EXPECT_FLOAT_EQ(fy, 452.0f / 565.0f);
}

// A dialog with an edit, a default button and a second button.
struct FilteredDialog {
    // The dialog comes first because the members after it are built on it. Destruction runs in
    // reverse, so the spies go before the dialog deletes its buttons.
    QDialog dialog;
    QLineEdit* edit = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton("OK", &dialog);
    QPushButton* other = new QPushButton("Other", &dialog);
    QSignalSpy okClicks{ok, &QPushButton::clicked};
    QSignalSpy otherClicks{other, &QPushButton::clicked};

    FilteredDialog()
    {
        ok->setDefault(true);
        edit->setGeometry(10, 10, 100, 20);
        ok->setGeometry(10, 40, 60, 24);
        other->setGeometry(80, 40, 60, 24);
        QWidget::setTabOrder(edit, ok);
        QWidget::setTabOrder(ok, other);
        dialog.show();
        dialog.activateWindow();
        // EXPECT is used because GoogleTest's ASSERT macros contain a return statement that a
        // constructor cannot compile.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    void Focus(QWidget* w)
    {
        w->setFocus();
        // Keys sent to a widget without focus would prove little, so this stops with a failure
        // when the focus did not arrive. It ends only this helper, not the calling test.
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
};

TEST(KeyFilter, WithoutAFilterEnterPressesTheDefaultButtonAndEscCloses)
{
    FilteredDialog d;
    d.Focus(d.edit);
    QTest::keyClick(d.edit, Qt::Key_Return);
    EXPECT_EQ(d.okClicks.count(), 1);
    // The key goes to whichever widget has the focus after the default button was pressed, as it
    // would for a user.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(d.dialog.isVisible());
}

TEST(KeyFilter, EnterAndEscNeitherPressNorCloseButTabMovesOn)
{
    FilteredDialog d;
    controls::SetPreTranslateFilter(&d.dialog, controls::FilterEnterAndEscape);
    // The edit would pass Enter on to the default button, while the second button would be pressed
    // itself. Trying both covers the two ways Enter can cause a click, one counted by each spy.
    for (QWidget* target : {static_cast<QWidget*>(d.edit), static_cast<QWidget*>(d.other)}) {
        d.Focus(target);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
    }
    EXPECT_EQ(d.okClicks.count(), 0);
    EXPECT_EQ(d.otherClicks.count(), 0);
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), 0);

    d.Focus(d.edit);
    // The filter must let Tab through, and the focus then follows the order set in the
    // constructor: edit, OK, other.
    QTest::keyClick(d.edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.ok);
    QTest::keyClick(d.ok, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.other);
    // Other keys still reach the edit.
    d.Focus(d.edit);
    QTest::keyClicks(d.edit, "ab");
    EXPECT_EQ(d.edit->text(), "ab");
}

TEST(KeyFilter, TheNearestDialogWithAFilterDecidesForItsControls)
{
    FilteredDialog d;
    controls::SetPreTranslateFilter(&d.dialog, controls::FilterEnterAndEscape);
    // A page inside the dialog whose own filter lets Enter through.
    auto* page = new QWidget(&d.dialog);
    auto* pageEdit = new QLineEdit(page);
    page->setGeometry(0, 80, 200, 40);
    page->show();
    int asked = 0;
    controls::SetPreTranslateFilter(page, [&](QObject*, QKeyEvent* e) {
        ++asked;
        // Returning true swallows the key and false lets it go on to the control. This filter
        // stops only Esc, the reverse of the dialog's treatment of Enter.
        return e->key() == Qt::Key_Escape;
    });
    QSignalSpy returns(pageEdit, &QLineEdit::returnPressed);
    d.Focus(pageEdit);
    QTest::keyClick(pageEdit, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
    // keyClick sends a press and a release, yet the filter is asked once. The edit received Enter,
    // so the dialog's filter did not get to stop it.
    EXPECT_EQ(asked, 1);

    // Without its own filter, the page's controls fall under the dialog's.
    controls::SetPreTranslateFilter(page, {});
    const auto okBefore = d.okClicks.count();
    QTest::keyClick(pageEdit, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(d.okClicks.count(), okBefore);
    EXPECT_EQ(asked, 1);
}

}  // namespace

namespace {

// A message box and a dialog owned by a filtered dialog are windows of their
// own: Enter accepts the box, Esc closes the dialog.
TEST(KeyFilter, WindowsOwnedByAFilteredDialogKeepEnterAndEsc)
{
    FilteredDialog d;
    controls::SetPreTranslateFilter(&d.dialog, controls::FilterEnterAndEscape);

    QMessageBox box(QMessageBox::Question, "Tessaline", "Go on?", QMessageBox::Ok | QMessageBox::Cancel,
                    &d.dialog);
    box.setDefaultButton(QMessageBox::Ok);
    // exec() blocks, so the key has to come from a timer that fires inside the box's own event
    // loop.
    QTimer::singleShot(0, &box, [&] {
        QApplication::setActiveWindow(&box);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        QWidget* cancel = box.button(QMessageBox::Cancel);
        // The focus is put on Cancel although OK is the default, so a result of Cancel proves that
        // Enter reached the focused button.
        cancel->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), cancel);
        QTest::keyClick(cancel, Qt::Key_Return);
    });
    // The value 99 matches neither button, so a lost key shows up as a failed comparison. With the
    // box as context, Qt drops the timer once the box is destroyed.
    QTimer::singleShot(3000, &box, [&] { box.done(99); });  // no hang if the key is lost
    // Enter presses the focused button of the box.
    EXPECT_EQ(box.exec(), QMessageBox::Cancel);

    // This dialog lives on the stack but has a parent. It is declared after d, so it is destroyed
    // first and leaves the parent's child list before the parent deletes its children.
    QDialog owned(&d.dialog);
    auto* edit = new QLineEdit(&owned);
    QTimer::singleShot(0, &owned, [&] {
        QApplication::setActiveWindow(&owned);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owned));
        edit->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    QTimer::singleShot(3000, &owned, [&] { owned.done(99); });  // no hang if the key is lost
    EXPECT_EQ(owned.exec(), QDialog::Rejected);
    // Esc closed the owned window alone; the filtered owner stays open.
    EXPECT_TRUE(d.dialog.isVisible());
}

}  // namespace
