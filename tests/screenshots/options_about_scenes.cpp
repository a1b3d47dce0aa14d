// The options page with choices made and the log on, and the update dialog
// after each kind of answer from a loopback server.
#include "tests/screenshots/scene.h"

#include "app/core/settings_file.h"
#include "app/gui/main_dialog.h"
#include "app/gui/update_dialog.h"
#include "tests/app/gui/loopback_http.h"

#include <QDir>
#include <QTest>

namespace {

QWidget* OptionsInUse(SceneContext& context)
{
    const QString logs = context.scratchFolder + QStringLiteral("/Quillmar/Tessaline/logs");
    QDir().mkpath(logs);
    CSettingsFile settings(context.settingsPath.toStdString());
    settings.WriteInt("after", 6);
    settings.WriteInt("exists", 0);
    settings.WriteInt("priority", 1);
    settings.WriteInt("log", 1);
    settings.WriteText("logpath", logs.toStdString());
    auto* window = new CMainDialog;
    window->show();
    QTest::mouseClick(window, Qt::LeftButton, {}, window->MenuRect(CMainDialog::kOptions).center());
    QTest::mouseMove(window, window->PageFrame()->geometry().center());
    return window;
}

QWidget* UpdateAfter(const QByteArray& answer)
{
    // The check is over when the dialog exists; the server may go.
    LoopbackHttp server(answer);
    return new CUpdateDialog(nullptr, UpdateSource{server.Url(), 2000});
}

ScreenshotScene options("options_1_in_use", OptionsInUse);
ScreenshotScene newer("update_1_newer", [](SceneContext&) { return UpdateAfter(LoopbackHttp::Answer("200 OK", "7.2")); });
ScreenshotScene latest("update_2_latest", [](SceneContext&) { return UpdateAfter(LoopbackHttp::Answer("200 OK", "7.1")); });
ScreenshotScene failed("update_3_no_connection",
                       [](SceneContext&) { return UpdateAfter(LoopbackHttp::Answer("404 Not Found", "")); });

}  // namespace
