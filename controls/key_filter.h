// Key filters of dialogs: before the focus widget sees a key press, the
// nearest dialog above it (or itself) within the same window that has a
// filter decides whether the press is consumed; dialogs further up are not
// asked, and windows owned by a filtered dialog are not filtered by it.
#pragma once

#include <functional>

class QKeyEvent;
class QObject;
class QWidget;

namespace controls {

using PreTranslateFilter = std::function<bool(QObject* target, QKeyEvent* event)>;

// Gives the dialog its filter (an empty one removes it). The filter lives as
// long as the dialog.
void SetPreTranslateFilter(QWidget* dialog, PreTranslateFilter filter);

// The filter of the main window and three of its pages: Enter and Esc
// key-downs are consumed, so neither presses the default button, types into an
// edit nor closes the dialog. Every other key goes on.
bool FilterEnterAndEscape(QObject* target, QKeyEvent* event);

}  // namespace controls
