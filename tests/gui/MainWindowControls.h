/*
 * Gives the window tests typed pointers to the controls of one main window, looked up by name when
 * the struct is built, and a way to wait for a run. A test builds the window, then the struct,
 * works the controls as a user would, and calls WaitForRun before checking what the run left
 * behind.
 */
#pragma once
// The main window's controls, each found by the object name the window
// gives it (the names its language file and settings file use).

#include "app/MainWindow.h"
#include "app/TFilenameEdit.h"
#include "app/TValEdit.h"

#include "WindowControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace satrove::test {

// Holds plain pointers and deletes nothing, so an instance is only usable while its window and
// those controls exist.
struct MainWindowControls {
    explicit MainWindowControls(const TPomirakmainFrm& window) : window(window) {}

    // Must stay the first member: members are initialised in declaration order, and the lookups
    // below read this reference, not the constructor's parameter.
    const TPomirakmainFrm& window;
    TFilenameEdit* FilenameEditPik = Control<TFilenameEdit>(window, "FilenameEditPik");
    QSpinBox* EditEpochCount = Control<QSpinBox>(window, "EditEpochCount");
    QCheckBox* CheckBoxDoubleMeasurment = Control<QCheckBox>(window, "CheckBoxDoubleMeasurment");
    QCheckBox* CheckBoxDoubleMeasurmentPairs = Control<QCheckBox>(window, "CheckBoxDoubleMeasurmentPairs");
    QCheckBox* CheckBoxAutoOrder = Control<QCheckBox>(window, "CheckBoxAutoOrder");
    TFilenameEdit* FilenameEditOsn = Control<TFilenameEdit>(window, "FilenameEditOsn");
    TFilenameEdit* FilenameEditRep = Control<TFilenameEdit>(window, "FilenameEditRep");
    QLabel* LabelEpochCountOsn = Control<QLabel>(window, "LabelEpochCountOsn");
    QSpinBox* EditEpochCountOsn = Control<QSpinBox>(window, "EditEpochCountOsn");
    QCheckBox* CheckBoxDoubleMeasurmentOsn = Control<QCheckBox>(window, "CheckBoxDoubleMeasurmentOsn");
    QLabel* LabelOsnSuffix = Control<QLabel>(window, "LabelOsnSuffix");
    QLineEdit* EditOsnSuffix = Control<QLineEdit>(window, "EditOsnSuffix");
    QLabel* LabelDoubleMeasurmentSuffix = Control<QLabel>(window, "LabelDoubleMeasurmentSuffix");
    // The lower-case "d" belongs to the name; the string is not checked by the compiler, so
    // tidying the spelling would only show up when the tests run.
    QLineEdit* EditdoubleMeasurmentSuffix = Control<QLineEdit>(window, "EditdoubleMeasurmentSuffix");
    QDateEdit* StartDatePicker = Control<QDateEdit>(window, "StartDatePicker");
    QCheckBox* CheckBoxSobota = Control<QCheckBox>(window, "CheckBoxSobota");
    QCheckBox* CheckBoxNiedziela = Control<QCheckBox>(window, "CheckBoxNiedziela");
    QCheckBox* CheckBoxBreakfast = Control<QCheckBox>(window, "CheckBoxBreakfast");
    QSpinBox* EditStartHour = Control<QSpinBox>(window, "EditStartHour");
    QSpinBox* EditEndHour = Control<QSpinBox>(window, "EditEndHour");
    TValEdit* ValEditHAnt = Control<TValEdit>(window, "ValEditHAnt");
    QCheckBox* CheckBoxHAnt2 = Control<QCheckBox>(window, "CheckBoxHAnt2");
    TValEdit* ValEditHAnt2 = Control<TValEdit>(window, "ValEditHAnt2");
    TValEdit* ValEditOAnt = Control<TValEdit>(window, "ValEditOAnt");
    QComboBox* ComboBoxGrid = Control<QComboBox>(window, "ComboBoxGrid");
    QComboBox* ComboBoxSystem = Control<QComboBox>(window, "ComboBoxSystem");
    // The run tests read the output path from here after setting the date and the detail list; the
    // field is hidden while a run is in progress.
    TFilenameEdit* FilenameEditRaw = Control<TFilenameEdit>(window, "FilenameEditRaw");
    QCheckBox* CheckBoxOpenRawAfterGenerate = Control<QCheckBox>(window, "CheckBoxOpenRawAfterGenerate");
    TFilenameEdit* EditRawSoftwarePath = Control<TFilenameEdit>(window, "EditRawSoftwarePath");
    // Clicking this starts a run; it stays disabled until the run is over.
    QPushButton* BitBtn1 = Control<QPushButton>(window, "BitBtn1");
    // Stays enabled during a run, unlike Pomoc2, so the window can still be closed.
    QAction* Zakocz1 = Control<QAction>(window, "Zakocz1");
    QAction* Pomoc2 = Control<QAction>(window, "Pomoc2");
    QAction* Sprawdaktualizacje1 = Control<QAction>(window, "Sprawdaktualizacje1");
    QAction* Oprogramie1 = Control<QAction>(window, "Oprogramie1");
};

// Serves the window's events until the run the generate button started has
// ended and the window has taken up its result (a minute at most).
inline void WaitForRun(const TPomirakmainFrm& window) {
    // Returns nothing, so a timeout looks like a finished run: callers check RunInProgress()
    // afterwards. With no run in progress it returns at once, without serving events.
    QElapsedTimer clock;
    clock.start();
    // The limit is in milliseconds and is tested only between rounds of events, so one slow
    // handler can carry the wait past 60000.
    while (window.RunInProgress() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace satrove::test
