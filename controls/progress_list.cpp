/*
 * Shows progress as a bar inside a list cell. The constructor installs a delegate that passes
 * top-level cells of the progress column back to the list's DrawProgressCell and leaves the others
 * to Qt's standard painting. The cell text is the only store of the progress: PostItemText queues
 * a change to the GUI thread, SetItemText stores it, and the next paint parses the number out of
 * it again.
 */
#include "controls/progress_list.h"

#include "platform/core/ini_store.h"

#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

const QColor kBarColor(51, 153, 255);

class ProgressCellDelegate : public QStyledItemDelegate {
public:
    explicit ProgressCellDelegate(CProgressListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Child rows take the standard path because their row number counts within their parent,
        // while DrawProgressCell looks the number up among the top-level items.
        if (index.column() != m_list->ProgressColumn() || index.parent().isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        // At 100 the bar is as wide as the cell but starts one pixel in, so the clip keeps it out
        // of the next column.
        painter->setClipRect(option.rect);
        m_list->DrawProgressCell(index.row(), index.column(), *painter, option.rect);
        painter->restore();
    }

private:
    CProgressListCtrl* m_list;
};

}  // namespace

CProgressListCtrl::CProgressListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemDelegate(new ProgressCellDelegate(this));
}

CProgressListCtrl::~CProgressListCtrl() = default;

QString CProgressListCtrl::GetItemText(int item, int subItem) const
{
    const QTreeWidgetItem* row = topLevelItem(item);
    return row ? row->text(subItem) : QString();
}

bool CProgressListCtrl::SetItemText(int item, int subItem, const QString& text)
{
    QTreeWidgetItem* row = topLevelItem(item);
    if (!row || subItem < 0 || subItem >= columnCount())
        return false;
    row->setText(subItem, text);
    return true;
}

void CProgressListCtrl::PostItemText(int item, int subItem, const QString& text)
{
    QPointer<CProgressListCtrl> self(this);
    QMetaObject::invokeMethod(
        this, [self, item, subItem, text] {
            if (self)
                self->SetItemText(item, subItem, text);
        },
        Qt::QueuedConnection);
}

int CProgressListCtrl::LeadingNumber(const QString& text)
{
    // Digits and blanks are ASCII, so the UTF-8 form reads the same.
    return platform::ParseLeadingInt(text.toStdString());
}

void CProgressListCtrl::DrawProgressCell(int item, int subItem, QPainter& painter, const QRect& cell) const
{
    painter.fillRect(cell, palette().color(QPalette::Base));
    QString text = GetItemText(item, subItem);
    if (text == QLatin1String("00%"))
        text = QStringLiteral("100%");
    const int value = LeadingNumber(text);
    // A cell 120 pixels wide with the text "45" gets a bar of 120 * 45 / 100 = 54 pixels and the
    // caption "45%". Text that yields 0 or more than 100 gets no bar and is written unchanged.
    if (value >= 1 && value <= 100) {
        painter.setPen(Qt::black);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        // At 100 the bar covers the frame's right edge.
        const int barWidth = cell.width() * value / 100;
        painter.fillRect(QRect(cell.left() + 1, cell.top() + 1, barWidth, cell.height() - 2), kBarColor);
        text = QString::asprintf("%d%%", value);
    }
    if (!text.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}
