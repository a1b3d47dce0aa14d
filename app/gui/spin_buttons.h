// A pair of up and down arrows that step the number in a buddy edit, for a
// number edit that keeps its own text (leading zeros and all) until stepped.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class CSpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButtons(QWidget* parent = nullptr);

    // The edit whose number the arrows and its Up and Down keys step.
    void SetBuddy(QLineEdit* buddy);
    void SetRange(int minimum, int maximum);
    // Adds steps to the buddy's number, within the range; the buddy then
    // shows the plain number.
    void Step(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum = 0;
    int m_maximum = 100;
};
