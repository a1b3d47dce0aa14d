// Message boxes, warning beeps and sounds, each behind a hook that tests
// replace so that nothing modal or audible happens there.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace platform {

struct MessageBoxRequest {
    QWidget* parent = nullptr;
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::Information;
};
using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;

// Shows a modal message box (caption "Tessaline" unless given) and answers the
// button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::Icon icon = QMessageBox::Information,
                                           const QString& caption = QString());

enum class BeepKind { Default, Information, Warning, Critical };
using BeepHook = std::function<void(BeepKind)>;
void Beep(BeepKind kind);

// Sounds are named; there is no audio device to assume, so by default a sound
// request is dropped.
using SoundHook = std::function<void(const QString& name)>;
void PlayNamedSound(const QString& name);

// Each setter installs a hook (an empty one restores the default) and answers
// the one it replaced.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
BeepHook SetBeepHook(BeepHook hook);
SoundHook SetSoundHook(SoundHook hook);

}  // namespace platform
