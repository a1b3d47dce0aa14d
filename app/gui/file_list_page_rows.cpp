// The file-list page's row commands: adding with page counts, removing,
// clearing, moving, selecting, the context menu, keys and drops.
#include "app/gui/file_list_page.h"

#include "app/core/app_state.h"
#include "app/core/file_list_rows.h"
#include "app/core/file_list_texts.h"
#include "app/core/pdf_folder_walk.h"
#include "app/core/settings_file.h"
#include "controls/folder_picker.h"
#include "controls/progress_list.h"
#include "controls/themed_button.h"
#include "engine/pdfconv.h"
#include "platform/core/paths.h"
#include "platform/gui/busy_event.h"
#include "platform/gui/desktop.h"
#include "platform/gui/user_feedback.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

bool AskOkCancel(QWidget* parent, const std::string& question)
{
    return platform::ShowMessageBox(parent, QString::fromStdString(question),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning) == QMessageBox::Ok;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::vector<int> CFileListPage::SelectedRows() const
{
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CFileListPage::SelectOnly(int row)
{
    m_list->setFocus();
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    m_list->clearSelection();
    if (!item)
        return;
    m_list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollToItem(item);
}

void CFileListPage::UpdateItemButtons(int count)
{
    for (CThemedButton* button : {m_btnRemove, m_btnUp, m_btnDown, m_btnEditItem})
        button->setEnabled(count > 0);
    m_list->setFocus();
}

void CFileListPage::UpdateHeaderCount()
{
    m_list->headerItem()->setText(kColFile, QString::asprintf("PDF Files (%d)", m_list->topLevelItemCount()));
}

void CFileListPage::WriteRowTexts(int row)
{
    const FileListRowTexts texts = MakeRowTexts(m_items[static_cast<size_t>(row)], theApp.m_nOutputTypeCode);
    m_list->SetItemText(row, kColPages, Text(texts.pages));
    if (texts.range)
        m_list->SetItemText(row, kColRange, Text(*texts.range));
    m_list->SetItemText(row, kColImages, Text(texts.imageFiles));
}

void CFileListPage::RefreshAfterAdding()
{
    const int rows = m_list->topLevelItemCount();
    if (rows > 0) {
        m_btnConvert->setEnabled(true);
        UpdateItemButtons(rows);
    }
    UpdateHeaderCount();
}

// Page counts run on a worker, one batch at a time; the page takes no input
// meanwhile, so the rows a batch names stay where they are.
void CFileListPage::CountPagesThen(CountBatch batch)
{
    m_pendingCounts.push_back(std::move(batch));
    if (!m_bCounting)
        StartNextCount();
}

void CFileListPage::StartNextCount()
{
    if (m_pendingCounts.empty())
        return;
    CountBatch batch = std::move(m_pendingCounts.front());
    m_pendingCounts.pop_front();
    if (!m_bCounting) {
        m_bCounting = true;
        setEnabled(false);
        platform::SendBusyState(1);
    }
    m_applyCount = std::move(batch.apply);
    m_countTask = std::make_unique<CPageCountTask>(m_engineFactory);
    m_countTask->Start(
        std::move(batch.requests),
        [this](size_t index, int count) {
            QMetaObject::invokeMethod(
                this, [this, index, count] { m_applyCount(index, count); }, Qt::QueuedConnection);
        },
        [this] { QMetaObject::invokeMethod(this, &CFileListPage::OnCountingDone, Qt::QueuedConnection); });
}

void CFileListPage::OnCountingDone()
{
    m_countTask.reset();
    if (!m_pendingCounts.empty()) {
        StartNextCount();
        return;
    }
    m_bCounting = false;
    m_applyCount = nullptr;
    setEnabled(true);
    RefreshAfterAdding();
    platform::SendBusyState(0);
    emit CountingFinished();
}

void CFileListPage::AddCountedFile(const std::string& path, int count)
{
    // A damaged or non-PDF file, or one without pages, is left out silently.
    if (count <= 0 && count != PCERR_PASSWORD)
        return;
    ConversionOptions record = m_defaults;
    record.path = path;
    record.pageCount = count;
    record.done = 0;
    m_items.push_back(record);
    auto* item = new QTreeWidgetItem(QStringList{Text(path)});
    for (int column = kColPages; column <= kColStatus; ++column)
        item->setTextAlignment(column, Qt::AlignCenter);
    m_list->addTopLevelItem(item);
    const int row = m_list->topLevelItemCount() - 1;
    WriteRowTexts(row);
    m_list->SetItemText(row, kColStatus, QString::fromLatin1(kNewRowStatus));
    SelectOnly(row);
}

void CFileListPage::AddPaths(const std::vector<std::string>& paths)
{
    CountBatch batch;
    for (const std::string& path : paths) {
        if (m_pathHelper.FileExists(path))
            batch.requests.push_back({platform::FullPath(path), m_defaults.password});
    }
    if (batch.requests.empty()) {
        RefreshAfterAdding();
        return;
    }
    std::vector<std::string> counted;
    for (const auto& request : batch.requests)
        counted.push_back(request.path);
    batch.apply = [this, counted](size_t index, int count) { AddCountedFile(counted[index], count); };
    CountPagesThen(std::move(batch));
}

void CFileListPage::AddFiles(const QStringList& paths)
{
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(path.toStdString());
    AddPaths(files);
}

void CFileListPage::AddFolder(const QString& folder, bool includeSubfolders)
{
    if (folder.isEmpty()) {
        RefreshAfterAdding();
        return;
    }
    AddPaths(FindPdfFiles(folder.toStdString(), includeSubfolders));
}

void CFileListPage::OnAddFiles()
{
    CSettingsFile settings(theApp.m_szSettingsPath);
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Tessaline"), Text(settings.Get(keys::OpenFile)),
                                      QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
    if (files.isEmpty()) {
        RefreshAfterAdding();
        return;
    }
    settings.WriteText(keys::OpenFile.key, platform::SplitPath(files.last().toStdString()).folder);
    AddFiles(files);
}

void CFileListPage::OnAddFolder()
{
    CSettingsFile settings(theApp.m_szSettingsPath);
    CFolderPicker picker(this, CFolderPicker::kSubfolderVariant, QStringLiteral("Please Select Folder"),
                         Text(settings.Get(keys::openDir)), settings.Get(keys::subdir) != 0);
    if (!picker.Browse()) {
        RefreshAfterAdding();
        return;
    }
    const QString folder = picker.GetFolderPath();
    settings.WriteInt(keys::subdir.key, picker.GetIncludeSubfolders());
    settings.WriteText(keys::openDir.key, folder.toStdString());
    AddFolder(folder, picker.GetIncludeSubfolders() != 0);
}

void CFileListPage::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_bRunning && !m_bCounting && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CFileListPage::dropEvent(QDropEvent* event)
{
    if (m_bRunning || m_bCounting)
        return;
    // Dropped folders are not walked; what the engine cannot open is left out.
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls()) {
        const std::string path = url.toLocalFile().toStdString();
        if (!path.empty() && platform::IsRegularFile(path))
            files.push_back(path);
    }
    event->acceptProposedAction();
    if (files.empty())
        RefreshAfterAdding();
    else
        AddPaths(files);
}

void CFileListPage::OnRemove()
{
    if (m_bRunning || m_bCounting)
        return;
    const auto removal = PlanRemove(m_list->topLevelItemCount(), SelectedRows(),
                                    [this](const std::string& q) { return AskOkCancel(this, q); });
    if (removal) {
        for (auto it = removal->rows.rbegin(); it != removal->rows.rend(); ++it)
            delete m_list->takeTopLevelItem(*it);
        RemoveRows(m_items, removal->rows);
        if (removal->selectAfter >= 0) {
            SelectOnly(removal->selectAfter);
            UpdateItemButtons(1);
        } else {
            m_btnConvert->setEnabled(false);
            UpdateItemButtons(-1);
        }
    }
    UpdateHeaderCount();
}

void CFileListPage::OnMenuClearAll()
{
    if (m_bRunning || m_bCounting)
        return;
    if (ConfirmClearAll(m_list->topLevelItemCount(), [this](const std::string& q) { return AskOkCancel(this, q); })) {
        m_items.clear();
        m_list->clear();
        m_btnConvert->setEnabled(false);
        UpdateItemButtons(-1);
    }
    UpdateHeaderCount();
}

namespace {

// Puts the list's rows into the plan's order and selects the moved rows.
void ApplyMoveToList(QTreeWidget* list, const RowMove& move)
{
    std::vector<QTreeWidgetItem*> items;
    while (list->topLevelItemCount() > 0)
        items.insert(items.begin(), list->takeTopLevelItem(list->topLevelItemCount() - 1));
    for (int from : move.order)
        list->addTopLevelItem(items[static_cast<size_t>(from)]);
    list->clearSelection();
    for (auto it = move.selected.rbegin(); it != move.selected.rend(); ++it) {
        QTreeWidgetItem* item = list->topLevelItem(*it);
        item->setSelected(true);
        list->setCurrentItem(item, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->scrollToItem(item);
    }
}

}  // namespace

void CFileListPage::MoveSelectedRows(bool up)
{
    if (m_bRunning || m_bCounting)
        return;
    const std::vector<int> selected = SelectedRows();
    if (selected.empty())
        return;
    const int rows = m_list->topLevelItemCount();
    if (const auto move = up ? PlanMoveUp(rows, selected) : PlanMoveDown(rows, selected)) {
        ApplyMoveToList(m_list, *move);
        ApplyRowOrder(m_items, move->order);
    }
    m_list->setFocus();
}

void CFileListPage::OnMoveUp() { MoveSelectedRows(true); }

void CFileListPage::OnMoveDown() { MoveSelectedRows(false); }

void CFileListPage::OnSelectAll()
{
    if (m_bRunning || m_bCounting)
        return;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setSelected(true);
    UpdateItemButtons(m_list->topLevelItemCount());
}

bool CFileListPage::OnListKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        return true;
    // During a run or a count the keys do nothing, not even the list's own
    // select-all.
    if (event->key() == Qt::Key_Delete) {
        OnRemove();
        return true;
    }
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        OnSelectAll();
        return true;
    }
    return false;
}

void CFileListPage::OnListDoubleClick()
{
    if (m_bRunning || m_bCounting)
        return;
    OnMenuOpenSourceFile();
}

void CFileListPage::OnMenuOpenSourceFile()
{
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty())
        platform::OpenOnDesktop(m_list->GetItemText(rows.front(), kColFile));
}

void CFileListPage::OnMenuOpenOutputFolder()
{
    ReadOutputControls();
    if (m_nOutMode == 1) {
        platform::OpenOnDesktop(m_editDestination->text());
        return;
    }
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty())
        platform::OpenOnDesktop(Text(platform::SplitPath(m_list->GetItemText(rows.front(), kColFile).toStdString()).folder));
}

void CFileListPage::OnOpenOutput() { platform::OpenOnDesktop(m_editDestination->text()); }

QMenu* CFileListPage::BuildContextMenu()
{
    static constexpr struct {
        int command;
        const char* text;
        bool separatorAfter;
    } kEntries[] = {
        {kCmdAddFiles, "Add Files(s)...", false},
        {kCmdAddFolder, "Add Folder...", true},
        {kCmdRemove, "Remove                          Del", false},
        {kCmdClearAll, "Clear All", true},
        {kCmdUp, "Up", false},
        {kCmdDown, "Down", true},
        {kCmdSelectAll, "Select All                  Ctrl+A", true},
        {kCmdOpenSource, "Open Source File", false},
        {kCmdOpenOutput, "Open Output Folder", true},
        {kCmdEditItem, "Edit Item", false},
    };
    const int selected = static_cast<int>(SelectedRows().size());
    const bool empty = m_list->topLevelItemCount() == 0;
    auto* menu = new QMenu(QStringLiteral("list"), this);
    for (const auto& entry : kEntries) {
        QAction* action = menu->addAction(QString::fromLatin1(entry.text));
        action->setData(entry.command);
        const int c = entry.command;
        const bool needsSelection = c == kCmdRemove || c == kCmdUp || c == kCmdDown || c == kCmdOpenSource ||
                                    c == kCmdOpenOutput || c == kCmdEditItem;
        const bool needsRows = c == kCmdClearAll || c == kCmdSelectAll || c == kCmdOpenSource ||
                               c == kCmdOpenOutput || c == kCmdEditItem;
        action->setEnabled(!(needsSelection && selected < 1) && !(needsRows && empty));
        connect(action, &QAction::triggered, this, [this, c] { RunCommand(c); });
        if (entry.separatorAfter)
            menu->addSeparator();
    }
    return menu;
}

void CFileListPage::OnListRightClick(const QPoint& pos)
{
    if (m_bRunning || m_bCounting)
        return;
    UpdateItemButtons(static_cast<int>(SelectedRows().size()));
    QMenu* menu = BuildContextMenu();
    menu->exec(m_list->viewport()->mapToGlobal(pos));
    delete menu;
}

void CFileListPage::RunCommand(int command)
{
    switch (command) {
    case kCmdAddFiles: OnAddFiles(); break;
    case kCmdAddFolder: OnAddFolder(); break;
    case kCmdRemove: OnRemove(); break;
    case kCmdClearAll: OnMenuClearAll(); break;
    case kCmdUp: OnMoveUp(); break;
    case kCmdDown: OnMoveDown(); break;
    case kCmdSelectAll: OnSelectAll(); break;
    case kCmdOpenSource: OnMenuOpenSourceFile(); break;
    case kCmdOpenOutput: OnMenuOpenOutputFolder(); break;
    case kCmdEditItem: OnEditItem(); break;
    default: break;
    }
}
