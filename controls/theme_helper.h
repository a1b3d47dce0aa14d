// Binds the visual-styles library when the program starts drawing and offers
// the functions the buttons need, each with a fallback for a library (or an
// entry of it) that is missing.
#pragma once

#include "platform/gui/theme_library.h"

#include <memory>

class CThemeHelper {
public:
    CThemeHelper();
    virtual ~CThemeHelper();
    CThemeHelper(const CThemeHelper&) = delete;
    CThemeHelper& operator=(const CThemeHelper&) = delete;

    bool IsLoaded() const { return m_library != nullptr; }

    platform::ThemeData* OpenThemeData(QWidget* widget, const QString& classList);  // fallback nullptr
    long CloseThemeData(platform::ThemeData* theme);                                // fallback failure
    // Paints the parent's background under the rectangle first when the
    // library can and a widget is given, then the themed face.
    long DrawThemeBackground(platform::ThemeData* theme, QWidget* widget, QPainter* painter, int part,
                             int state, const QRect& rect, const QRect* clip);
    bool IsAppThemed();  // fallback false

private:
    std::shared_ptr<const platform::ThemeLibrary> m_library;
};
