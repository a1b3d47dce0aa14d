// The main window offscreen: its skin at the exact pixel sizes, the rounded
// outline, every hit area clicked through the window as the user clicks, the
// busy state, the key filter and autorun.
#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/gui/main_dialog.h"
#include "app/gui/monitor_page.h"
#include "platform/gui/busy_event.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/user_feedback.h"
#include "tests/app/job_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace jobtest;

// Control ids in the window's template. The marker of a page is kFirstMarker + page - 1, so page 3
// (Options) has 1017.
enum : int {
    kMinimizeHover = 1005,
    kCloseHover = 1007,
    kFirstMarker = 1015,
};

// One menu entry: its page and the ids of its two pictures, which lie on the same spot, so showing
// or hiding the hover picture is what changes the look.
struct Entry {
    int page;
    int normalControl, hoverControl;
};
// Entry 1 is this build's edition (TIFF).
const Entry kEntries[] = {
    {CMainDialog::kFileList, 1074, 1075},
    {CMainDialog::kMonitor, 1103, 1104},
    {CMainDialog::kOptions, 1052, 1053},
    {CMainDialog::kAbout, 1021, 1022},
};

// Ignores the length asked for and rests 5 ms, so a monitoring run with a one-second interval goes
// round quickly and notices a stop soon, without spinning.
struct ShortSleeper : ISleeper {
    void Sleep(int) override { QThread::msleep(5); }
};

class MainDialogTest : public ::testing::Test {
protected:
    std::string root = NewFolder("main");
    // Requests for message boxes not yet checked. ExpectBusyMessage empties it; a test that
    // expects no message checks that it is empty.
    std::vector<platform::MessageBoxRequest> messages;

    // Runs before a window is made, because the window already reads the settings file while it is
    // built.
    void SetUp() override
    {
        theApp.m_szSettingsPath = root + "Settings.ini";
        // Starts at a value other than the expected 5, so the check in the skin test proves that
        // the window sets the code itself.
        theApp.m_nOutputTypeCode = 0;
        // The hook records the request and answers Ok at once, so no box opens and blocks the
        // test.
        platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& r) {
            messages.push_back(r);
            return QMessageBox::Ok;
        });
    }
    // The hook holds a pointer to this fixture, so it must go before the fixture does.
    void TearDown() override { platform::SetMessageBoxHook({}); }

    CSettingsFile Settings() { return CSettingsFile(theApp.m_szSettingsPath); }

    // Takes the window over and hands it back shown. Without an argument each call builds a new
    // one. The wait matters because Click and Hover need a native window that is really on screen.
    // EXPECT is used since ASSERT cannot stand in a function that returns a value.
    static std::unique_ptr<CMainDialog> Shown(std::unique_ptr<CMainDialog> d = std::make_unique<CMainDialog>())
    {
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }

    // Through the window, so that whatever lies under the point gets the
    // press, as with a real mouse.
    static void Click(CMainDialog& d, QPoint at) { QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, at); }
    static void Hover(CMainDialog& d, QPoint at) { QTest::mouseMove(d.windowHandle(), at); }
    // Asks isHidden rather than isVisible: it tells the control's own state, which also holds
    // while the window around it has not been shown yet, as at the start of the autorun test.
    static bool Shows(const CMainDialog& d, int id) { return !platform::FindControl(&d, id)->isHidden(); }

    // Goes over five markers although ShownPages knows four pages, so marker 1019 showing by
    // mistake would turn up in the list too.
    static std::vector<int> ShownMarkers(const CMainDialog& d)
    {
        std::vector<int> shown;
        for (int k = 0; k < 5; ++k) {
            if (Shows(d, kFirstMarker + k))
                shown.push_back(kFirstMarker + k);
        }
        return shown;
    }
    static std::vector<int> ShownPages(const CMainDialog& d)
    {
        std::vector<int> shown;
        for (int page = 1; page <= 4; ++page) {
            if (!d.PageWidget(page)->isHidden())
                shown.push_back(page);
        }
        return shown;
    }

    // Expects exactly one message since the last check and then clears the list, so calls can
    // follow one another and each sees only its own message. With a wrong count the assertion
    // leaves before the clearing, and only this helper ends, not the test.
    void ExpectBusyMessage(const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Converting, don't allow this operation.");
        EXPECT_EQ(messages[0].caption, "Tessaline");
        EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
        messages.clear();
    }
};

TEST_F(MainDialogTest, TheSkinHasItsPixelSizesAndTheWindowItsRoundedOutline)
{
    auto d = Shown();
    EXPECT_EQ(d->size(), QSize(773, 530));
    EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(d->windowTitle(), "Tessaline");
    EXPECT_FALSE(d->windowIcon().isNull());
    EXPECT_EQ(d->PageFrame()->geometry(), QRect(170, 59, 594, 456));
    EXPECT_EQ(theApp.m_nOutputTypeCode, 5);

    // The pieces close up around the page frame: 170 + 594 + 9 = 773 across, and 59 + 456 + 15 =
    // 530 down. 1005 and 1006 share a place, as do 1007 and 1008, being the two looks of one
    // button.
    const struct {
        int id;
        QRect rect;
    } pictures[] = {
        {1000, {0, 0, 773, 59}},    {1020, {0, 57, 170, 288}},  {1121, {0, 310, 170, 220}},
        {1001, {764, 49, 9, 467}},  {1002, {170, 515, 603, 15}}, {1006, {698, 0, 30, 22}},
        {1005, {698, 0, 30, 22}},   {1008, {728, 0, 30, 22}},   {1007, {728, 0, 30, 22}},
        {1015, {155, 62, 15, 18}},  {1019, {155, 257, 15, 18}},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.id);
        auto* label = qobject_cast<QLabel*>(platform::FindControl(d.get(), p.id));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pixmap().size(), p.rect.size());
        EXPECT_EQ(label->size(), p.rect.size());
        EXPECT_EQ(label->x(), p.rect.x());
        EXPECT_NEAR(label->y(), p.rect.y(), 1);  // dialog units rounded at the design font
    }
    // Both pictures of an entry must sit at the corner of its hot area; otherwise the entry would
    // seem to jump on hover or be clickable beside its picture.
    for (const Entry& e : kEntries) {
        for (int id : {e.normalControl, e.hoverControl}) {
            SCOPED_TRACE(id);
            auto* label = qobject_cast<QLabel*>(platform::FindControl(d.get(), id));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->pixmap().size(), QSize(135, 35));
            EXPECT_EQ(label->pos(), d->MenuRect(e.page).topLeft());
        }
    }

    // Clear outside the 15 x 15 corner ellipses, painted just inside them.
    const QImage shot = d->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Asserted, since the pixels below are read by fixed coordinates and must lie within the
    // image.
    ASSERT_EQ(shot.size(), QSize(773, 530));
    // The corner circle has radius 7.5 about (7.5, 7.5). The middle of pixel (1, 0) is about 9.2
    // away from it, so it is clear; that of (7, 0) is 7 away, so it is painted.
    for (QPoint outside : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(772, 0), QPoint(0, 529), QPoint(772, 529)})
        EXPECT_EQ(qAlpha(shot.pixel(outside)), 0) << outside.x() << "," << outside.y();
    for (QPoint inside : {QPoint(7, 0), QPoint(0, 7), QPoint(4, 4), QPoint(765, 0), QPoint(768, 525), QPoint(386, 529)})
        EXPECT_EQ(qAlpha(shot.pixel(inside)), 255) << inside.x() << "," << inside.y();
    // QRect's bottomRight is the last pixel inside, here (763, 514), so the pixel read is (761,
    // 512): the page must fill the frame with white nearly to its corner.
    EXPECT_EQ(shot.pixel(d->PageFrame()->geometry().bottomRight() - QPoint(2, 2)), qRgb(255, 255, 255));
}

TEST_F(MainDialogTest, AtTheDesignFontTheWindowIsCentredAndAtAnotherItSnapsToThePixelLayoutInTheCorner)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // Never shown: the place is settled by the constructor alone.
        CMainDialog d;
        EXPECT_EQ(d.geometry().center(), screen.center());
    }
    for (double scale : {1.25, 0.8}) {
        SCOPED_TRACE(scale);
        // The scale is a global setting that counts while the window is built. It goes back to 1.0
        // at once, so that later dialogs are built at the design font again.
        platform::SetDialogFontScale(scale);
        CMainDialog d;
        platform::SetDialogFontScale(1.0);
        EXPECT_EQ(d.geometry(), QRect(0, 0, 773, 530));
        // No tolerance here, unlike at the design font: once snapped, the pictures sit on their
        // exact pixels.
        EXPECT_EQ(platform::FindControl(&d, 1121)->geometry(), QRect(0, 310, 170, 220));
        EXPECT_EQ(platform::FindControl(&d, 1008)->geometry(), QRect(728, 0, 30, 22));
        EXPECT_EQ(d.PageFrame()->geometry(), QRect(170, 59, 594, 456));
        // The texts and hot areas scale back to about their design places.
        const QRect first = d.MenuRect(CMainDialog::kFileList), last = d.MenuRect(CMainDialog::kAbout);
        EXPECT_NEAR(first.x(), 15, 1);
        EXPECT_NEAR(first.y(), 49, 1);
        EXPECT_NEAR(first.width(), 135, 2);
        EXPECT_NEAR(last.y(), 195, 2);
        EXPECT_NEAR(d.DragBarRect().width(), 698, 2);
    }
}

// The skin is drawn at fixed pixels: the size hints a window manager reads
// for maximize or resize (a key, a tiling layout) leave nothing to stretch.
TEST_F(MainDialogTest, TheWindowKeepsItsSkinSizeAgainstTheWindowManager)
{
    for (double scale : {1.0, 1.25, 0.8}) {
        SCOPED_TRACE(scale);
        platform::SetDialogFontScale(scale);
        auto d = Shown();
        platform::SetDialogFontScale(1.0);
        // Equal minimum and maximum sizes are what makes the window fixed.
        EXPECT_EQ(d->minimumSize(), QSize(773, 530));
        EXPECT_EQ(d->maximumSize(), QSize(773, 530));
        ASSERT_NE(d->windowHandle(), nullptr);
        // The native window carries the hints that the window manager reads, so the limit must
        // have reached it and not just the widget.
        EXPECT_EQ(d->windowHandle()->maximumSize(), QSize(773, 530));
        // A size asked for by the program is held to the same limits.
        d->resize(1000, 700);
        EXPECT_EQ(d->size(), QSize(773, 530));
    }
}

TEST_F(MainDialogTest, EachEntryShowsItsPageWithItsMarkerAndItsHoverPicture)
{
    auto d = Shown();
    EXPECT_EQ(d->CurrentPage(), CMainDialog::kFileList);
    EXPECT_EQ(ShownPages(*d), std::vector<int>{CMainDialog::kFileList});
    EXPECT_EQ(ShownMarkers(*d), std::vector<int>{kFirstMarker});

    // From the last entry backwards, so every click is a switch.
    for (auto e = std::rbegin(kEntries); e != std::rend(kEntries); ++e) {
        SCOPED_TRACE(e->page);
        const QPoint centre = d->MenuRect(e->page).center();
        Hover(*d, centre);
        EXPECT_TRUE(Shows(*d, e->hoverControl));
        Click(*d, centre);
        EXPECT_EQ(d->CurrentPage(), e->page);
        EXPECT_EQ(ShownPages(*d), std::vector<int>{e->page});
        // For example the click on Monitor, page 2, must leave marker 1016 alone.
        EXPECT_EQ(ShownMarkers(*d), std::vector<int>{kFirstMarker + e->page - 1});
        EXPECT_TRUE(d->PageWidget(e->page)->isVisible());
        // The page is a child of the frame, so its place is compared with the frame's own
        // rectangle, which starts at (0, 0).
        EXPECT_EQ(d->PageWidget(e->page)->geometry(), d->PageFrame()->rect());
        // Over the page the window sees no move, so the picture stays; the
        // next move over the window hides it.
        Hover(*d, d->PageFrame()->geometry().center());
        EXPECT_TRUE(Shows(*d, e->hoverControl));
        // A point in the left column below the entries, within the window but on no hot area.
        Hover(*d, QPoint(85, 300));
        EXPECT_FALSE(Shows(*d, e->hoverControl));
        EXPECT_TRUE(Shows(*d, e->normalControl));
    }

    // The entry of the page shown does nothing.
    Click(*d, d->MenuRect(CMainDialog::kFileList).center());
    EXPECT_EQ(ShownPages(*d), std::vector<int>{CMainDialog::kFileList});
    EXPECT_EQ(ShownMarkers(*d), std::vector<int>{kFirstMarker});
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainDialogTest, MinimizeAndCloseWorkByTheirPictures)
{
    auto d = Shown();
    // The pointer goes straight from one button to the other, so a single move must both hide the
    // old hover picture and show the new one.
    Hover(*d, d->MinimizeRect().center());
    EXPECT_TRUE(Shows(*d, kMinimizeHover));
    EXPECT_FALSE(Shows(*d, kCloseHover));
    Hover(*d, d->CloseRect().center());
    EXPECT_FALSE(Shows(*d, kMinimizeHover));
    EXPECT_TRUE(Shows(*d, kCloseHover));

    Click(*d, d->MinimizeRect().center());
    EXPECT_TRUE(d->windowState() & Qt::WindowMinimized);
    // Hidden by the click itself: no further move came that could have hidden it.
    EXPECT_FALSE(Shows(*d, kMinimizeHover));
    d->showNormal();

    QSignalSpy finished(d.get(), &QDialog::finished);
    Click(*d, d->CloseRect().center());
    ASSERT_EQ(finished.count(), 1);
    // QDialog's own way of closing would give Rejected, so Accepted shows that the window ends
    // itself on purpose.
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(MainDialogTest, WhileBusyCloseTheWindowManagersCloseAndEveryEntryAreRefused)
{
    auto d = Shown();
    // Moves off the first page, so that the loop below tries the entry of the page shown as well
    // as the others.
    Click(*d, d->MenuRect(CMainDialog::kOptions).center());
    // State 1 starts the busy state and 0 ends it. sendEvent delivers at once, so the state can be
    // checked on the next line.
    QCoreApplication::sendEvent(d.get(), new platform::BusyEvent(1));
    ASSERT_TRUE(d->IsBusy());

    QSignalSpy finished(d.get(), &QDialog::finished);
    Click(*d, d->CloseRect().center());
    ExpectBusyMessage("close picture");
    // Goes in by the native window's close event, not by the hit area, so it tests a separate way
    // to the same refusal.
    d->windowHandle()->close();  // Alt+F4, the taskbar's close
    ExpectBusyMessage("window manager's close");
    EXPECT_FALSE(d->close());
    ExpectBusyMessage("close()");
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(d->isVisible());

    for (const Entry& e : kEntries) {  // the page shown too
        Click(*d, d->MenuRect(e.page).center());
        ExpectBusyMessage("entry");
        EXPECT_EQ(ShownPages(*d), std::vector<int>{CMainDialog::kOptions});
        // Options is page 3, hence the marker 1015 + 2 stays through every refused click.
        EXPECT_EQ(ShownMarkers(*d), std::vector<int>{kFirstMarker + 2});
    }

    // Minimizing and the drag strip still work.
    Click(*d, d->DragBarRect().center());
    EXPECT_TRUE(messages.empty());
    Click(*d, d->MinimizeRect().center());
    EXPECT_TRUE(d->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(messages.empty());
    d->showNormal();

    QCoreApplication::sendEvent(d.get(), new platform::BusyEvent(0));
    EXPECT_FALSE(d->IsBusy());
    Click(*d, d->MenuRect(CMainDialog::kAbout).center());
    EXPECT_EQ(ShownPages(*d), std::vector<int>{CMainDialog::kAbout});
    d->windowHandle()->close();
    // The one signal comes from this close; the three refused ones before it gave none.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainDialogTest, EnterAndEscapeDoNothingInThePagesButWorkInAMessageBoxAPageOwns)
{
    auto d = Shown();
    // Keyboard focus needs an active window, and no window manager can be relied on to activate
    // this one offscreen.
    QApplication::setActiveWindow(d.get());
    QSignalSpy finished(d.get(), &QDialog::finished);
    // A key that got through would press a page's default button, which may
    // open a modal dialog: close it, so that the fault fails the test instead
    // of hanging it.
    std::vector<std::string> modals;
    // A modal dialog runs its own event loop inside the key press, and timers go on firing there,
    // so the guard can close it from within and let the test continue.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals.push_back(modal->metaObject()->className());
            modal->close();
        }
    });
    guard.start(200);
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.page);
        Click(*d, d->MenuRect(e.page).center());
        QWidget* page = d->PageWidget(e.page);
        // Keys go to the focus widget first: a control of the page when it
        // has one, else the page itself.
        std::vector<QWidget*> targets;
        // Searches the whole tree below the page and keeps what a user could reach with Tab just
        // now.
        for (auto* w : page->findChildren<QWidget*>()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                targets.push_back(w);
        }
        if (targets.empty())
            targets.push_back(page);
        for (QWidget* target : targets) {
            target->setFocus();
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(target, key);
        }
        // Longer than the guard's 200 ms, so the guard has fired at least once before its list is
        // checked.
        QTest::qWait(250);
        EXPECT_EQ(modals, std::vector<std::string>{});
        EXPECT_EQ(finished.count(), 0);
        EXPECT_TRUE(page->isVisible());
    }
    // Must stop here: the guard would take the message boxes below for stray dialogs and close
    // them.
    guard.stop();

    const struct {
        Qt::Key key;
        QMessageBox::StandardButton result;
    } boxKeys[] = {{Qt::Key_Return, QMessageBox::Ok}, {Qt::Key_Escape, QMessageBox::Cancel}};
    for (const auto& k : boxKeys) {
        SCOPED_TRACE(k.key);
        QMessageBox box(QMessageBox::Question, "Tessaline", "Are you sure?", QMessageBox::Ok | QMessageBox::Cancel,
                        d->PageWidget(CMainDialog::kFileList));
        box.setDefaultButton(QMessageBox::Ok);
        // open returns at once, where exec would wait for an answer and the key press below would
        // never be sent.
        box.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // Both keys go to the OK button, so Escape giving Cancel shows that it travelled on to the
        // box. The window's key filter must therefore let keys pass in a box even when a page is
        // its parent.
        QTest::keyClick(box.button(QMessageBox::Ok), k.key);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), k.result);
    }
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(MainDialogTest, AutorunOpensBusyOnTheMonitorEntryUntilMonitoringEnds)
{
    const std::string in = root + "in/", out = root + "out/";
    CPathHelper().CreateFolders(in);
    CPathHelper().CreateFolders(out);
    // Written before the window is made, because its constructor decides about autorun.
    Settings().WriteInt("autorun", 1);
    Settings().WriteText("input", in);
    Settings().WriteText("doutput", out);
    Settings().WriteInt("runsec", 1);  // interval mode: monitoring goes on until stopped
    Settings().WriteText("second", "1");

    // Not shown yet: the window must be busy and on the monitor page before the run itself begins,
    // so no click can slip in between.
    auto d = std::make_unique<CMainDialog>();
    EXPECT_TRUE(d->IsBusy());
    EXPECT_EQ(d->CurrentPage(), CMainDialog::kMonitor);
    EXPECT_EQ(ShownPages(*d), std::vector<int>{CMainDialog::kMonitor});
    EXPECT_EQ(ShownMarkers(*d), std::vector<int>{kFirstMarker + 1});

    auto* monitor = static_cast<CMonitorPage*>(d->PageWidget(CMainDialog::kMonitor));
    // The run gets these two by pointer, so they must stay alive until it has ended; the wait
    // after Stop sees to that.
    ShortSleeper sleeper;
    FixedClock clock;
    // Has to come before the page is shown, since showing it starts the run, which would otherwise
    // use the real engine and pauses.
    monitor->SetEngineFactory([] { return std::make_unique<FakeEngine>(); });
    monitor->SetRunServices(&sleeper, &clock);
    d = Shown(std::move(d));
    ASSERT_TRUE(monitor->IsRunning());
    Click(*d, d->MenuRect(CMainDialog::kFileList).center());
    ExpectBusyMessage("entry 1 while monitoring");
    EXPECT_EQ(ShownPages(*d), std::vector<int>{CMainDialog::kMonitor});

    // Stop: the page tells the window that monitoring has ended.
    qobject_cast<QAbstractButton*>(platform::FindControl(monitor, CMonitorPage::kStart))->click();
    // The worker ends in its own time. The wait keeps handling events, so the page can learn of
    // the end and pass it on to the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor->IsRunning(); }, 5000));
    EXPECT_FALSE(d->IsBusy());
    Click(*d, d->MenuRect(CMainDialog::kFileList).center());
    EXPECT_EQ(ShownPages(*d), std::vector<int>{CMainDialog::kFileList});
    EXPECT_TRUE(messages.empty());
}

}  // namespace
