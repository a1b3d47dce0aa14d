#include "app/gui/queued_run_view.h"

#include "controls/progress_list.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

CQueuedRunView::CQueuedRunView(QObject* context, CProgressListCtrl* list, int statusColumn,
                               std::function<void(int row)> selectRow, std::function<void()> ended)
    : m_context(context), m_list(list), m_statusColumn(statusColumn), m_selectRow(std::move(selectRow)),
      m_ended(std::move(ended))
{
}

void CQueuedRunView::SelectRow(int row)
{
    QMetaObject::invokeMethod(m_context, [this, row] { m_selectRow(row); }, Qt::QueuedConnection);
}

void CQueuedRunView::SetRowStatus(int row, const std::string& text)
{
    m_list->PostItemText(row, m_statusColumn, QString::fromStdString(text));
}

void CQueuedRunView::RunEnded()
{
    QMetaObject::invokeMethod(m_context, [this] { m_ended(); }, Qt::QueuedConnection);
}

bool CQueuedSaveNameAsker::AskSaveName(const std::string& existingPath, const std::string& filter,
                                       std::string& chosenPath)
{
    struct Answer {
        bool given = false;
        QString path;
    };
    auto answer = std::make_shared<Answer>();
    // "TIFF File(*.tif)|*.tif||": the description carries the pattern Qt reads.
    const QString qtFilter = QString::fromStdString(filter.substr(0, filter.find('|')));
    const QString existing = QString::fromStdString(existingPath);
    QMetaObject::invokeMethod(
        m_parent,
        [parent = m_parent, shared = m_shared, answer, qtFilter, existing] {
            // On the heap: the parent may be destroyed while the dialog is open, and takes it along.
            QPointer<QFileDialog> dialog = new QFileDialog(parent, QString::fromLatin1(kTitle), existing, qtFilter);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            // Choosing the existing name is the answer to the question this dialog asks.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            const bool accepted = dialog->exec() == QDialog::Accepted;
            QString path;
            if (dialog && accepted)
                path = dialog->selectedFiles().value(0);
            delete dialog.data();
            std::lock_guard<std::mutex> guard(shared->lock);
            answer->given = true;
            answer->path = path;
            shared->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> guard(m_shared->lock);
    m_shared->answered.wait(guard, [&] { return answer->given || m_shared->cancelled; });
    if (!answer->given || answer->path.isEmpty())
        return false;
    chosenPath = answer->path.toStdString();
    return true;
}

void CQueuedSaveNameAsker::Cancel()
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->cancelled = true;
    m_shared->answered.notify_all();
}
