/*
 * Paints the button face through the theme helper when the application is themed, and through the
 * base class otherwise. The helper is asked again at each paint, and the theme is opened and
 * closed within one DrawBackground call, so no theme handle is kept between paints.
 */
#include "controls/themed_button.h"

#include "controls/theme_helper.h"

CThemedButton::CThemedButton(QWidget* parent) : CImageButton(parent)
{
    SetFlatBorder(false);
}

CThemedButton::~CThemedButton() = default;

void CThemedButton::SetThemeHelper(CThemeHelper* helper)
{
    m_themeHelper = helper;
    // Puts back the frames the constructor switched off. A themed helper leaves the current
    // setting alone.
    if (!helper || !helper->IsAppThemed())
        SetFlatBorder(true);
}

int CThemedButton::ThemeState(bool defaultButton, bool toolbarStyle, bool flatBorder, bool hover, bool pressed,
                              bool disabled)
{
    int state = platform::kThemeStateNormal;
    // A default button in toolbar style counts as defaulted only with the flat border on. If it is
    // also hovered and pressed, the result is pressed.
    if (defaultButton && (!toolbarStyle || flatBorder))
        state = platform::kThemeStateDefaulted;
    if (hover)
        state = platform::kThemeStateHot;
    if (pressed)
        state = platform::kThemeStatePressed;
    if (disabled)
        state = platform::kThemeStateDisabled;
    return state;
}

bool CThemedButton::IsThemed() const
{
    return m_themeHelper && m_themeHelper->IsAppThemed();
}

void CThemedButton::DrawBackground(QPainter& p, QRect& rect)
{
    if (!IsThemed()) {
        CImageButton::DrawBackground(p, rect);
        return;
    }
    platform::ThemeData* theme =
        m_themeHelper->OpenThemeData(this, m_toolbarStyle ? QStringLiteral("TOOLBAR") : QStringLiteral("BUTTON"));
    if (!theme) {
        CImageButton::DrawBackground(p, rect);
        return;
    }
    const int state = ThemeState(IsDefaultButton(), m_toolbarStyle, FlatBorder(), m_hover, m_pressed, m_disabled);
    m_themeHelper->DrawThemeBackground(theme, this, &p, platform::kThemePartPushButton, state, rect, nullptr);
    m_themeHelper->CloseThemeData(theme);
}

void CThemedButton::DrawBorder(QPainter& p, QRect& rect)
{
    if (!IsThemed())
        CImageButton::DrawBorder(p, rect);
}
