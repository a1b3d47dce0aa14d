#include "platform/gui/busy_event.h"

#include <QCoreApplication>
#include <QPointer>

namespace platform {

namespace {
QPointer<QObject>& MainWindowSlot() {
    static QPointer<QObject> window;
    return window;
}
}  // namespace

BusyEvent::BusyEvent(int state) : QEvent(EventType()), state_(state) {}

void SetMainWindow(QObject* window) { MainWindowSlot() = window; }

QObject* MainWindow() { return MainWindowSlot().data(); }

bool SendBusyState(int state) {
    QObject* window = MainWindow();
    if (!window) return false;
    BusyEvent event(state);
    QCoreApplication::sendEvent(window, &event);
    return true;
}

}  // namespace platform
