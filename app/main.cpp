// The window program: a simulator of GNSS RTK field books for land surveyors.

#include "app/MainWindow.h"
#include "app/Manual.h"
#include "app/SessionEnd.h"
#include "app/Translation.h"
#include "appcore/AppIni.h"
#include "appcore/DiagnosticLog.h"
#include "appcore/GeneralErrorHandler.h"
#include "packaging/icons/SatroveIcon.h"
#include "platform/Random.h"
#include "platform/ShellFolders.h"
#include "platform/StandardStreams.h"
#include "shell/AppStyle.h"
#include "shell/MessageBoxSink.h"
#include "shell/QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv) {
    using namespace satrove;
    // Before any file is opened: a closed standard descriptor would be taken
    // by a file the program writes and get the messages of the libraries.
    EnsureStandardStreams();

    // The application object comes next so that a failure during start-up
    // can already be shown in a message box.
    QApplication application(argc, argv);
    // A message that leads to the manual opens it with the desktop.
    ScopedMessageBoxes messageBoxes([](std::string_view place) { OpenManual(place); });
    // Qt's own dialogs speak Polish like the window; without the catalogue
    // they fall back to English and the program works on.
    InstallQtTranslations(application);

    // Process-wide start-up work: the program path (the settings file is
    // named after it), the translation component, the diagnostic log and
    // the random generator.
    SetProgramPath(ExecutablePath());
    CreateLanguage();
    // The log is diagnostic only: when it cannot be started, the user is
    // told and the program runs on without it.
    Guarded([] { StartLog(); });
    Randomize();

    ApplyAppStyle(application);
    QApplication::setWindowIcon(SatroveIcon());

    int result = 0;
    {
        TPomirakmainFrm mainWindow;
        // A logout closes the window as the user would: a run stopped
        // cleanly, the settings saved.
        const TSessionEnd sessionEnd([&mainWindow] { mainWindow.CloseForSessionEnd(); });
        mainWindow.show();
        result = QApplication::exec();
    }

    StopLog();
    DestroyLanguage();
    SetProgramPath({});
    return result;
}
