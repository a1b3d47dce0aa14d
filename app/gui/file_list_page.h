// The file-list page: the list of PDF files to convert, one settings record
// per row, the output-folder rule, and the batch that converts the list.
#pragma once

#include "app/core/conversion_options.h"
#include "app/core/job_log.h"
#include "app/core/list_conversion.h"
#include "app/core/page_count_task.h"
#include "app/core/path_helper.h"
#include "app/gui/queued_run_view.h"
#include "controls/theme_helper.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CProgressListCtrl;
class CThemedButton;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace platform {
struct DialogTemplate;
}

class CFileListPage : public QWidget {
    Q_OBJECT
public:
    enum ControlId {
        kList = 1035,
        kAdd = 1036,
        kRemove = 1037,
        kUp = 1038,
        kDown = 1039,
        kConvert = 1040,
        kDefaultsGroup = 1023,
        kOutputGroup = 1024,
        kDestination = 1044,
        kBrowse = 1045,
        kOpen = 1046,
        kSameFolder = 1055,
        kDestinationFolder = 1056,
        kSettings = 1106,
        kFolderPerPdf = 1107,
        kListFrame = 1125,
        kEditItem = 1126,
        kAddFolder = 1131,
    };
    enum Column { kColFile = 0, kColPages = 1, kColRange = 2, kColImages = 3, kColStatus = 4 };
    // Context-menu commands.
    enum Command {
        kCmdAddFiles = 32771,
        kCmdRemove = 32772,
        kCmdClearAll = 32773,
        kCmdUp = 32774,
        kCmdDown = 32775,
        kCmdSelectAll = 32776,
        kCmdOpenSource = 32778,
        kCmdOpenOutput = 32779,
        kCmdEditItem = 32780,
        kCmdAddFolder = 32781,
    };

    static const platform::DialogTemplate& Template();

    // The settings dialog over options with caption: mode 0 edits the
    // defaults in the settings file, mode 1 list rows with the result in
    // theApp.m_EditOptions. True on OK. Tests put their own in its place; an
    // empty editor restores the dialog. The replaced editor is answered.
    using SettingsEditor =
        std::function<bool(QWidget* parent, const ConversionOptions& options, const QString& caption, int mode)>;
    static SettingsEditor SetSettingsEditor(SettingsEditor editor);

    explicit CFileListPage(QWidget* parent = nullptr);
    ~CFileListPage() override;

    // The engines of page counts and runs; CreateConversionEngine by default.
    void SetEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }

    // Adds the files (in this order) whose pages the engine can count, or
    // that need a password, as new rows. The counting runs on a worker; the
    // page is busy until CountingFinished.
    void AddFiles(const QStringList& paths);
    // Adds the PDFs of a folder, or of a folder tree.
    void AddFolder(const QString& folder, bool includeSubfolders);

    // The commands of the buttons, the menu and the keys.
    void OnAddFiles();
    void OnAddFolder();
    void OnRemove();
    void OnMenuClearAll();
    void OnMoveUp();
    void OnMoveDown();
    void OnSelectAll();
    void OnSettings();
    void OnEditItem();
    void OnConvert();
    void OnBrowseOutput();
    void OnOpenOutput();
    void OnMenuOpenSourceFile();
    void OnMenuOpenOutputFolder();
    void OnSameFolder();
    void OnDestinationFolder();

    void SelectOnly(int row);
    void UpdateItemButtons(int count);
    void UpdateHeaderCount();
    // Every row of the list gets options (its own path kept), with its pages
    // counted again; in row order.
    void ApplyOptionsToRows(const std::vector<int>& rows, const ConversionOptions& options);

    // The context menu as a right click on the list shows it; the caller owns it.
    QMenu* BuildContextMenu();

    CProgressListCtrl* List() const { return m_list; }
    const std::vector<ConversionOptions>& Items() const { return m_items; }
    const ConversionOptions& Defaults() const { return m_defaults; }
    bool IsRunning() const { return m_bRunning; }
    bool IsCounting() const { return m_bCounting; }
    std::vector<int> SelectedRows() const;

signals:
    void CountingFinished();
    void RunFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct CountBatch {
        std::vector<CPageCountTask::Request> requests;
        std::function<void(size_t index, int count)> apply;
    };

    void BuildControls();
    void InitOnFirstShow();
    void SetupButtons();
    void ScaleLayout();
    void LoadConversionDefaults();
    void LoadOutputSettings();
    void SaveOutputSettings();
    void ApplyChangedDefaults();
    void ReadOutputControls();

    void MoveSelectedRows(bool up);
    bool OnListKey(QKeyEvent* event);
    void OnListRightClick(const QPoint& pos);
    void OnListDoubleClick();
    void RunCommand(int command);

    void CountPagesThen(CountBatch batch);
    void StartNextCount();
    void OnCountingDone();
    void AddCountedFile(const std::string& path, int count);
    void WriteRowTexts(int row);
    void RefreshAfterAdding();
    void AddPaths(const std::vector<std::string>& paths);

    void EnableControls(bool enable);
    void SetConvertButton(bool running);
    void EndRun();

    QWidget* Control(int id) const;

    CProgressListCtrl* m_list = nullptr;
    int m_nOutMode = 0;
    int m_bFolderPerPdf = 0;
    CThemeHelper m_themeHelper;
    CThemedButton* m_btnAdd = nullptr;
    CThemedButton* m_btnRemove = nullptr;
    CThemedButton* m_btnUp = nullptr;
    CThemedButton* m_btnDown = nullptr;
    CThemedButton* m_btnConvert = nullptr;
    CThemedButton* m_btnEditItem = nullptr;
    QLineEdit* m_editDestination = nullptr;
    QRadioButton* m_radioSame = nullptr;
    QRadioButton* m_radioDestination = nullptr;
    QCheckBox* m_checkFolderPerPdf = nullptr;
    CPathHelper m_pathHelper;
    bool m_bRunning = false;
    bool m_bCounting = false;
    bool m_bInitialised = false;
    int m_bLog = 0;
    std::string m_szLogFolder;
    std::vector<ConversionOptions> m_items;
    ConversionOptions m_defaults;

    EngineFactory m_engineFactory;
    std::unique_ptr<CPageCountTask> m_countTask;
    std::deque<CountBatch> m_pendingCounts;
    std::function<void(size_t, int)> m_applyCount;
    CSystemClock m_clock;
    std::unique_ptr<CQueuedRunView> m_runView;
    std::unique_ptr<CQueuedSaveNameAsker> m_asker;
    std::unique_ptr<CListConversion> m_run;
};
