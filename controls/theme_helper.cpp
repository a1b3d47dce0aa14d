#include "theme_helper.h"

CThemeHelper::CThemeHelper() : m_library(platform::LoadThemeLibrary()) {}

CThemeHelper::~CThemeHelper() = default;

template <typename Fn>
Fn CThemeHelper::GetProc(Fn platform::ThemeLibrary::*entry, Fn fallback) const
{
    if (m_library && (*m_library).*entry)
        return (*m_library).*entry;
    return fallback;
}

platform::ThemeData* CThemeHelper::OpenThemeData(QWidget* widget, const QString& classList)
{
    auto fn = GetProc(&platform::ThemeLibrary::openThemeData,
                      decltype(platform::ThemeLibrary::openThemeData)(
                          [](QWidget*, const QString&) -> platform::ThemeData* { return nullptr; }));
    return fn(widget, classList);
}

long CThemeHelper::CloseThemeData(platform::ThemeData* theme)
{
    auto fn = GetProc(&platform::ThemeLibrary::closeThemeData,
                      decltype(platform::ThemeLibrary::closeThemeData)(
                          [](platform::ThemeData*) { return platform::kThemeFail; }));
    return fn(theme);
}

long CThemeHelper::DrawThemeBackground(platform::ThemeData* theme, QWidget* widget, QPainter* painter, int part,
                                       int state, const QRect& rect, const QRect* clip)
{
    if (m_library && m_library->drawThemeParentBackground && widget)
        m_library->drawThemeParentBackground(widget, painter, rect);
    auto fn = GetProc(&platform::ThemeLibrary::drawThemeBackground,
                      decltype(platform::ThemeLibrary::drawThemeBackground)(
                          [](platform::ThemeData*, QPainter*, int, int, const QRect&, const QRect*) {
                              return platform::kThemeFail;
                          }));
    return fn(theme, painter, part, state, rect, clip);
}

bool CThemeHelper::IsAppThemed()
{
    auto fn = GetProc(&platform::ThemeLibrary::isAppThemed,
                      decltype(platform::ThemeLibrary::isAppThemed)([] { return false; }));
    return fn();
}
