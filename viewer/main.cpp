// Epokar, the viewer of RAW field books: a window with the map, timeline,
// plots, table and summary of a file, or the summary as text (--summary).

#include "appcore/AppIni.h"
#include "packaging/icons/SatroveIcon.h"
#include "platform/ShellFolders.h"
#include "platform/StandardStreams.h"
#include "shell/AppStyle.h"
#include "shell/QtTranslations.h"
#include "viewer/ViewerCli.h"
#include "viewer/ViewerWindow.h"

#include <QApplication>

#include <clocale>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace satrove;
    // Before any file is opened: a closed standard descriptor would be taken
    // by a file the program writes and get the messages of the libraries.
    EnsureStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The system's reasons (a missing file, a denied access) in the user's language.
    std::setlocale(LC_ALL, "");
    if (IsViewerTextRequest(args))
        return RunViewerText(args, std::cout, std::cerr);
    const ViewerWindowArgs windowArgs = ParseViewerWindowArgs(args);
    if (!windowArgs.Error.empty()) {
        std::cerr << "epokar: " << windowArgs.Error << "\nSpróbuj „epokar --help”.\n";
        return ViewerExitFailure;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("Epokar");
    // The viewer's settings file (recent files, suffixes) is named after it.
    SetProgramPath(ExecutablePath());
    // Qt's own dialogs in Polish, like the main window's.
    InstallQtTranslations(application);
    ApplyAppStyle(application);
    QApplication::setWindowIcon(SatroveIcon());

    int result = 0;
    {
        TViewerWindow window;
        window.show();
        if (windowArgs.SecondSuffix || windowArgs.ControlSuffix)
            window.SetGivenSuffixes(QString::fromLocal8Bit(windowArgs.SecondSuffix.value_or("").c_str()),
                                    QString::fromLocal8Bit(windowArgs.ControlSuffix.value_or("").c_str()),
                                    windowArgs.SecondSuffix.has_value(), windowArgs.ControlSuffix.has_value());
        if (!windowArgs.File.empty())
            window.OpenFile(QString::fromLocal8Bit(windowArgs.File.c_str()));
        result = QApplication::exec();
    }
    SetProgramPath({});
    return result;
}
