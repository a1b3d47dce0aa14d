/*
 * Forwards theme calls to function pointers of a shared library table, testing the table and then
 * the entry before each call, so that callers need no checks of their own.
 */
#include "controls/theme_helper.h"

CThemeHelper::CThemeHelper() : m_library(platform::LoadThemeLibrary()) {}

CThemeHelper::~CThemeHelper() = default;

platform::ThemeData* CThemeHelper::OpenThemeData(QWidget* widget, const QString& classList)
{
    if (m_library && m_library->openThemeData)
        return m_library->openThemeData(widget, classList);
    return nullptr;
}

long CThemeHelper::CloseThemeData(platform::ThemeData* theme)
{
    if (m_library && m_library->closeThemeData)
        return m_library->closeThemeData(theme);
    return platform::kThemeFail;
}

long CThemeHelper::DrawThemeBackground(platform::ThemeData* theme, QWidget* widget, QPainter* painter, int part,
                                       int state, const QRect& rect, const QRect* clip)
{
    // The parent goes first because the face is painted over it. Its outcome is not reported: the
    // result returned is that of the face alone.
    if (m_library && m_library->drawThemeParentBackground && widget)
        m_library->drawThemeParentBackground(widget, painter, rect);
    if (m_library && m_library->drawThemeBackground)
        return m_library->drawThemeBackground(theme, painter, part, state, rect, clip);
    return platform::kThemeFail;
}

bool CThemeHelper::IsAppThemed()
{
    return m_library && m_library->isAppThemed && m_library->isAppThemed();
}
