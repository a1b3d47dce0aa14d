// The busy state of the main window: pages and drivers tell it that a run has
// started (1) or ended (0) with an event of its own type, delivered at once on
// the GUI thread.
#pragma once

#include <QEvent>

class QObject;

namespace platform {

constexpr int kBusyEventType = 2026;

class BusyEvent : public QEvent {
public:
    explicit BusyEvent(int state);
    int state() const { return state_; }
    static QEvent::Type EventType() { return static_cast<QEvent::Type>(kBusyEventType); }

private:
    int state_;
};

// The window that receives busy events (the main window while it runs).
void SetMainWindow(QObject* window);
QObject* MainWindow();

// Sends the state to the main window and returns once it has been handled;
// false when there is no main window. GUI thread only.
bool SendBusyState(int state);

}  // namespace platform
