// A report list in which one column, the progress column, draws its cells
// itself: a number from 1 to 100 shows a framed bar with the percentage over
// it; any other text is written centred.
#pragma once

#include <QString>
#include <QTreeWidget>

class QPainter;

class CProgressListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CProgressListCtrl(QWidget* parent = nullptr);
    ~CProgressListCtrl() override;

    // Used from the next paint on.
    void SetProgressColumn(int column) { m_progressColumn = column; }
    int ProgressColumn() const { return m_progressColumn; }

    QString GetItemText(int item, int subItem) const;
    bool SetItemText(int item, int subItem, const QString& text);
    // For worker threads: the text is applied on the GUI thread, in the order
    // posted; a list that is gone by then drops it.
    void PostItemText(int item, int subItem, const QString& text);

    void DrawProgressCell(int item, int subItem, QPainter& painter, const QRect& cell) const;

    // The leading decimal number of a text: blanks skipped, an optional sign,
    // digits up to the first other character; 0 when there is none. Values too
    // large for an int are held at its limits.
    static int LeadingNumber(const QString& text);

private:
    int m_progressColumn = 0;
};
