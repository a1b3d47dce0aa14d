// The image button with its face drawn as a themed push button whenever the
// application is themed, and flat with frames otherwise.
#pragma once

#include "controls/image_button.h"

class CThemeHelper;

class CThemedButton : public CImageButton {
    Q_OBJECT
public:
    explicit CThemedButton(QWidget* parent = nullptr);
    ~CThemedButton() override;

    // Not owned; must outlive the button. Without a loader, or when the
    // application is not themed, hover and press frames are switched on.
    void SetThemeHelper(CThemeHelper* helper);
    void SetToolbarStyle(bool on) { m_toolbarStyle = on; }

    // The themed state of a push button face; each later rule overrides the
    // earlier ones.
    static int ThemeState(bool defaultButton, bool toolbarStyle, bool flatBorder, bool hover, bool pressed,
                          bool disabled);

protected:
    void DrawBackground(QPainter& p, QRect& rect) override;
    void DrawBorder(QPainter& p, QRect& rect) override;

private:
    bool IsThemed() const;

    CThemeHelper* m_themeHelper = nullptr;
    bool m_toolbarStyle = false;
};
