// The visual-styles library as a table of entries, drawn through QStyle. An
// entry may be absent and the whole library may be missing; callers keep
// their own fallbacks.
#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace platform {

struct ThemeData;  // opened for one widget and one class list

constexpr long kThemeOk = 0;
constexpr long kThemeFail = -2147467259L;  // the general failure code of the library

// Parts and states that the program draws.
constexpr int kThemePartPushButton = 1;
enum ThemePushButtonState {
    kThemeStateNormal = 1,
    kThemeStateHot = 2,
    kThemeStatePressed = 3,
    kThemeStateDisabled = 4,
    kThemeStateDefaulted = 5,
};

struct ThemeLibrary {
    std::function<ThemeData*(QWidget* widget, const QString& classList)> openThemeData;
    std::function<long(ThemeData* theme)> closeThemeData;
    std::function<long(ThemeData* theme, QPainter* painter, int part, int state, const QRect& rect,
                       const QRect* clip)>
        drawThemeBackground;
    std::function<long(QWidget* widget, QPainter* painter, const QRect& rect)> drawThemeParentBackground;
    std::function<bool()> isAppThemed;
};

// The library drawn with the application's QStyle; every entry present. The
// class lists "BUTTON" and "TOOLBAR" can be opened.
std::shared_ptr<ThemeLibrary> MakeStyleThemeLibrary();

// Binds the library; nullptr when it is missing. Tests install a loader that
// answers a library with entries taken out, or none; an empty loader restores
// the default. The replaced loader is answered.
std::shared_ptr<const ThemeLibrary> LoadThemeLibrary();
using ThemeLibraryLoader = std::function<std::shared_ptr<const ThemeLibrary>()>;
ThemeLibraryLoader SetThemeLibraryLoader(ThemeLibraryLoader loader);

}  // namespace platform
