/*
 * Exercises the themed button at two levels: the mapping from button flags to a theme state
 * number, and real painting, judged by what a recording theme library was asked and by the colour
 * of the corner pixel. Where a test needs a library, it installs the loader before it builds the
 * CThemeHelper, then hands the helper to the button. The last test asks the helper directly what
 * it answers when no library can be had.
 */
#include "controls/themed_button.h"

#include "tests/controls/pixels.h"
#include "controls/theme_helper.h"

#include <QApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ThemeLibrary;

TEST(ThemedButton, StateTable)
{
    struct Case {
        bool def, toolbar, flatBorder, hover, pressed, disabled;
        // The rows fix the precedence: disabled (4) beats pressed (3), pressed beats hover (2),
        // and hover beats default (5). The last row sets everything except toolbar and still gives
        // 4.
        int state;
    } cases[] = {
        {false, false, false, false, false, false, 1},
        {true, false, false, false, false, false, 5},
        {true, true, false, false, false, false, 1},  // toolbar style: defaulted only with a flat border
        {true, true, true, false, false, false, 5},
        {true, false, false, true, false, false, 2},
        {false, false, false, true, true, false, 3},
        {false, false, false, true, false, true, 4},  // disabled even while the mouse is over it
        {true, false, true, true, true, true, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CThemedButton::ThemeState(c.def, c.toolbar, c.flatBorder, c.hover, c.pressed, c.disabled), c.state)
            << "default " << c.def << " toolbar " << c.toolbar << " flatBorder " << c.flatBorder << " hover "
            << c.hover << " pressed " << c.pressed << " disabled " << c.disabled;
    }
}

// A library that records what the buttons ask of it.
struct RecordingTheme {
    // Its address serves as a theme handle that is not null; the entries below do not read through
    // it.
    int dummy = 0;
    bool themed = true;
    bool canOpen = true;
    std::vector<QString> opened;
    std::vector<int> states;
    int closed = 0;
    int parentPaints = 0;
    platform::ThemeLibraryLoader previous;

    explicit RecordingTheme(bool withAllEntries = true)
    {
        auto lib = std::make_shared<ThemeLibrary>();
        // The entries capture this, so the recorder must stay at one address and outlive any
        // helper that may still call them. The tests declare it before the helper and the page, so
        // it is destroyed last.
        lib->openThemeData = [this](QWidget*, const QString& cls) {
            opened.push_back(cls);
            return canOpen ? reinterpret_cast<platform::ThemeData*>(&dummy) : nullptr;
        };
        lib->closeThemeData = [this](platform::ThemeData*) {
            ++closed;
            return platform::kThemeOk;
        };
        lib->drawThemeBackground = [this](platform::ThemeData*, QPainter*, int, int state, const QRect&,
                                          const QRect*) {
            states.push_back(state);
            return platform::kThemeOk;
        };
        lib->drawThemeParentBackground = [this](QWidget*, QPainter*, const QRect&) {
            ++parentPaints;
            return platform::kThemeOk;
        };
        // Read at call time, so a test can flip themed after the library has been handed out.
        lib->isAppThemed = [this] { return themed; };
        if (!withAllEntries)
            lib->isAppThemed = nullptr;
        previous = platform::SetThemeLibraryLoader([lib] { return lib; });
    }
    ~RecordingTheme() { platform::SetThemeLibraryLoader(previous); }
};

struct Page {
    QWidget page;
    CThemedButton* button = new CThemedButton(&page);
    Page()
    {
        page.resize(200, 100);
        button->setGeometry(10, 10, 80, 30);
        button->setText("Start");
    }
    void Hover()
    {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
        QApplication::sendEvent(button, &e);
    }
};

TEST(ThemedButton, ThemedPaintsAskForHotPressedAndDisabledStates)
{
    RecordingTheme theme;
    CThemeHelper helper;
    Page p;
    p.button->SetThemeHelper(&helper);
    EXPECT_FALSE(p.button->FlatBorder());

    Render(*p.button);
    p.Hover();
    Render(*p.button);
    p.button->setDown(true);
    Render(*p.button);
    p.button->setDown(false);
    p.button->setEnabled(false);
    // Another enter event is sent once the button is disabled, and state 4 must still win over
    // hover.
    p.Hover();
    Render(*p.button);
    EXPECT_EQ(theme.states, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(theme.opened.front(), "BUTTON");
    EXPECT_EQ(theme.closed, 4);
    EXPECT_EQ(theme.parentPaints, 4) << "the parent's background goes under each face";

    p.button->SetToolbarStyle(true);
    Render(*p.button);
    EXPECT_EQ(theme.opened.back(), "TOOLBAR");
}

TEST(ThemedButton, UnthemedOrMissingLibraryGivesFramesOnHover)
{
    for (int variant = 0; variant < 3; ++variant) {
        // 0: library says unthemed; 1: its IsAppThemed entry is missing; 2: no loader at all.
        RecordingTheme theme(variant != 1);
        theme.themed = false;
        CThemeHelper helper;
        Page p;
        // Passing a null helper still turns the flat border on, unlike not calling SetThemeHelper
        // at all, which the next test covers.
        p.button->SetThemeHelper(variant == 2 ? nullptr : &helper);
        EXPECT_TRUE(p.button->FlatBorder()) << variant;
        p.Hover();
        const QImage image = Render(*p.button);
        // With the flat border on, hovering draws a frame whose light edge covers the top left
        // corner.
        EXPECT_EQ(image.pixel(0, 0), p.button->palette().color(QPalette::Light).rgb()) << variant;
        EXPECT_TRUE(theme.states.empty()) << variant;
    }
}

TEST(ThemedButton, WithoutAThemeLoaderTheButtonShowsNoFrameAtAll)
{
    Page p;
    p.Hover();
    // Without this check a lost enter event would also give a plain corner.
    ASSERT_TRUE(p.button->IsHovering());
    EXPECT_EQ(Render(*p.button).pixel(0, 0), p.button->palette().color(QPalette::Button).rgb());
}

TEST(ThemedButton, StylesSwitchedOffLaterLeavesNoHoverFrames)
{
    RecordingTheme theme;
    CThemeHelper helper;
    Page p;
    p.button->SetThemeHelper(&helper);
    // Must come after SetThemeHelper: an application already unthemed at that call gets the flat
    // border and a hover frame, as in variant 0 above.
    theme.themed = false;
    p.Hover();
    EXPECT_EQ(Render(*p.button).pixel(0, 0), p.button->palette().color(QPalette::Button).rgb());
    EXPECT_TRUE(theme.states.empty());
}

TEST(ThemedButton, ThemeDataThatCannotBeOpenedFallsBackToTheColourFillWithoutBorder)
{
    RecordingTheme theme;
    // The application still counts as themed, so the flat border stays off and hovering brings no
    // frame.
    theme.canOpen = false;
    CThemeHelper helper;
    Page p;
    p.button->SetThemeHelper(&helper);
    p.Hover();
    const QImage image = Render(*p.button);
    EXPECT_EQ(image.pixel(0, 0), p.button->palette().color(QPalette::Button).rgb());
    EXPECT_TRUE(theme.states.empty());
}

TEST(ThemeHelper, MissingLibraryUsesEveryFallback)
{
    auto previous = platform::SetThemeLibraryLoader([] { return std::shared_ptr<const ThemeLibrary>(); });
    CThemeHelper helper;
    QWidget w;
    EXPECT_FALSE(helper.IsLoaded());
    EXPECT_FALSE(helper.IsAppThemed());
    EXPECT_EQ(helper.OpenThemeData(&w, "BUTTON"), nullptr);
    EXPECT_EQ(helper.CloseThemeData(nullptr), platform::kThemeFail);
    EXPECT_EQ(helper.DrawThemeBackground(nullptr, &w, nullptr, 1, 1, QRect(), nullptr), platform::kThemeFail);
    // Restored by hand, so the checks above are EXPECT: a failing ASSERT would return early and
    // leave the empty loader to later tests.
    platform::SetThemeLibraryLoader(previous);
}

}  // namespace
