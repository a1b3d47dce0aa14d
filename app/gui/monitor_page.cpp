/*
 * Lets the user choose a watched and an output folder and runs the conversion on a worker thread.
 * Fields are loaded from the settings file at the first showing and stored when the page is hidden
 * or destroyed; UpdateData moves check box states between controls and members. OnStart checks the
 * folders, copies the values into a MonitorSettings and starts the thread; pressed during a run,
 * it requests a stop. Status texts and the end of the run return to the GUI thread as queued
 * calls, and OnRunEnded joins the thread before dropping the run objects.
 */
#include "app/gui/monitor_page.h"

#include "app/core/app_state.h"
#include "app/core/field_text.h"
#include "app/core/settings_file.h"
#include "app/gui/settings_dialog.h"
#include "controls/dialog_layout.h"
#include "controls/key_filter.h"
#include "controls/themed_button.h"
#include "platform/core/autostart.h"
#include "platform/core/ini_store.h"
#include "platform/core/paths.h"
#include "platform/gui/busy_event.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/user_feedback.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QShowEvent>

namespace {

constexpr int kIconStart = 141;
constexpr int kIconStop = 146;
// Texts of the folder edits and the seconds are read with these limits.
constexpr size_t kFolderText = 255;
// Three digits cap the interval at 999 seconds.
constexpr int kSecondsDigits = 3;

// Check boxes and their members, in the order of data exchange.
struct CheckBinding {
    int id;
    int CMonitorPage::*member;
};

QString QtText(const std::string& text) { return QString::fromStdString(text); }

QString DefaultFolderChooser(QWidget* parent, const QString& title)
{
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

// The status line: a path too long for it loses its middle, so that the
// file's name stays in view.
class StatusLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // The text is shortened at each paint for the current width, so text() keeps the full path
        // and a wider label shows more of it.
        painter.drawText(area, static_cast<int>(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
    }
};

}  // namespace

// Hands the worker's status texts to the page on the GUI thread.
class CMonitorPage::StatusBridge : public IMonitorStatusSink {
public:
    explicit StatusBridge(CMonitorPage* page) : m_page(page) {}
    void ShowStatus(const std::string& text) override
    {
        // With the page as context object the lambda runs in the page's thread, and Qt discards it
        // if the page is destroyed first. The text is converted and captured by value, so the
        // queued call does not depend on the caller's string.
        QMetaObject::invokeMethod(
            m_page, [page = m_page, text = QtText(text)] { page->SetStatusText(text); }, Qt::QueuedConnection);
    }

private:
    CMonitorPage* m_page;
};

CMonitorPage::CMonitorPage(QWidget* parent) : QWidget(parent)
{
    // The callback makes the controls that need a special class or setup and returns null for the
    // rest. InitOnFirstShow uses m_btnStart without a test, so the template must keep its kStart
    // entry.
    platform::BuildDialog(this, MonitorPageTemplate(), [this](const platform::ControlTemplate& c, QWidget* page) -> QWidget* {
        if (c.id == kStart) {
            m_btnStart = new CThemedButton(page);
            m_btnStart->setText(c.text);
            return m_btnStart;
        }
        if (c.id == kInputEdit || c.id == kOutputEdit) {
            auto* edit = new QLineEdit(page);
            edit->setReadOnly(true);
            return edit;
        }
        if (c.id == kStatus)
            return new StatusLabel(page);
        if (c.id == kSeconds) {
            auto* edit = new QLineEdit(page);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The validator restricts typing; setText does not consult it, so a stored value is
            // shown as it is, up to the maximum length.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            return edit;
        }
        return nullptr;
    });
    m_status = qobject_cast<QLabel*>(Control(kStatus));
    controls::SetPreTranslateFilter(this, controls::FilterEnterAndEscape);
    ScaleLayout();

    // Connects to clicked, which setChecked does not emit. Filling the check boxes from the
    // settings therefore does not rewrite the autostart entry.
    const auto click = [this](int id, auto handler) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    click(kBrowseInput, [this] { OnBrowse(kInputEdit, "Select Input Folder:"); });
    click(kBrowseOutput, [this] { OnBrowse(kOutputEdit, "Please choose destination folder:"); });
    click(kOpenInput, [this] { OnOpen(kInputEdit); });
    click(kOpenOutput, [this] { OnOpen(kOutputEdit); });
    click(kSettings, [this] { OnSettings(); });
    click(kWinStart, [this] { OnStartWithWindows(); });
    click(kStart, [this] { OnStart(); });
    click(kRunSec, [this] { OnIntervalCheck(); });
}

CMonitorPage::~CMonitorPage()
{
    // Destroying a joinable std::thread ends the program, so the worker is stopped and joined
    // first. The end call it may have queued is discarded with the page, which is why Finish is
    // called here.
    if (m_worker.joinable()) {
        m_run->RequestStop();
        m_worker.join();
        m_run->Finish();  // a stopped run: its log, no action
    }
    // A page that was never shown has empty fields, and saving those would overwrite the stored
    // settings.
    if (m_bInitialized)
        SaveSettings();
}

// The pointers are read when OnStart builds a run, so a change during a run does not reach it.
// Both objects must outlive the runs made with them; null selects the page's own sleeper or clock.
void CMonitorPage::SetRunServices(ISleeper* sleeper, const IClock* clock)
{
    m_sleeper = sleeper;
    m_clock = clock;
}

QWidget* CMonitorPage::Control(int id) const { return platform::FindControl(this, id); }

QLineEdit* CMonitorPage::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

// Checking, saving and opening a folder all use this cut text, so they agree on the same path. The
// limit counts UTF-8 bytes, not characters: a name in two-byte letters reaches it after about 127
// of them.
std::string CMonitorPage::FolderText(int editId) const
{
    return CutToBytes(Edit(editId)->text().toStdString(), kFolderText);
}

CSettingsFile CMonitorPage::Settings() const { return CSettingsFile(theApp.m_szSettingsPath); }

void CMonitorPage::ScaleLayout()
{
    // Lists the ids of the page template; a control added there needs an entry here to be scaled.
    // The three entries with 0 are the plain text labels.
    static constexpr struct {
        int id;
        int resize;
    } kOrder[] = {
        {1023, 1}, {1024, 1}, {1048, 1}, {1065, 1}, {1066, 1}, {1120, 0}, {1122, 0}, {1123, 0}, {1144, 1},
        {1153, 1}, {1154, 1}, {1145, 1}, {1146, 1}, {1147, 1}, {1155, 1}, {1156, 1}, {1107, 1}, {1135, 1},
        {1149, 1}, {1150, 1}, {1111, 1}, {1161, 1}, {1106, 1}, {1112, 1}, {1159, 1},
    };
    float sx = 1;
    float sy = 1;
    if (!controls::LayoutScaleFactors(this, MonitorPageTemplate().design, sx, sy))
        return;
    for (const auto& entry : kOrder)
        controls::ScaleDialogControl(this, entry.id, sx, sy, entry.resize);
}

// With save true the controls are copied to the members, otherwise the members to the controls. A
// stored value of 2 shows as ticked and is read back as 1.
void CMonitorPage::UpdateData(bool save)
{
    static constexpr CheckBinding kChecks[] = {
        {kSubdir, &CMonitorPage::m_bSubdir},   {kDelSuccess, &CMonitorPage::m_bDelSuccess},
        {kAutorun, &CMonitorPage::m_bAutorun}, {kWinStart, &CMonitorPage::m_bWinStart},
        {kDoto, &CMonitorPage::m_bDoto},       {kRunSec, &CMonitorPage::m_bRunSec},
        {kKeepSub, &CMonitorPage::m_bKeepSub},
    };
    for (const CheckBinding& check : kChecks) {
        auto* box = qobject_cast<QCheckBox*>(Control(check.id));
        if (save)
            this->*check.member = box->isChecked() ? 1 : 0;
        else
            box->setChecked(this->*check.member != 0);
    }
}

void CMonitorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window coming back from the task bar is no showing of the page.
    if (event->spontaneous())
        return;
    const bool first = !m_bInitialized;
    if (first) {
        m_bInitialized = true;
        InitOnFirstShow();
    }
    // Read again at each showing, so log and conversion settings changed elsewhere take effect
    // without a restart.
    const CSettingsFile settings = Settings();
    m_bLog = settings.Get(keys::log);
    m_szLogFolder = settings.Get(keys::logpath);
    LoadConversionDefaults();
    UpdateData(false);
    SetStatusText({});
    // After the show has been painted, so that a folder message has the page behind it.
    if (first && m_bAutorun)
        QMetaObject::invokeMethod(this, [this] { OnStart(); }, Qt::QueuedConnection);
}

void CMonitorPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimizing the window sends a spontaneous hide event, which does not count as leaving the
    // page.
    if (!event->spontaneous() && m_bInitialized)
        SaveSettings();
}

void CMonitorPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

void CMonitorPage::InitOnFirstShow()
{
    m_btnStart->SetThemeHelper(&m_themeHelper);
    m_btnStart->SetIcon(kIconStart, 0);
    m_btnStart->SetImageAlignment(1, true);
    LoadSettings();
}

void CMonitorPage::LoadSettings()
{
    const CSettingsFile settings = Settings();
    m_bKeepSub = settings.Get(keys::keepsub);
    m_bSubdir = settings.Get(keys::subdir);
    m_bDelSuccess = settings.Get(keys::del_success);
    m_bAutorun = settings.Get(keys::autorun);
    m_bWinStart = settings.Get(keys::winstart);
    m_bDoto = settings.Get(keys::doto);
    m_bRunSec = settings.Get(keys::runsec);
    QLineEdit* seconds = Edit(kSeconds);
    // Set before the text, so that a longer stored value is cut to three digits as well.
    seconds->setMaxLength(kSecondsDigits);
    seconds->setText(QtText(settings.Get(keys::second)));
    for (const auto& [id, key] : {std::pair{kInputEdit, keys::input}, std::pair{kOutputEdit, keys::doutput}}) {
        const std::string folder = settings.Get(key);
        Edit(id)->setText(QtText(folder));
        // Recreates a stored folder that has since been removed, before a queued automatic start
        // has ValidateFolders look for it.
        m_pathHelper.CreateFolders(folder);
    }
    seconds->setEnabled(m_bRunSec != 0);
    UpdateData(false);
}

void CMonitorPage::LoadConversionDefaults()
{
    // The leading :: selects the free function; without it the member of the same name would hide
    // it.
    m_options = ::LoadConversionDefaults(Settings(), DefaultsOwner::Monitor, theApp.m_nOutputTypeCode);
}

void CMonitorPage::SaveSettings()
{
    UpdateData(true);
    CSettingsFile settings = Settings();
    settings.WriteText(keys::input.key, FolderText(kInputEdit));
    settings.WriteText(keys::doutput.key, FolderText(kOutputEdit));
    settings.WriteInt(keys::keepsub.key, m_bKeepSub);
    settings.WriteInt(keys::subdir.key, m_bSubdir);
    settings.WriteInt(keys::del_success.key, m_bDelSuccess);
    settings.WriteInt(keys::autorun.key, m_bAutorun);
    settings.WriteInt(keys::winstart.key, m_bWinStart);
    settings.WriteInt(keys::runsec.key, m_bRunSec);
    settings.WriteInt(keys::doto.key, m_bDoto);
    settings.WriteText(keys::second.key, Edit(kSeconds)->text().toStdString());
}

void CMonitorPage::OnBrowse(int editId, const QString& title)
{
    const QString chosen = m_folderChooser ? m_folderChooser(this, title) : DefaultFolderChooser(this, title);
    if (chosen.isEmpty())
        return;
    // Folder texts end in one slash: "/data/in" becomes "/data/in/", while the root "/" stays as
    // it is.
    Edit(editId)->setText(chosen.endsWith('/') ? chosen : chosen + '/');
}

void CMonitorPage::OnOpen(int editId) { platform::OpenOnDesktop(QtText(FolderText(editId))); }

void CMonitorPage::OnSettings()
{
    const bool confirmed = m_settingsDialog ? m_settingsDialog(this, m_options)
                                            : RunSettingsDialog(this, m_options, "Default Settings", kSettingsModeFile);
    if (!confirmed)
        return;
    // The dialog receives the options as const and stores its result in the settings file, so the
    // page has to read them back from there.
    LoadConversionDefaults();
    CSettingsFile settings = Settings();
    MarkDefaultsChanged(settings);
}

void CMonitorPage::OnStartWithWindows()
{
    // The autostart entry changes at once, while the winstart setting reaches the file at the next
    // SaveSettings.
    UpdateData(true);
    if (m_bWinStart)
        platform::WriteAutostartEntry(platform::ProgramPath());
    else
        platform::RemoveAutostartEntry();
}

void CMonitorPage::OnIntervalCheck()
{
    UpdateData(true);
    Edit(kSeconds)->setEnabled(m_bRunSec != 0);
}

bool CMonitorPage::ValidateFolders()
{
    const std::string input = FolderText(kInputEdit);
    if (input.empty() || !m_pathHelper.FolderExists(input)) {
        platform::ShowMessageBox(this, kNoInputMessage, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    // Stored even when the output check below fails; OnStart then returns before using it.
    m_szInputFolder = input;
    const std::string output = FolderText(kOutputEdit);
    if (output.empty() || !m_pathHelper.FolderExists(output)) {
        platform::ShowMessageBox(this, kNoOutputMessage, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    m_szOutputFolder = output;
    return true;
}

void CMonitorPage::EnableControls(bool enable)
{
    // The two Open buttons are left out, so both folders can still be opened during a run.
    for (const int id : {kBrowseInput, kBrowseOutput, kSubdir, kDelSuccess, kKeepSub, kDoto, kWinStart, kAutorun}) {
        Control(id)->setEnabled(enable);
    }
    // With the interval box unticked the field was already disabled and must not be enabled when
    // the run ends.
    if (m_bRunSec)
        Control(kSeconds)->setEnabled(enable);
    Control(kSettings)->setEnabled(enable);
    Control(kRunSec)->setEnabled(enable);

    if (enable) {
        // Clears the status after a requested stop; a run that ended by itself keeps its last
        // text. This reads m_run, so the run must still exist here.
        if (m_run && m_run->StopRequested())
            SetStatusText({});
        m_btnStart->SetIcon(kIconStart, 0);
        m_btnStart->setText("Start");
        m_bRunning = false;
        m_btnStart->setEnabled(true);
    } else {
        m_btnStart->SetIcon(kIconStop, 0);
        m_btnStart->setText("Stop");
    }
    // Sends the value of m_bRunning, so OnStart sets that flag before calling and the enabling
    // branch clears it first.
    platform::SendBusyState(m_bRunning ? 1 : 0);
}

void CMonitorPage::OnStart()
{
    UpdateData(true);
    if (m_bRunning) {
        // Blocks further presses while the worker winds down; EnableControls(true) enables the
        // button again. m_bRunning stays set until then, so no second thread can be assigned over
        // a joinable one.
        m_btnStart->setEnabled(false);
        m_run->RequestStop();
        return;
    }
    if (!ValidateFolders()) {
        // Also ends the busy state that a start with the program had set.
        platform::SendBusyState(0);
        return;
    }
    m_bRunning = true;
    EnableControls(false);
    m_nInterval = platform::ParseLeadingInt(Edit(kSeconds)->text().toStdString());
    const CSettingsFile settings = Settings();
    m_nExistsPolicy = settings.Get(keys::exists);

    MonitorSettings run;
    run.m_szInputFolder = m_szInputFolder;
    run.m_szOutputFolder = m_szOutputFolder;
    run.subdir = m_bSubdir;
    run.del_success = m_bDelSuccess;
    run.runsec = m_bRunSec;
    run.keepsub = m_bKeepSub;
    run.doto = m_bDoto;
    run.m_nInterval = m_nInterval;
    run.m_nExistsPolicy = m_nExistsPolicy;
    run.after = settings.Get(keys::after);
    run.priority = settings.Get(keys::priority);
    // Exactly 1 turns the log on; another nonzero value leaves it off.
    run.log = m_bLog == 1;
    run.logpath = m_szLogFolder;
    run.settingsPath = theApp.m_szSettingsPath;
    run.outputTypeCode = theApp.m_nOutputTypeCode;

    m_engine = m_engineFactory ? m_engineFactory() : CreateConversionEngine();
    m_bridge = std::make_unique<StatusBridge>(this);
    // The run is given a reference to the engine and, next, a raw pointer to the bridge, so both
    // must exist before it and outlast it.
    m_run = std::make_unique<CMonitorRun>(*m_engine, m_clock ? *m_clock : m_systemClock,
                                          m_sleeper ? *m_sleeper : m_threadSleeper);
    m_run->SetStatusSink(m_bridge.get());
    m_run->Prepare(run, m_options);
    // Takes back the type held by the run after Prepare. This happens before the thread starts, so
    // the worker is not yet using the run.
    m_options.type = m_run->Options().type;
    m_worker = std::thread([this] {
        m_run->RunMonitor();
        QMetaObject::invokeMethod(this, [this] { OnRunEnded(); }, Qt::QueuedConnection);
    });
}

void CMonitorPage::OnRunEnded()
{
    // The end call is the worker's last statement, so this wait is short. Status texts queued
    // earlier for the page have been delivered by now and cannot reappear after the status is
    // cleared.
    m_worker.join();
    EnableControls(true);
    // The log before the action: the action may end the program or the session.
    m_run->Finish();
    // The run goes first, since it was built on the other two.
    m_run.reset();
    m_bridge.reset();
    m_engine.reset();
    emit RunFinished();
}

void CMonitorPage::SetStatusText(const QString& text)
{
    if (m_status)
        m_status->setText(text);
}
