/*
 * Drives CImageButton through synthetic events and its setters, then checks its state, its
 * computed rectangles and the pixels it draws. ButtonOnPage supplies a button on a page that is
 * never shown, so Render grabs the widget directly, and BoundsOf and CountColor locate an icon or
 * a palette colour in the result. The mouse helpers deliver their events before they return, so a
 * test can check the effect on the next line. The focus test builds its own page, because focus
 * needs a shown and active window. Tests for addresses, sounds and icon ids plug lambdas into the
 * platform hooks in place of the desktop services.
 */
#include "controls/image_button.h"

#include "platform/gui/desktop.h"
#include "platform/gui/icon_resources.h"
#include "tests/controls/pixels.h"
#include "platform/gui/user_feedback.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A single flat colour lets a test find the icon by exact colour match and take its bounds as the
// image rectangle.
QImage SolidIcon(QColor color, int size = 32)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(color);
    return icon;
}

// In a Qt mouse event, button is the one that caused the event and buttons is the set held
// afterwards. A left release therefore passes LeftButton with NoButton, and a drag move passes
// NoButton with LeftButton.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Only this event reports the pointer's arrival. The real cursor is not moved, so hover depends on
// what the test sends.
void Enter(QWidget* w, QPoint pos)
{
    QEnterEvent e(pos, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

struct ButtonOnPage {
    // The page is declared before the button because the button's initialiser takes its address.
    // The page owns the button and deletes it as its child.
    QWidget page;
    CImageButton* button = new CImageButton(&page);
    ButtonOnPage(const QString& caption = "Add", QSize size = {80, 30})
    {
        page.resize(300, 200);
        button->setText(caption);
        button->setGeometry(QRect(QPoint(10, 10), size));
    }
    // Colours are read from the button's palette on each call, so the expected pixels follow the
    // style in use instead of fixed values.
    QColor Face() const { return button->palette().color(QPalette::Button); }
    QColor Light() const { return button->palette().color(QPalette::Light); }
    QColor Dark() const { return button->palette().color(QPalette::Dark); }
};

TEST(ImageButton, HoverFrameOnEnterButNotWhenDraggedInWithTheButtonHeld)
{
    ButtonOnPage b;
    QImage rest = Render(*b.button);
    EXPECT_EQ(rest.pixel(0, 0), b.Face().rgb());

    // The move arrives before any enter event and with the left button held, as when a drag that
    // began elsewhere crosses the button. It must not light the frame.
    SendMouse(b.button, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(b.button->IsHovering());

    Enter(b.button, {5, 5});
    ASSERT_TRUE(b.button->IsHovering());
    QImage hover = Render(*b.button);
    EXPECT_EQ(hover.pixel(0, 0), b.Light().rgb()) << "raised frame, top left";
    // The button is 80 by 30, so its last pixel is (79, 29). A raised frame is light at the top
    // left and dark at the bottom right.
    EXPECT_EQ(hover.pixel(79, 29), b.Dark().rgb()) << "raised frame, bottom right";

    // Once lit, holding the button keeps it lit; leaving clears it.
    SendMouse(b.button, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(b.button->IsHovering());
    Leave(b.button);
    EXPECT_FALSE(b.button->IsHovering());
    EXPECT_EQ(Render(*b.button).pixel(0, 0), b.Face().rgb());
}

TEST(ImageButton, PressedDrawsTheSunkenFrameAndShiftsTheImage)
{
    ButtonOnPage b("", {40, 40});
    b.button->SetIconHandles(SolidIcon(Qt::red, 16), QImage());
    // setDown sets the pressed state without a mouse event, so no click is emitted and no hover is
    // involved.
    b.button->setDown(true);
    QImage down = Render(*b.button);
    // Dark at the top left and light at the bottom right is the reverse of the hover frame.
    EXPECT_EQ(down.pixel(0, 0), b.Dark().rgb());
    EXPECT_EQ(down.pixel(39, 39), b.Light().rgb());
    EXPECT_EQ(BoundsOf(down, Qt::red).left(), 13);  // (40 - 16) / 2 + 1
    EXPECT_EQ(BoundsOf(down, Qt::red).top(), 13);

    // In check mode nothing shifts.
    b.button->SetCheckMode(true);
    // The button is still down here, so check mode alone brings the image back to (40 - 16) / 2 =
    // 12.
    QImage checked = Render(*b.button);
    EXPECT_EQ(BoundsOf(checked, Qt::red).left(), 12);
    EXPECT_EQ(BoundsOf(checked, Qt::red).top(), 12);
}

TEST(ImageButton, DoubleClickGivesTwoClicks)
{
    ButtonOnPage b;
    QSignalSpy clicks(b.button, &QAbstractButton::clicked);
    const QPoint p(5, 5);
    SendMouse(b.button, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(b.button, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    // Qt sends a double-click event in place of the second press. The button has to treat it as a
    // press, or the release that follows would have nothing to complete and only one click would
    // be counted.
    SendMouse(b.button, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(b.button, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ImageButton, DisablingMovesTheFocusToTheNextTabStop)
{
    QWidget page;
    auto* before = new QLineEdit(&page);
    auto* button = new CImageButton(&page);
    auto* after = new QLineEdit(&page);
    button->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(before, button);
    QWidget::setTabOrder(button, after);
    page.show();
    page.activateWindow();
    // QApplication::focusWidget() reports a widget only while the application has an active
    // window, so the focus checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    // Even when another control has the focus.
    before->setFocus();
    // The focus sits on the field before the button, yet disabling the button still moves it to
    // the field after it.
    button->setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget(), after);

    button->setEnabled(true);
    button->setFocus();
    // This time the button itself holds the focus when it is disabled, and the result must be the
    // same.
    button->setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget(), after);

    // With no other tab stop the page itself takes it.
    after->setEnabled(false);
    before->setEnabled(false);
    // Both edits are disabled first, so the button is the only tab stop left on the page when it
    // is disabled in turn.
    button->setEnabled(true);
    button->setFocus();
    button->setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget(), &page);
    EXPECT_FALSE(button->hasFocus());
}

TEST(ImageButton, GreyAndDimmedIconsByPixel)
{
    // Format_ARGB32 stores colour without multiplying it by alpha. The fully transparent pixel
    // therefore keeps 200, 100, 4, which lets the test see its colour change while alpha stays 0.
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));
    source.setPixel(1, 0, qRgba(255, 255, 255, 255));
    source.setPixel(2, 0, qRgba(200, 100, 4, 255));
    source.setPixel(3, 0, qRgba(200, 100, 4, 0));  // masked out: colour changes, mask kept
    const QImage grey = CImageButton::MakeGrayIcon(source);
    const QImage dim = CImageButton::MakeDimmedIcon(source);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(255, 255, 255, 255));
    // The sum is 118.956 and the expected 118 shows that it is cut off, not rounded.
    EXPECT_EQ(grey.pixel(2, 0), qRgba(118, 118, 118, 255));  // 59.8 + 58.7 + 0.456
    EXPECT_EQ(grey.pixel(3, 0), qRgba(118, 118, 118, 0));
    EXPECT_EQ(dim.pixel(0, 0), qRgba(0, 0, 0, 255));
    // Dimming leaves three quarters of each channel: 255 gives 191.25, cut to 191, and 200, 100, 4
    // give 150, 75, 3. Alpha is untouched.
    EXPECT_EQ(dim.pixel(1, 0), qRgba(191, 191, 191, 255));
    EXPECT_EQ(dim.pixel(2, 0), qRgba(150, 75, 3, 255));
    EXPECT_EQ(source.pixel(2, 0), qRgba(200, 100, 4, 255)) << "source unchanged";

    // The factor is the share taken away, so 0 changes nothing and 1.0 gives black. A factor above
    // 1, such as 1.5, is ignored and the colour comes back as it was.
    EXPECT_EQ(CImageButton::ScaleColor(qRgb(200, 100, 4), 0), qRgb(200, 100, 4));
    EXPECT_EQ(CImageButton::ScaleColor(qRgb(200, 100, 4), 1.5), qRgb(200, 100, 4));
    EXPECT_EQ(CImageButton::ScaleColor(qRgb(200, 100, 4), 1.0), qRgb(0, 0, 0));
}

TEST(ImageButton, RestIconShowsAtRestAndTheActiveOneOnHover)
{
    ButtonOnPage b("", {40, 40});
    // Only the active icon is passed; the button derives the rest icon from it. The colour 200,
    // 100, 4 dims to 150, 75, 3, so each state can be told apart by exact colour.
    ASSERT_EQ(b.button->SetIconHandles(SolidIcon(QColor(200, 100, 4), 16), CImageButton::kRestDimmed), 0);
    EXPECT_GT(CountColor(Render(*b.button), QColor(150, 75, 3)), 200);
    Enter(b.button, {5, 5});
    const QImage hover = Render(*b.button);
    EXPECT_EQ(CountColor(hover, QColor(150, 75, 3)), 0);
    EXPECT_EQ(CountColor(hover, QColor(200, 100, 4)), 16 * 16);

    // A null active image is accepted with result 0 and clears the icon, even when a derived rest
    // icon is requested.
    EXPECT_EQ(b.button->SetIconHandles(QImage(), CImageButton::kRestGray), 0);
    EXPECT_TRUE(b.button->ActiveImage().isNull());
}

TEST(ImageButton, ConvertAndStartPutTheIconAboveTheCaption)
{
    for (const char* caption : {"Convert", "Start"}) {
        ButtonOnPage b(caption, {90, 60});
        b.button->SetIconHandles(SolidIcon(Qt::red), QImage());
        ASSERT_EQ(b.button->SetImageAlignment(1, true), 0);

        QRect captionRect = b.button->rect();
        // ComputeImageRect returns the image rectangle and also narrows the caption rectangle
        // passed to it. For a 32 pixel icon in 90 by 60, x is (90 - 32) / 2 = 29 and y is 3; the
        // caption keeps rows 32 to 59.
        const QRect image = b.button->ComputeImageRect(true, b.button->rect(), captionRect, false, {32, 32});
        EXPECT_EQ(image.topLeft(), QPoint(29, 3)) << caption;
        EXPECT_EQ(captionRect, QRect(0, 32, 90, 28)) << caption;
        // A fresh rectangle is needed because the call above has already cut captionRect down.
        QRect pressedCaption = b.button->rect();
        EXPECT_EQ(b.button->ComputeImageRect(true, b.button->rect(), pressedCaption, true, {32, 32}).topLeft(),
                  QPoint(30, 4));

        const QImage rest = Render(*b.button);
        EXPECT_EQ(BoundsOf(rest, Qt::red), QRect(29, 3, 32, 32)) << caption;
        b.button->setDown(true);
        const QImage down = Render(*b.button);
        EXPECT_EQ(BoundsOf(down, Qt::red), QRect(30, 4, 32, 32)) << caption;
        // The caption sits below the icon.
        const QColor text = b.button->palette().color(QPalette::ButtonText);
        // The icon covers rows 3 to 34, so no caption pixel may appear above row 35.
        EXPECT_EQ(CountColor(rest, text, QRect(0, 0, 90, 35)), 0) << caption;
        EXPECT_GT(CountColor(rest, text, QRect(0, 35, 90, 25)), 0) << caption;
    }
}

TEST(ImageButton, ImagePlacementByAlignmentWithoutCaption)
{
    // In 60 by 40 a centred 16 pixel image lies at (60 - 16) / 2 = 22 and (40 - 16) / 2 = 12.
    // Alignments 0 and 1 centre it both ways, 2 puts it at the top and 3 in the top left corner.
    ButtonOnPage b("", {60, 40});
    struct Case {
        int alignment;
        QPoint topLeft;
    } cases[] = {{0, {22, 12}}, {1, {22, 12}}, {2, {22, 0}}, {3, {0, 0}}};
    for (const Case& c : cases) {
        ASSERT_EQ(b.button->SetImageAlignment(c.alignment, false), 0);
        QRect caption = b.button->rect();
        EXPECT_EQ(b.button->ComputeImageRect(false, b.button->rect(), caption, false, {16, 16}).topLeft(), c.topLeft)
            << "alignment " << c.alignment;
        // Without a caption the rectangle passed in comes back unchanged for all four alignments.
        EXPECT_EQ(caption, b.button->rect());
    }
    // With a caption: left of it, and right of it.
    b.button->SetImageAlignment(0, false);
    QRect caption = b.button->rect();
    EXPECT_EQ(b.button->ComputeImageRect(true, b.button->rect(), caption, false, {16, 16}).topLeft(), QPoint(3, 12));
    // The image starts 3 pixels in and is 16 wide, so the caption begins at 3 + 16 = 19.
    EXPECT_EQ(caption.left(), 19);
    b.button->SetImageAlignment(2, false);
    caption = b.button->rect();
    // On the right the same margin gives 60 - 16 - 3 = 41, and the caption fills the 38 pixels
    // from 3 up to the image.
    EXPECT_EQ(b.button->ComputeImageRect(true, b.button->rect(), caption, false, {16, 16}).topLeft(), QPoint(41, 12));
    EXPECT_EQ(caption, QRect(3, 0, 38, 40));
}

TEST(ImageButton, SettersRefuseOutOfRangeValues)
{
    ButtonOnPage b("", {60, 40});
    b.button->SetImageAlignment(3, false);
    // A refused alignment returns a nonzero code, here 4, and leaves the earlier setting in force.
    EXPECT_EQ(b.button->SetImageAlignment(4, false), 4);
    QRect caption = b.button->rect();
    EXPECT_EQ(b.button->ComputeImageRect(false, b.button->rect(), caption, false, {16, 16}).topLeft(), QPoint(0, 0))
        << "alignment 3 kept";

    EXPECT_EQ(b.button->SetPressOffset(1, false), 0);
    EXPECT_EQ(b.button->ComputeImageRect(false, b.button->rect(), caption, true, {16, 16}).topLeft(), QPoint(0, 2));
    // The refused 2 returns 6, and the pressed image stays at (0, 2), where the accepted offset of
    // 1 had put it.
    EXPECT_EQ(b.button->SetPressOffset(2, false), 6);
    EXPECT_EQ(b.button->ComputeImageRect(false, b.button->rect(), caption, true, {16, 16}).topLeft(), QPoint(0, 2));
}

TEST(ImageButton, CheckModeFromTheTemplateTypeAndCheckMessages)
{
    ButtonOnPage b;
    b.button->SetCheck(1, false);
    EXPECT_FALSE(b.button->GetCheck()) << "outside check mode nothing changes";

    b.button->PreSubclassWindow(3);  // an automatic check box
    ASSERT_TRUE(b.button->CheckMode());
    // A value of 2 checks the button while 3 clears it, so the message value is not simply tested
    // for being nonzero.
    b.button->OnSetCheck(2);
    EXPECT_TRUE(b.button->GetCheck());
    b.button->OnSetCheck(3);
    EXPECT_FALSE(b.button->GetCheck());
    b.button->click();
    EXPECT_TRUE(b.button->GetCheck());
    b.button->click();
    EXPECT_FALSE(b.button->GetCheck());

    ButtonOnPage d;
    // Template type 1 makes a default push button and must not switch on check mode.
    d.button->PreSubclassWindow(1);
    EXPECT_TRUE(d.button->IsDefaultButton());
    EXPECT_FALSE(d.button->CheckMode());
}

TEST(ImageButton, ClickOpensItsAddressAndPlaysItsSounds)
{
    QStringList opened, sounds;
    // The setter hands back the hook it replaces, which is kept so that it can be installed again
    // at the end.
    auto oldOpen = platform::SetDesktopOpenHook([&](const QString& t) {
        opened << t;
        return true;
    });
    auto oldSound = platform::SetSoundHook([&](const QString& n) { sounds << n; });
    {
        ButtonOnPage b;
        b.button->SetUrl(QString(300, 'a'));
        b.button->SetHoverSound("hover");
        b.button->SetClickSound("click");
        Enter(b.button, {5, 5});
        b.button->click();
        ASSERT_EQ(opened.size(), 1);
        // The address of 300 characters is cut to 259 before it reaches the desktop hook.
        EXPECT_EQ(opened[0].size(), 259);
        // The enter event plays the hover sound once and the click adds its own after it, so the
        // list checks both order and count.
        EXPECT_EQ(sounds, QStringList({"hover", "click"}));
    }
    platform::SetDesktopOpenHook(oldOpen);
    platform::SetSoundHook(oldSound);
}

TEST(ImageButton, IconsByResourceIdAlsoFromAWorker)
{
    // 141 start, 146 stop; 999 does not exist.
    auto previous = platform::SetIconProvider([](int id) {
        if (id == 141)
            return SolidIcon(Qt::green, 32);
        if (id == 146)
            return SolidIcon(Qt::red, 24);
        return QImage();
    });
    {
        ButtonOnPage b("Convert", {90, 60});
        // An id of 0 for the second icon means no rest image, as the null check below confirms.
        EXPECT_EQ(b.button->SetIcon(141, 0), 0);
        EXPECT_EQ(b.button->ActiveImage().size(), QSize(32, 32));
        EXPECT_TRUE(b.button->RestImage().isNull());
        // The 32 pixel icon is brought to the requested 16 by 16, while a size of 0 by 0 keeps the
        // second icon at its own 24 by 24.
        EXPECT_EQ(b.button->SetIconFromResource(141, 16, 16, 146, 0, 0), 0);
        EXPECT_EQ(b.button->ActiveImage().size(), QSize(16, 16));
        EXPECT_EQ(b.button->RestImage().size(), QSize(24, 24));
        EXPECT_EQ(b.button->SetIcon(999, 0), 0) << "an absent icon is no failure";
        EXPECT_TRUE(b.button->ActiveImage().isNull());

        // The lookup of 999 cleared the icon, so green is loaded again to give the worker's change
        // a known starting point.
        b.button->SetIcon(141, 0);
        // Joining guarantees that the request has been posted before the check. It stays queued
        // because this thread runs no event loop until sendPostedEvents.
        std::thread([&] { b.button->PostIcon(146, 0); }).join();
        EXPECT_EQ(b.button->ActiveImage().pixel(0, 0), QColor(Qt::green).rgba()) << "not before the GUI thread runs";
        QCoreApplication::sendPostedEvents(b.button);
        EXPECT_EQ(b.button->ActiveImage().pixel(0, 0), QColor(Qt::red).rgba());
    }
    platform::SetIconProvider(previous);
}

TEST(ImageButton, DisabledCaptionIsEmbossed)
{
    ButtonOnPage b("Remove");
    b.button->setEnabled(false);
    const QImage image = Render(*b.button);
    // The button is neither hovered nor down, the two states whose frames use these same colours.
    // Both shades are expected from the caption, drawn once light and once dark.
    EXPECT_GT(CountColor(image, b.Light()), 0);
    EXPECT_GT(CountColor(image, b.Dark()), 0);
}

}  // namespace
