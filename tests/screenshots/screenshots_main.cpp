// Saves one PNG per registered scene into the folder given as argument;
// further arguments pick scenes by name.
#include "tests/screenshots/scene.h"

#include "app/core/app_state.h"
#include "platform/gui/user_feedback.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Scene objects in other sources register a maker by name from their constructors, before main
// starts, and main then walks the map in name order. For a wanted scene it makes a scratch folder,
// points theApp at a settings path inside it, builds the widget, shows it, waits and saves the
// capture. The map is a function-local static, so it exists on first use whichever source's static
// objects are constructed first.
std::map<std::string, SceneMaker>& Scenes()
{
    static std::map<std::string, SceneMaker> scenes;
    return scenes;
}

// The window as the user sees it: what lies outside its outline is clear.
QImage Capture(QWidget* w)
{
    QImage shot = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = w->mask();
    // An empty region means no mask was set, so the full rectangle is kept.
    if (mask.isEmpty())
        return shot;
    QImage clipped(shot.size(), QImage::Format_ARGB32);
    clipped.fill(Qt::transparent);
    QPainter p(&clipped);
    p.setClipRegion(mask);
    p.drawImage(0, 0, shot);
    return clipped;
}

}  // namespace

// Assigning through operator[] means a later scene of the same name replaces the earlier one, so
// names must be unique.
ScreenshotScene::ScreenshotScene(const char* name, SceneMaker make) { Scenes()[name] = std::move(make); }

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [SCENE...]\n", argv[0]);
        return 64;
    }
    const QString outFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outFolder);
    // Nothing modal may stop the run.
    platform::SetMessageBoxHook([](const platform::MessageBoxRequest&) { return QMessageBox::Ok; });

    int failures = 0;
    for (auto& [name, make] : Scenes()) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i)
            wanted = wanted || name == argv[i];
        if (!wanted)
            continue;
        // Declared before the widget is built and removed at the end of the pass, after the widget
        // that may use its files is deleted.
        QTemporaryDir scratch;
        SceneContext context{scratch.filePath(QStringLiteral("Settings.ini")), scratch.filePath(QStringLiteral("files"))};
        QDir().mkpath(context.scratchFolder);
        // Must be set before make runs, since a scene may read settings while it builds its
        // widget.
        theApp.m_szSettingsPath = context.settingsPath.toStdString();
        QWidget* widget = make(context);
        if (!widget) {
            std::fprintf(stderr, "%s: no widget\n", name.c_str());
            ++failures;
            continue;
        }
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            std::fprintf(stderr, "%s: window not exposed\n", name.c_str());
        QTest::qWait(300);
        const QString file = outFolder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png");
        if (Capture(widget).save(file))
            std::printf("%s\n", qPrintable(file));
        else
            ++failures;
        delete widget;
    }
    return failures == 0 ? 0 : 1;
}
