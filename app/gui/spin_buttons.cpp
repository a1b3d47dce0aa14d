/*
 * Steps the number text of a line edit from two arrow buttons and from the edit's own Up and Down
 * keys. Both routes end in Step, which reads the text afresh each time, so there is no second copy
 * of the value to keep in line with what the user types.
 */
#include "app/gui/spin_buttons.h"

#include "platform/core/ini_store.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

CSpinButtons::CSpinButtons(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CSpinButtons::SetBuddy(QLineEdit* buddy)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

void CSpinButtons::SetRange(int minimum, int maximum)
{
    // Put in order here because std::clamp in Step needs a minimum that is not above the maximum.
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
}

void CSpinButtons::Step(int steps)
{
    if (!m_buddy || !isEnabled())
        return;
    // Typed text may lie outside the range: with 0 to 100, "500" counts as 100 and one step down
    // gives 99.
    const int value = std::clamp(platform::ParseLeadingInt(m_buddy->text().toStdString()), m_minimum, m_maximum);
    // Widened so that a large step cannot overflow int before the clamp.
    const long long next = std::clamp<long long>(static_cast<long long>(value) + steps, m_minimum, m_maximum);
    m_buddy->setText(QString::number(next));
}

bool CSpinButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // The edit does not see the key, even when Step had nothing to do.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CSpinButtons::resizeEvent(QResizeEvent* event)
{
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
    QWidget::resizeEvent(event);
}
