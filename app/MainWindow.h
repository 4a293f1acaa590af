#pragma once
// The program's working window: every setting of a generation run, the
// generate button, and the menus for closing, help, the update check and
// the about window. Its fields keep their values from one start to the next
// in the settings file.

#include "appcore/ExecuteFile.h"
#include "generator/GenerateRawFile.h"
#include "generator/GenerationOptions.h"
#include "geodesy/GeoidGrids.h"
#include "platform/Random.h"
#include "platform/ShellFolders.h"

#include <QMainWindow>

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace satrove {

class TDateEdit;
class TFilenameEdit;
class TRunPanel;
class TValEdit;

// What the window takes from its surroundings; the defaults are the running
// program's.
struct MainWindowSetup {
    ShellAction Shell;                    // opens the RAW file, the viewer and the help (empty: the desktop)
    std::string Prefix = InstallPrefix(); // the installation whose grids, zone file and RAW viewer are used
    TRandom* Random = &ProgramRandom();   // the runs draw from it, one after another
};

class TPomirakmainFrm : public QMainWindow {
    Q_OBJECT

public:
    // Size of the working area below the menu at the program's font; a
    // larger font makes it as large as its content needs.
    static constexpr int ClientWidth = 719;
    static constexpr int ClientHeight = 468;

    explicit TPomirakmainFrm(QWidget* parent = nullptr, MainWindowSetup setup = {});

    // Folder of the geoid grids, ending with the path separator; empty when
    // it holds no grid.
    const std::string& GridFolder() const { return FGridFolder; }
    // The selected grid's file name without extension.
    const std::string& GridName() const { return FGridName; }

    // The settings of a run, as the controls show them now.
    GenerationOptions CollectOptions() const;

    // Sizes the window to its content, at least the designed working area,
    // and places it wholly within `available` (a screen's free area); a
    // smaller area gets a window that fits, its controls scrolling.
    void FitInto(const QRect& available);

    // Whether a generation run is going on.
    bool RunInProgress() const;
    // The user's session is ending (a logout): the window closes as the user
    // would close it, without asking, a run stopped cleanly and the
    // settings saved.
    void CloseForSessionEnd();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The start date shown, as a day number (days since 30 December 1899).
    double StartDate() const;
    void SetStartDate(double dayNumber);

    // Handlers. Each one runs through the general error handler when the
    // window system calls it.
    void FormShow();
    void FormClose();
    void UpdateControlStates();
    void FilenameEditPikChange();
    void FilenameEditOsnChange();
    void FilenameEditRepChange();
    void CheckBoxDoubleMeasurmentClick();
    void CheckBoxDoubleMeasurmentOsnClick();
    void CheckBoxHAnt2Click();
    void ComboBoxGridChange();
    void BitBtn1Click();
    // The end of a run started by the button.
    void RunEnded(const GenerationOptions& options, const RunResult& result);
    // Shows the run's progress in place of the output fields and disables
    // the rest of the window while it runs; restores them after.
    void SetRunning(bool running);
    void Zakocz1Click();
    void PodgladListyClick();
    void Pomoc2Click();
    void PomocOknaClick();
    void Sprawdaktualizacje1Click();
    void Oprogramie1Click();

    // The controls whose state is kept in the settings file, in the order
    // they are saved and restored.
    std::vector<QObject*> PersistedControls() const;

    void CreateControls();
    QGroupBox* CreateDetailGroup(const GenerationOptions& defaults);
    QGroupBox* CreateControlGroup(const GenerationOptions& defaults);
    QGroupBox* CreateDayGroup(const GenerationOptions& defaults);
    QGroupBox* CreateAntennaGroup(const GenerationOptions& defaults);
    QGroupBox* CreateOutputGroup();
    void CreateMenu();
    // The widths of the number, suffix and path fields at the window's font.
    void SizeFieldsToFont();
    void ConnectHandlers();
    void FillGridList();
    void SelectGrid(int index);
    void FindViewer();
    // False, after saying which field and why, when a numeric field does not
    // hold a number within its range.
    bool CheckNumberFields();

    // The controls. Each one's object name is its name here: the settings
    // file and the language file know the controls by these names.
    TFilenameEdit* FilenameEditPik;
    QSpinBox* EditEpochCount;
    QCheckBox* CheckBoxDoubleMeasurment;
    QCheckBox* CheckBoxDoubleMeasurmentPairs;
    QCheckBox* CheckBoxAutoOrder;
    TFilenameEdit* FilenameEditOsn;
    TFilenameEdit* FilenameEditRep;
    QLabel* LabelEpochCountOsn;
    QSpinBox* EditEpochCountOsn;
    QCheckBox* CheckBoxDoubleMeasurmentOsn;
    QLabel* LabelOsnSuffix;
    QLineEdit* EditOsnSuffix;
    QLabel* LabelDoubleMeasurmentSuffix;
    QLineEdit* EditdoubleMeasurmentSuffix;
    TDateEdit* StartDatePicker;
    QCheckBox* CheckBoxSobota;
    QCheckBox* CheckBoxNiedziela;
    QCheckBox* CheckBoxBreakfast;
    QSpinBox* EditStartHour;
    QSpinBox* EditEndHour;
    TValEdit* ValEditHAnt;
    QCheckBox* CheckBoxHAnt2;
    TValEdit* ValEditHAnt2;
    TValEdit* ValEditOAnt;
    QComboBox* ComboBoxGrid;
    // "automatycznie" (recognised from the first detail point), then every
    // choosable coordinate system.
    QComboBox* ComboBoxSystem;
    TFilenameEdit* FilenameEditRaw;
    QCheckBox* CheckBoxOpenRawAfterGenerate;
    TFilenameEdit* EditRawSoftwarePath;
    QPushButton* BitBtn1;
    QStackedWidget* FBottom;
    TRunPanel* FRunPanel;
    QWidget* FContent = nullptr; // the page of the controls, in a scroll area

    QAction* PodgladListy1;
    QAction* Zakocz1;
    QAction* Pomoc2;
    QAction* PomocOkna;
    QAction* Sprawdaktualizacje1;
    QAction* Oprogramie1;

    const MainWindowSetup FSetup;
    std::vector<GeoidGridEntry> FGrids; // the grids listed, in the list's order
    std::string FGridFolder;
    std::string FGridName;
    bool FSessionEnding = false; // the session ends: close without asking
    bool FClosing = false;       // a run is being stopped because the window closes
};

} // namespace satrove
