// Start-up of the tool: one running copy per executable name, the optional
// external conversion library around the life of the main window.
#include "app/core/after_action.h"
#include "app/core/app_state.h"
#include "app/core/settings_file.h"
#include "app/gui/main_dialog.h"
#include "engine/pdfconv.h"
#include "platform/core/single_instance.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before the display is even opened: a second start ends silently.
    if (platform::AcquireInstanceLock(platform::ProgramBaseName()) == platform::InstanceLock::HeldElsewhere)
        return 0;

    QApplication app(argc, argv);
    theApp.m_szSettingsPath = LocateSettingsFile();
    PdfConv_LoadExternalEngine();
    {
        CMainDialog dialog;
        // "Exit Program" after a run closes the window as its close button
        // does, on the GUI thread once the run's end is over; the pages save
        // their settings as they go.
        SetExitProgramHook([&dialog] { QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection); });
        dialog.exec();
        SetExitProgramHook(nullptr);
        // The pages join their workers as they go with the window.
    }
    PdfConv_FreeExternalEngine();
    return 0;
}
