/*
 * Sends each request to its hook if one is installed, and otherwise to Qt, or nowhere for sounds.
 * The hooks are globals without a lock, so setting and using them belongs on one thread.
 */
#include "platform/gui/user_feedback.h"

#include <QApplication>

#include <utility>

namespace platform {
namespace {

MessageBoxHook g_messageBox;
BeepHook g_beep;
SoundHook g_sound;

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon, const QString& caption)
{
    // The default caption is filled in before the hook is asked, so a hook sees the same caption
    // as the real box.
    MessageBoxRequest request{parent, text, caption.isEmpty() ? QStringLiteral("Tessaline") : caption,
                              buttons, icon};
    if (g_messageBox)
        return g_messageBox(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Beep(BeepKind kind)
{
    if (g_beep)
        g_beep(kind);
    else
        QApplication::beep();
}

void PlayNamedSound(const QString& name)
{
    // An empty name is dropped even when a hook is installed.
    if (g_sound && !name.isEmpty())
        g_sound(name);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return std::exchange(g_messageBox, std::move(hook)); }
BeepHook SetBeepHook(BeepHook hook) { return std::exchange(g_beep, std::move(hook)); }
SoundHook SetSoundHook(SoundHook hook) { return std::exchange(g_sound, std::move(hook)); }

}  // namespace platform
