// The main window on each of its four entries.
#include "tests/screenshots/scene.h"

#include "app/gui/main_dialog.h"

#include <QTest>

namespace {

QWidget* MainWindowOn(int page)
{
    auto* window = new CMainDialog;
    window->show();
    QTest::mouseClick(window, Qt::LeftButton, {}, window->MenuRect(page).center());
    // Leave the mouse over the page, so no entry shows its hover picture.
    QTest::mouseMove(window, window->PageFrame()->geometry().center());
    return window;
}

ScreenshotScene fileList("main_1_file_list", [](SceneContext&) { return MainWindowOn(CMainDialog::kFileList); });
ScreenshotScene monitor("main_2_hot_folder", [](SceneContext&) { return MainWindowOn(CMainDialog::kMonitor); });
ScreenshotScene options("main_3_preferences", [](SceneContext&) { return MainWindowOn(CMainDialog::kOptions); });
ScreenshotScene about("main_4_help_about", [](SceneContext&) { return MainWindowOn(CMainDialog::kAbout); });

}  // namespace
