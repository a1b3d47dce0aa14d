/*
 * Fills the ThemeLibrary table with entries that draw through a widget's own QStyle. A caller
 * opens a ThemeData for a widget, passes it to the drawing entry and hands it back to
 * closeThemeData once, which deletes it. LoadThemeLibrary asks the installed loader, or builds a
 * new table, on each call; nothing is cached.
 */
#include "platform/gui/theme_library.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QWidget>

#include <utility>

namespace platform {

// The widget is borrowed, not owned, so it has to outlive the handle.
struct ThemeData {
    QWidget* widget = nullptr;
    bool toolbar = false;
};

namespace {

ThemeLibraryLoader g_loader;

QStyle::State StyleState(int state)
{
    switch (state) {
    case kThemeStateHot:
        return QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver;
    case kThemeStatePressed:
        return QStyle::State_Enabled | QStyle::State_Sunken;
    case kThemeStateDisabled:
        // Leaving out State_Enabled is what tells the style to draw the button as disabled.
        return QStyle::State_Raised;
    // kThemeStateDefaulted lands here as well; DrawPushButton adds its default look through a
    // feature flag.
    default:
        return QStyle::State_Enabled | QStyle::State_Raised;
    }
}

long DrawPushButton(ThemeData* theme, QPainter* painter, int part, int state, const QRect& rect,
                    const QRect* clip)
{
    if (!theme || !painter || part != kThemePartPushButton)
        return kThemeFail;
    QWidget* w = theme->widget;
    QStyle* style = w ? w->style() : nullptr;
    if (!style)
        return kThemeFail;
    painter->save();
    // Intersecting keeps a clip the caller has already set; restore() below brings that one back.
    if (clip)
        painter->setClipRect(*clip, Qt::IntersectClip);
    if (theme->toolbar) {
        QStyleOptionToolButton opt;
        opt.initFrom(w);
        opt.rect = rect;
        // Replaces the state that initFrom read from the widget, so the caller's state code
        // decides the look, not the real hover or enabled state.
        opt.state = StyleState(state) | QStyle::State_AutoRaise;
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, painter, w);
    } else {
        QStyleOptionButton opt;
        opt.initFrom(w);
        opt.rect = rect;
        opt.state = StyleState(state);
        if (state == kThemeStateDefaulted)
            opt.features |= QStyleOptionButton::DefaultButton;
        style->drawControl(QStyle::CE_PushButtonBevel, &opt, painter, w);
    }
    painter->restore();
    return kThemeOk;
}

}  // namespace

std::shared_ptr<ThemeLibrary> MakeStyleThemeLibrary()
{
    auto lib = std::make_shared<ThemeLibrary>();
    lib->openThemeData = [](QWidget* widget, const QString& classList) -> ThemeData* {
        if (!widget)
            return nullptr;
        // The list is compared whole and with case, so "button" or a list of several classes opens
        // nothing.
        if (classList == QLatin1String("BUTTON"))
            return new ThemeData{widget, false};
        if (classList == QLatin1String("TOOLBAR"))
            return new ThemeData{widget, true};
        return nullptr;
    };
    lib->closeThemeData = [](ThemeData* theme) {
        if (!theme)
            return kThemeFail;
        delete theme;
        return kThemeOk;
    };
    lib->drawThemeBackground = DrawPushButton;
    lib->drawThemeParentBackground = [](QWidget* widget, QPainter* painter, const QRect& rect) {
        QWidget* parent = widget ? widget->parentWidget() : nullptr;
        if (!parent || !painter)
            return kThemeFail;
        // Fills with the parent's background colour only; the parent is not asked to paint itself.
        painter->fillRect(rect, parent->palette().color(parent->backgroundRole()));
        return kThemeOk;
    };
    lib->isAppThemed = [] { return true; };
    return lib;
}

std::shared_ptr<const ThemeLibrary> LoadThemeLibrary()
{
    // A null answer from the loader is passed on, without falling back on the style library.
    if (g_loader)
        return g_loader();
    return MakeStyleThemeLibrary();
}

ThemeLibraryLoader SetThemeLibraryLoader(ThemeLibraryLoader loader)
{
    return std::exchange(g_loader, std::move(loader));
}

}  // namespace platform
