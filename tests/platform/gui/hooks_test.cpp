/*
 * Swaps the outside effects of the GUI layer, such as opening targets, message boxes and sounds,
 * for hooks that record them, and draws themed faces into an image. Each setter returns the hook
 * it replaces, and the test hands that back when done. This order matters: the recording lambdas
 * capture local variables by reference and must not stay installed after the test returns.
 */
#include "platform/gui/desktop.h"
#include "platform/gui/theme_library.h"
#include "platform/gui/user_feedback.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The hook's answer becomes the result, so bad:thing is recorded and still fails. Empty and blank
// targets fail without reaching the hook, which leaves three recorded entries from five calls.
TEST(DesktopOpen, TargetsReachTheHookAndAnEmptyOneFails)
{
    QStringList opened;
    auto previous = platform::SetDesktopOpenHook([&](const QString& t) {
        opened << t;
        return !t.startsWith("bad");
    });
    EXPECT_TRUE(platform::OpenOnDesktop("https://example.org/a b"));
    EXPECT_TRUE(platform::OpenOnDesktop("/tmp/help.html"));
    EXPECT_FALSE(platform::OpenOnDesktop("bad:thing"));
    EXPECT_FALSE(platform::OpenOnDesktop(""));
    EXPECT_FALSE(platform::OpenOnDesktop("   "));
    platform::SetDesktopOpenHook(previous);
    EXPECT_EQ(opened, QStringList({"https://example.org/a b", "/tmp/help.html", "bad:thing"}));
}

TEST(UserFeedback, HooksReceiveMessageBoxesBeepsAndSounds)
{
    platform::MessageBoxRequest seen;
    // Returning No plays the user's answer, which ShowMessageBox passes on to its caller.
    auto oldBox = platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& r) {
        seen = r;
        return QMessageBox::No;
    });
    EXPECT_EQ(platform::ShowMessageBox(nullptr, "Text", QMessageBox::Yes | QMessageBox::No, QMessageBox::Question),
              QMessageBox::No);
    // No caption was given in this call, so the default one is filled in before the hook sees the
    // request.
    EXPECT_EQ(seen.caption, "Tessaline");
    EXPECT_EQ(seen.text, "Text");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    platform::ShowMessageBox(nullptr, "x", QMessageBox::Ok, QMessageBox::Warning, "Other");
    EXPECT_EQ(seen.caption, "Other");
    platform::SetMessageBoxHook(oldBox);

    std::vector<platform::BeepKind> beeps;
    auto oldBeep = platform::SetBeepHook([&](platform::BeepKind k) { beeps.push_back(k); });
    platform::Beep(platform::BeepKind::Warning);
    platform::SetBeepHook(oldBeep);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0], platform::BeepKind::Warning);

    QStringList sounds;
    auto oldSound = platform::SetSoundHook([&](const QString& n) { sounds << n; });
    platform::PlayNamedSound("hover.wav");
    // An empty name is dropped before the hook, so only one sound is recorded.
    platform::PlayNamedSound("");
    platform::SetSoundHook(oldSound);
    EXPECT_EQ(sounds, QStringList({"hover.wav"}));
}

TEST(ThemeLibrary, StyleLibraryOpensKnownClassesAndDrawsAFace)
{
    auto lib = platform::LoadThemeLibrary();
    ASSERT_TRUE(lib);
    QPushButton button;
    button.resize(60, 24);
    // An unknown class, or a known class without a widget, yields no theme.
    EXPECT_EQ(lib->openThemeData(&button, "SCROLLBAR"), nullptr);
    EXPECT_EQ(lib->openThemeData(nullptr, "BUTTON"), nullptr);
    for (const char* cls : {"BUTTON", "TOOLBAR"}) {
        platform::ThemeData* theme = lib->openThemeData(&button, cls);
        ASSERT_NE(theme, nullptr) << cls;
        QImage image(60, 24, QImage::Format_ARGB32);
        // A new QImage has undefined contents; filling it makes any painted pixel stand out.
        image.fill(Qt::transparent);
        QPainter p(&image);
        EXPECT_EQ(lib->drawThemeBackground(theme, &p, platform::kThemePartPushButton, platform::kThemeStatePressed,
                                           image.rect(), nullptr),
                  platform::kThemeOk);
        // An unsupported part is reported as a failure even though the theme itself is valid.
        EXPECT_EQ(lib->drawThemeBackground(theme, &p, 7, 1, image.rect(), nullptr), platform::kThemeFail);
        p.end();
        // The centre of the 60 x 24 face must no longer be transparent.
        EXPECT_NE(image.pixel(30, 12), QColor(Qt::transparent).rgba()) << cls << ": nothing drawn";
        // Each opened theme is closed within its own round, before the next class is opened.
        EXPECT_EQ(lib->closeThemeData(theme), platform::kThemeOk);
    }
}

// An empty pointer from the loader means no theme library. Loading must ask the current loader
// each time, since a result kept from either call would break the other expectation.
TEST(ThemeLibrary, LoaderSwitchStandsForAMissingLibrary)
{
    auto previous = platform::SetThemeLibraryLoader([] { return std::shared_ptr<const platform::ThemeLibrary>(); });
    EXPECT_EQ(platform::LoadThemeLibrary(), nullptr);
    platform::SetThemeLibraryLoader(previous);
    EXPECT_NE(platform::LoadThemeLibrary(), nullptr);
}

}  // namespace
