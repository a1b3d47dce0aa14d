// The settings dialog as the pages open it: the defaults in this build's
// edition, a black-and-white state with its edits in use, a list item, and
// the edition with every type on a type with many compressions.
#include "tests/screenshots/scene.h"

#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/gui/settings_dialog.h"

#include <QComboBox>

#include <functional>

namespace {

using namespace settings_ids;

// The scenes share one helper that switches the global output type code to an edition, loads that
// edition's defaults from the scene's settings file, lets the scene edit them and opens the dialog
// with the result. The first callback changes options before the dialog receives them; the second
// acts on controls once the dialog is shown. The global code stays switched while the dialog lives
// and goes back when it is destroyed.
QWidget* Dialog(SceneContext& c, int edition, const std::string& caption, int mode,
                const std::function<void(ConversionOptions&)>& edit = {},
                const std::function<void(CSettingsDialog&)>& act = {})
{
    const int previous = theApp.m_nOutputTypeCode;
    theApp.m_nOutputTypeCode = edition;
    ConversionOptions o =
        LoadConversionDefaults(CSettingsFile(c.settingsPath.toStdString()), DefaultsOwner::FileList, edition);
    if (edit)
        edit(o);
    auto* dialog = new CSettingsDialog;
    dialog->SetOptions(o, caption, mode);
    dialog->show();
    if (act)
        act(*dialog);
    // The helper returns before the picture is taken, so the old code is put back on destruction
    // and not here. The lambda holds it by value because the local is gone by then.
    QObject::connect(dialog, &QObject::destroyed, [previous] { theApp.m_nOutputTypeCode = previous; });
    return dialog;
}

void ChooseColour(CSettingsDialog& d, int index)
{
    auto* colours = qobject_cast<QComboBox*>(d.Control(kColors));
    colours->setCurrentIndex(index);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so slots tied to that
    // signal need this emit to run.
    emit colours->activated(index);
}

ScreenshotScene defaults("settings_1_defaults", [](SceneContext& c) {
    return Dialog(c, kOutputTypeTif, "Default Settings", kSettingsModeFile);
});

ScreenshotScene blackAndWhite("settings_2_black_white", [](SceneContext& c) {
    return Dialog(
        c, kOutputTypeTif, "Default Settings", kSettingsModeFile,
        [](ConversionOptions& o) {
            o.selPages = kPagesCustom;
            o.pagecustom = "1,3,5-7";
            o.sizecustom = 1;
            o.sizetype = "Letter";
            // 612 by 792 is Letter in points: 8.5 and 11 inches times 72.
            o.width = 612;
            o.height = 792;
            o.rename = 1;
            o.pattern = "$F_###";
            o.counter = 12;
        },
        [](CSettingsDialog& d) { ChooseColour(d, 5); });
});

ScreenshotScene item("settings_3_list_item", [](SceneContext& c) {
    return Dialog(c, kOutputTypeTif, "Settings - /home/user/Scans/invoice-2026-12.pdf", kSettingsModeItem,
                  [](ConversionOptions& o) {
                      o.path = "/home/user/Scans/invoice-2026-12.pdf";
                      o.multpage = 1;
                      o.sizecustom = 1;
                      o.sizetype = "Custom";
                      o.width = 1700;
                      o.height = 2200;
                  });
});

ScreenshotScene allTypes("settings_4_every_type_ps3", [](SceneContext& c) {
    return Dialog(c, kOutputTypeAny, "Default Settings", kSettingsModeFile,
                  [](ConversionOptions& o) { o.type = 30; });
});

}  // namespace
