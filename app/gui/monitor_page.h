// The folder-monitoring page: the watched and the output folder, how sources
// are treated, the default conversion settings, and Start / Stop of the
// monitor run, which works on a worker thread and ends on the GUI thread.
#pragma once

#include "app/core/conversion_options.h"
#include "app/core/engine_factory.h"
#include "app/core/monitor_run.h"
#include "app/core/path_helper.h"
#include "controls/theme_helper.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {
struct DialogTemplate;
}
class CThemedButton;
class CSettingsFile;
class QLabel;
class QLineEdit;

// Template 189.
const platform::DialogTemplate& MonitorPageTemplate();

class CMonitorPage : public QWidget {
    Q_OBJECT
public:
    // Control ids of template 189.
    enum : int {
        kInputEdit = 1144, kBrowseInput = 1153, kOpenInput = 1154,
        kSubdir = 1145, kDelSuccess = 1146,
        kOutputEdit = 1147, kBrowseOutput = 1155, kOpenOutput = 1156,
        kDoto = 1107, kKeepSub = 1135,
        kWinStart = 1149, kAutorun = 1150, kRunSec = 1111, kSeconds = 1161,
        kSettings = 1106, kStatus = 1112, kStart = 1159,
    };
    static constexpr const char* kNoInputMessage = "You must select a folder for monitoring.";
    static constexpr const char* kNoOutputMessage =
        "You must select a output folder which the image file will be saved to.";

    // Chooses a folder for a Browse button; empty when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& title)>;
    // Runs the settings dialog over the page's record in its defaults mode;
    // true when it ended with OK (it has then stored [Settings]).
    using SettingsDialogRunner = std::function<bool(QWidget* parent, const ConversionOptions& options)>;

    explicit CMonitorPage(QWidget* parent = nullptr);
    ~CMonitorPage() override;

    // Where a run gets its engine; the application's own unless set.
    void SetEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }
    // The pauses and the clock of a run; the real ones unless set. Not owned.
    void SetRunServices(ISleeper* sleeper, const IClock* clock);
    void SetFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    void SetSettingsDialogRunner(SettingsDialogRunner runner) { m_settingsDialog = std::move(runner); }

    // The Start button: starts monitoring, or asks the run to stop.
    void OnStart();
    // Checks both folder texts (with their message) and takes them for the run.
    bool ValidateFolders();
    // Controls off for a run (and the button as "Stop"), or back on at its end.
    void EnableControls(bool enable);

    bool IsRunning() const { return m_bRunning; }
    const ConversionOptions& Options() const { return m_options; }

signals:
    // A run has ended and the page is idle again.
    void RunFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class StatusBridge;

    void ScaleLayout();
    void InitOnFirstShow();
    void LoadSettings();
    void LoadConversionDefaults();
    void SaveSettings();
    void UpdateData(bool save);

    void OnBrowse(int editId, const QString& title);
    void OnOpen(int editId);
    void OnSettings();
    void OnStartWithWindows();
    void OnIntervalCheck();
    void OnRunEnded();
    void SetStatusText(const QString& text);

    QWidget* Control(int id) const;
    QLineEdit* Edit(int id) const;
    std::string FolderText(int editId) const;
    CSettingsFile Settings() const;

    // The check boxes, by their [Settings] keys.
    int m_bSubdir = 0;
    int m_bDelSuccess = 0;
    int m_bAutorun = 0;
    int m_bWinStart = 0;
    int m_bDoto = 0;
    int m_bRunSec = 0;
    int m_bKeepSub = 0;

    CThemeHelper m_themeHelper;
    CThemedButton* m_btnStart = nullptr;
    QLabel* m_status = nullptr;
    CPathHelper m_pathHelper;
    int m_bLog = 0;
    std::string m_szLogFolder;
    bool m_bInitialized = false;
    ConversionOptions m_options;
    std::string m_szInputFolder;
    std::string m_szOutputFolder;
    int m_nInterval = 5;
    int m_nExistsPolicy = 2;
    bool m_bRunning = false;

    EngineFactory m_engineFactory;
    ISleeper* m_sleeper = nullptr;
    const IClock* m_clock = nullptr;
    CThreadSleeper m_threadSleeper;
    CSystemClock m_systemClock;
    FolderChooser m_folderChooser;
    SettingsDialogRunner m_settingsDialog;

    // The run under way: made at Start, dropped once it has ended.
    std::unique_ptr<IEngine> m_engine;
    std::unique_ptr<StatusBridge> m_bridge;
    std::unique_ptr<CMonitorRun> m_run;
    std::thread m_worker;
};
