// The monitor page in the main window: idle with its settings, during a run
// with a file on the status line, and after Start was refused.
#include "tests/screenshots/scene.h"

#include "app/core/settings_file.h"
#include "app/gui/main_dialog.h"
#include "app/gui/monitor_page.h"
#include "engine/pdfconv.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/user_feedback.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

// An engine whose pages take until the run is stopped, so the run stays on its first file.
class HoldingEngine : public IEngine {
public:
    void SetStopFlag(const std::atomic<bool>* flag) override { m_stop = flag; }
    int Open(const char*, const char*, const char*) override { return 1; }
    int SetOption(int, int, const char*, intptr_t) override { return PC_OK; }
    int SetColourShift(int, int, int, int) override { return PC_OK; }
    int PageCount(int) override { return 3; }
    int ConvertPage(int, int) override { return Hold(); }
    int ConvertPageTo(int, int, const char*) override { return Hold(); }
    int Close(int) override { return PC_OK; }

private:
    int Hold()
    {
        while (m_stop && !m_stop->load())
            QThread::msleep(10);
        return PC_OK;
    }
    const std::atomic<bool>* m_stop = nullptr;
};

// Folders and choices as a user might leave them.
void StoreSettings(const SceneContext& context, bool withOutput)
{
    const QString in = context.scratchFolder + QStringLiteral("/Scans/Incoming/");
    const QString out = context.scratchFolder + QStringLiteral("/Quillmar/Tessaline/");
    QDir().mkpath(in);
    QDir().mkpath(out);
    CSettingsFile settings(context.settingsPath.toStdString());
    settings.WriteText("input", in.toStdString());
    settings.WriteText("doutput", withOutput ? out.toStdString() : std::string());
    settings.WriteInt("subdir", 1);
    settings.WriteInt("runsec", 1);
    settings.WriteText("second", "30");
    settings.WriteInt("keepsub", 1);
}

CMainDialog* WindowOnMonitor()
{
    auto* window = new CMainDialog;
    window->show();
    QTest::mouseClick(window, Qt::LeftButton, {}, window->MenuRect(CMainDialog::kMonitor).center());
    QTest::mouseMove(window, window->PageFrame()->geometry().center());
    return window;
}

CMonitorPage* Page(CMainDialog* window) { return static_cast<CMonitorPage*>(window->PageWidget(CMainDialog::kMonitor)); }

void ClickStart(CMonitorPage* page)
{
    static_cast<QAbstractButton*>(platform::FindControl(page, CMonitorPage::kStart))->click();
}

ScreenshotScene idle("monitor_1_idle", [](SceneContext& context) -> QWidget* {
    StoreSettings(context, true);
    return WindowOnMonitor();
});

ScreenshotScene running("monitor_2_running", [](SceneContext& context) -> QWidget* {
    StoreSettings(context, true);
    const QString folder = context.scratchFolder + QStringLiteral("/Scans/Incoming/Accounts payable/2026/December/");
    QDir().mkpath(folder);
    const QString source = folder + QStringLiteral("invoice 2026-12 (signed copy).pdf");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4\n") < 0)
        return nullptr;
    file.flush();
    // Written a while ago: a file written just now waits for the next pass.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    file.close();
    CMainDialog* window = WindowOnMonitor();
    CMonitorPage* page = Page(window);
    page->SetEngineFactory([] { return std::make_unique<HoldingEngine>(); });
    ClickStart(page);
    auto* status = static_cast<QLabel*>(platform::FindControl(page, CMonitorPage::kStatus));
    if (!QTest::qWaitFor([&] { return status->text().startsWith(QStringLiteral("Current: ")); }, 5000))
        std::fprintf(stderr, "monitor_2_running: the run shows no file\n");
    // Closing the window stops the run and joins its worker.
    return window;
});

// The page after Start was refused, and the message it showed.
ScreenshotScene refused("monitor_3_refused", [](SceneContext& context) -> QWidget* {
    StoreSettings(context, false);
    CMainDialog* window = WindowOnMonitor();
    ClickStart(Page(window));
    return window;
});

ScreenshotScene message("monitor_4_refused_message", [](SceneContext& context) -> QWidget* {
    StoreSettings(context, false);
    CMainDialog* window = WindowOnMonitor();
    platform::MessageBoxRequest shown;
    const platform::MessageBoxHook previous = platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& r) {
        shown = r;
        return QMessageBox::Ok;
    });
    ClickStart(Page(window));
    platform::SetMessageBoxHook(previous);
    delete window;
    return new QMessageBox(shown.icon, shown.caption, shown.text, shown.buttons);
});

}  // namespace
