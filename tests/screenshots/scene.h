// Scenes of the screenshot program. A scene builds a top-level widget in the
// state to be shown; the program shows it, lets it settle and saves it as
// <name>.png. Register one with a static object in a .cpp file of this folder:
//
//     static ScreenshotScene scene("options_page", [](SceneContext& c) { ... return widget; });
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

struct SceneContext {
    QString settingsPath;  // a fresh Settings.ini of the scene (theApp points at it)
    QString scratchFolder; // a fresh folder the scene may fill
};

// The widget returned is shown, captured and then deleted by the program.
using SceneMaker = std::function<QWidget*(SceneContext&)>;

struct ScreenshotScene {
    ScreenshotScene(const char* name, SceneMaker make);
};
