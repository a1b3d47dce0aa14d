// The bridges between a list run's worker thread and the GUI thread: the
// worker's reports are queued to the GUI thread without waiting, and the
// "Ask always" save dialog runs there while the worker waits for it.
#pragma once

#include "app/core/list_conversion.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class CProgressListCtrl;
class QObject;
class QWidget;

class CQueuedRunView : public IListRunView {
public:
    // selectRow and ended run on context's thread; dropped once context is gone.
    CQueuedRunView(QObject* context, CProgressListCtrl* list, int statusColumn, std::function<void(int row)> selectRow,
                   std::function<void()> ended);
    void SelectRow(int row) override;
    void SetRowStatus(int row, const std::string& text) override;
    void RunEnded() override;

private:
    QObject* m_context;
    CProgressListCtrl* m_list;
    int m_statusColumn;
    std::function<void(int)> m_selectRow;
    std::function<void()> m_ended;
};

// The GUI thread never waits for the worker while a question may be open;
// Cancel (on the GUI thread, before the owner goes) releases a waiting worker.
// A question still open when the asker goes (its parent destroyed under the
// dialog) ends without touching it.
class CQueuedSaveNameAsker : public ISaveNameAsker {
public:
    explicit CQueuedSaveNameAsker(QWidget* parent) : m_parent(parent), m_shared(std::make_shared<Shared>()) {}
    bool AskSaveName(const std::string& existingPath, const std::string& filter, std::string& chosenPath) override;
    void Cancel();

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable answered;
        bool cancelled = false;
    };
    QWidget* m_parent;
    std::shared_ptr<Shared> m_shared;
};
