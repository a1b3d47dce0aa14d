#include "controls/key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace controls {
namespace {

// Held as a child of its dialog, so it goes away with it.
class FilterHolder : public QObject {
public:
    FilterHolder(QWidget* dialog, PreTranslateFilter f) : QObject(dialog), filter(std::move(f)) {}
    PreTranslateFilter filter;
};

FilterHolder* HolderOf(const QWidget* w)
{
    for (QObject* child : w->children()) {
        if (auto* holder = dynamic_cast<FilterHolder*>(child))
            return holder;
    }
    return nullptr;
}

class PreTranslateWalker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        // A key press that nobody takes travels on to the parents; only its
        // first stop, the focus widget, starts the walk.
        QWidget* focus = QApplication::focusWidget();
        if (focus && target != focus)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The nearest dialog with a filter decides alone, as a page's own
        // dialog handling does for its controls. The walk ends at the key's
        // own window: a message box or file dialog that a page owns keeps
        // its Enter and Esc.
        for (QWidget* w = target; w; w = w->parentWidget()) {
            if (FilterHolder* holder = HolderOf(w))
                return holder->filter(target, key);
            if (w->isWindow())
                break;
        }
        return false;
    }
};

void EnsureWalker()
{
    static QPointer<PreTranslateWalker> walker;
    if (walker || !qApp)
        return;
    walker = new PreTranslateWalker;
    walker->setParent(qApp);
    qApp->installEventFilter(walker);
}

}  // namespace

void SetPreTranslateFilter(QWidget* dialog, PreTranslateFilter filter)
{
    if (!dialog)
        return;
    delete HolderOf(dialog);
    if (!filter)
        return;
    new FilterHolder(dialog, std::move(filter));
    EnsureWalker();
}

bool FilterEnterAndEscape(QObject*, QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

}  // namespace controls
