#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/ControlStateStore.h"
#include "app/Manual.h"
#include "app/PointListPreview.h"
#include "app/RunPanel.h"
#include "app/TDateEdit.h"
#include "app/TFilenameEdit.h"
#include "app/TUpdatesChecker.h"
#include "app/TValEdit.h"
#include "appcore/AppIdentity.h"
#include "appcore/AppIni.h"
#include "appcore/DiagnosticLog.h"
#include "appcore/ExecuteFile.h"
#include "appcore/GeneralErrorHandler.h"
#include "fieldbook/DateTime.h"
#include "generator/FilesInUse.h"
#include "generator/GenerateRawFile.h"
#include "geodesy/CoordinateSystems.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/ShellFolders.h"
#include "points/ImportBridge.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"
#include "shell/AppStyle.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <utility>

namespace satrove {

namespace {

const char* const kSetup = "setup";
// The maker's RAW viewer, looked for among the maker's programs.
const char* const kViewerProgram = "Epokar";
// The browse dialogs say which list they choose.
const char* const kDetailListTitle = "Wybierz plik z pikietami";
const char* const kControlListTitle = "Wybierz plik z punktami osnowy";
const char* const kBenchmarkListTitle = "Wybierz plik z reperami";
const char* const kRawFileTitle = "Wybierz plik RAW do zapisania";
const char* const kViewerTitle = "Wybierz program do otwierania plików RAW";
// The chapter of the manual that describes this window.
const char* const kManualMainWindow = "okno-programu";
const char* const kPointListFilter = "TXT|*.txt|All files (*.*)|*.*";
// The first item of the coordinate-system list: the zone file decides.
const char* const kAutomaticSystem = "automatycznie";

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string S(const QString& text) { return text.toStdString(); }

const QDate kDayZero(1899, 12, 30);

// A caption without its mnemonic mark and closing colon or question mark,
// as a screen reader names the control: "Pi&kiety:" is "Pikiety".
QString SpokenName(const QString& caption) {
    QString name = caption;
    name.replace("&&", QString(QChar(0x1)));
    name.remove('&');
    name.replace(QChar(0x1), "&");
    name = name.trimmed();
    while (name.endsWith(':') || name.endsWith('?'))
        name.chop(1);
    return name.trimmed();
}

// Names `control` after `caption`; a file-name field names its line edit
// and its browse button, which a screen reader meets on their own.
void NameControl(QWidget* control, const QString& caption) {
    const QString name = SpokenName(caption);
    control->setAccessibleName(name);
    if (auto* file = qobject_cast<TFilenameEdit*>(control)) {
        file->Edit()->setAccessibleName(name);
        file->BrowseButton()->setAccessibleName("Przeglądaj: " + name);
    }
    // A list's popup is met on its own when it opens.
    if (auto* list = qobject_cast<QComboBox*>(control))
        list->view()->setAccessibleName(name);
}

QLabel* MakeLabel(const QString& text, QWidget* buddy, const char* name = nullptr) {
    auto* label = new QLabel(text);
    if (name)
        label->setObjectName(name);
    // A file-name field's mnemonic goes to its line edit.
    auto* file = qobject_cast<TFilenameEdit*>(buddy);
    label->setBuddy(file ? file->Edit() : buddy);
    NameControl(buddy, text);
    return label;
}

QSpinBox* MakeSpin(const char* name, OptionRange range, int value) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(range.Min, range.Max);
    spin->setValue(value);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

QCheckBox* MakeCheck(const char* name, const QString& caption, bool checked) {
    auto* check = new QCheckBox(caption);
    check->setObjectName(name);
    check->setChecked(checked);
    return check;
}

TValEdit* MakeValEdit(const char* name, MetreRange range, double value) {
    auto* edit = new TValEdit;
    edit->setObjectName(name);
    edit->SetRange(range.Min, range.Max);
    edit->SetPrecision(3);
    edit->SetValue(value);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

TFilenameEdit* MakeFilenameEdit(const char* name) {
    auto* edit = new TFilenameEdit;
    edit->setObjectName(name);
    return edit;
}

QLineEdit* MakeTextEdit(const char* name, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    return edit;
}

void SetPointListDialog(TFilenameEdit* edit, const char* title) {
    edit->SetDialogTitle(title);
    edit->SetFilter(kPointListFilter);
    edit->SetDialogKind(TFilenameEdit::dkOpen);
    edit->SetAddQuotes(false);
}

QGroupBox* MakeGroup(const QString& title, QLayout* layout) {
    auto* group = new QGroupBox(title);
    group->setLayout(layout);
    return group;
}

QGridLayout* MakeGrid() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    return grid;
}

// A run that did not write: a refusal or a list the library could not read
// has been told by the run; a failure is shown as the general error handler
// shows it.
void ShowRunFailure(const RunResult& result) {
    switch (result.Status) {
    case RunStatus::Written:
    case RunStatus::Refused:
    case RunStatus::Reported:
    case RunStatus::Stopped:
        return;
    case RunStatus::OutOfMemory:
        Messages().Error(Fill(msg::OutOfMemory));
        return;
    case RunStatus::BadInput:
    case RunStatus::ProgramError:
        Messages().Error(result.Text.empty() ? Fill(msg::UnexpectedError) : result.Text);
        return;
    }
}

} // namespace

TPomirakmainFrm::TPomirakmainFrm(QWidget* parent, MainWindowSetup setup)
    : QMainWindow(parent), FSetup(std::move(setup)) {
    setObjectName("PomirakmainFrm");
    setWindowTitle("Pikometr");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(AppFont());
    // A point list dropped anywhere on the window is the detail list.
    setAcceptDrops(true);

    CreateControls();
    CreateMenu();
    ConnectHandlers();
    SizeFieldsToFont();

    // Laid out by its content: the designed size at the program's font,
    // larger when a larger font needs it; a screen too small for it gets
    // a window that fits and scrolls.
    const QScreen* desktop = screen();
    FitInto(desktop ? desktop->availableGeometry() : QRect(0, 0, 1024, 768));
}

void TPomirakmainFrm::SizeFieldsToFont() {
    // The narrow fields hold their longest values at any font; at the
    // program's own font they keep the widths of the design.
    // The controls' own font: under the style sheet they take the
    // application's rather than the window's.
    const QFontMetrics metrics(EditEpochCount->font());
    const int spin = std::max(52, metrics.horizontalAdvance("0000") + 30);
    for (QSpinBox* field : {EditEpochCount, EditEpochCountOsn, EditStartHour, EditEndHour})
        field->setFixedWidth(spin);
    const int number = std::max(72, metrics.horizontalAdvance("00000,000") + 14);
    for (TValEdit* field : {ValEditHAnt, ValEditHAnt2, ValEditOAnt})
        field->setFixedWidth(number);
    const int suffix = std::max(44, metrics.horizontalAdvance("00000") + 12);
    for (QLineEdit* field : {EditOsnSuffix, EditdoubleMeasurmentSuffix})
        field->setFixedWidth(suffix);
    // A path shows at least its first thirty characters.
    const int path = metrics.averageCharWidth() * 30;
    for (TFilenameEdit* field :
         {FilenameEditPik, FilenameEditOsn, FilenameEditRep, FilenameEditRaw, EditRawSoftwarePath})
        field->Edit()->setMinimumWidth(path);
}

void TPomirakmainFrm::FitInto(const QRect& available) {
    FContent->adjustSize();
    const QSize content = FContent->minimumSizeHint().expandedTo(QSize(ClientWidth, ClientHeight));
    const int menu = menuBar()->sizeHint().height();
    // The frame the desktop adds, once the window has been shown.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    const QSize room = available.size() - frame;
    QSize client = content;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (client.height() + menu > room.height())
        client.rwidth() += scrollBar;
    if (client.width() > room.width())
        client.rheight() += scrollBar;
    client = client.boundedTo(QSize(room.width(), room.height() - menu));
    resize(client.width(), client.height() + menu);
    // Wholly on the screen, the title bar first.
    QRect placed(frameGeometry().topLeft(), size() + frame);
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    move(placed.topLeft());
    // The control that has the focus stays in sight.
    auto* scroller = static_cast<QScrollArea*>(centralWidget());
    if (QWidget* focus = focusWidget(); focus && FContent->isAncestorOf(focus))
        scroller->ensureWidgetVisible(focus);
}

void TPomirakmainFrm::changeEvent(QEvent* event) {
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) && FContent) {
        SizeFieldsToFont();
        // A larger font makes a larger window, still within the screen.
        if (isVisible() && screen())
            FitInto(screen()->availableGeometry());
    }
    QMainWindow::changeEvent(event);
}

void TPomirakmainFrm::dragEnterEvent(QDragEnterEvent* event) {
    if (!TFilenameEdit::DroppedFile(event->mimeData()).isEmpty() && FilenameEditPik->isEnabled())
        event->acceptProposedAction();
}

void TPomirakmainFrm::dropEvent(QDropEvent* event) {
    const QString file = TFilenameEdit::DroppedFile(event->mimeData());
    if (file.isEmpty() || !FilenameEditPik->isEnabled())
        return;
    TFilenameEdit::SetLastFolder(QFileInfo(file).absolutePath());
    FilenameEditPik->SetFileName(file);
    FilenameEditPik->setFocus();
    event->acceptProposedAction();
}

void TPomirakmainFrm::CreateControls() {
    // The controls lie on a page that scrolls when the screen is too small
    // for it; the page moves to show the control that takes the focus.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName("ClientScroller");
    scroller->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own in the tab order: the controls on it are.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    auto* central = new QWidget;
    central->setObjectName("ClientArea");
    scroller->setWidget(central);
    setCentralWidget(scroller);
    FContent = central;
    connect(qApp, &QApplication::focusChanged, scroller, [scroller](QWidget*, QWidget* now) {
        if (now && scroller->widget()->isAncestorOf(now))
            scroller->ensureWidgetVisible(now);
    });
    const GenerationOptions defaults;

    BitBtn1 = new QPushButton("&Generuj plik RAW");
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn1->setDefault(true);
    BitBtn1->setMinimumHeight(40);

    auto* middleRow = new QHBoxLayout;
    middleRow->setSpacing(8);
    middleRow->addWidget(CreateDayGroup(defaults), 0);
    middleRow->addWidget(CreateAntennaGroup(defaults), 1);

    auto* bottomPage = new QWidget;
    auto* bottomRow = new QHBoxLayout(bottomPage);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(8);
    bottomRow->addWidget(CreateOutputGroup(), 1);
    bottomRow->addWidget(BitBtn1, 0, Qt::AlignBottom);
    // While a run goes on, its progress takes the place of the output fields.
    FRunPanel = new TRunPanel;
    FBottom = new QStackedWidget;
    FBottom->addWidget(bottomPage);
    FBottom->addWidget(FRunPanel);

    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(6);
    column->addWidget(CreateDetailGroup(defaults));
    column->addWidget(CreateControlGroup(defaults));
    column->addLayout(middleRow, 1);
    column->addWidget(FBottom);
}

// The detail points: the list, the epochs and how they are measured.
QGroupBox* TPomirakmainFrm::CreateDetailGroup(const GenerationOptions& defaults) {
    FilenameEditPik = MakeFilenameEdit("FilenameEditPik");
    SetPointListDialog(FilenameEditPik, kDetailListTitle);
    EditEpochCount = MakeSpin("EditEpochCount", EpochCountRange, defaults.EpochCount);
    CheckBoxDoubleMeasurment = MakeCheck("CheckBoxDoubleMeasurment", "Po&dwójny pomiar", defaults.DoubleMeasurement);
    CheckBoxDoubleMeasurmentPairs =
        MakeCheck("CheckBoxDoubleMeasurmentPairs", "Podwó&jny pomiar parami", defaults.DoubleMeasurementPairs);
    CheckBoxAutoOrder = MakeCheck("CheckBoxAutoOrder", "&Automatyczna kolejność pikiet", defaults.AutoOrder);

    auto* detailGrid = MakeGrid();
    detailGrid->addWidget(MakeLabel("Pi&kiety:", FilenameEditPik), 0, 0);
    detailGrid->addWidget(FilenameEditPik, 0, 1, 1, 6);
    detailGrid->addWidget(MakeLabel("&Liczba epok:", EditEpochCount), 1, 0);
    detailGrid->addWidget(EditEpochCount, 1, 1);
    detailGrid->addWidget(CheckBoxDoubleMeasurment, 1, 2);
    detailGrid->addWidget(CheckBoxDoubleMeasurmentPairs, 1, 3);
    detailGrid->addWidget(CheckBoxAutoOrder, 1, 4);
    detailGrid->setColumnStretch(5, 1);

    return MakeGroup("Pikiety", detailGrid);
}

// Control points and benchmarks, and the suffixes of the numbers.
QGroupBox* TPomirakmainFrm::CreateControlGroup(const GenerationOptions& defaults) {
    FilenameEditOsn = MakeFilenameEdit("FilenameEditOsn");
    SetPointListDialog(FilenameEditOsn, kControlListTitle);
    FilenameEditRep = MakeFilenameEdit("FilenameEditRep");
    SetPointListDialog(FilenameEditRep, kBenchmarkListTitle);
    EditEpochCountOsn = MakeSpin("EditEpochCountOsn", EpochCountRange, defaults.ControlEpochCount);
    LabelEpochCountOsn = MakeLabel("Liczba &epok:", EditEpochCountOsn, "LabelEpochCountOsn");
    CheckBoxDoubleMeasurmentOsn =
        MakeCheck("CheckBoxDoubleMeasurmentOsn", "Podw&ójny pomiar", defaults.DoubleMeasurementControl);
    EditOsnSuffix = MakeTextEdit("EditOsnSuffix", Q(defaults.ControlSuffix));
    LabelOsnSuffix = MakeLabel("P&rzyrostek:", EditOsnSuffix, "LabelOsnSuffix");
    EditdoubleMeasurmentSuffix = MakeTextEdit("EditdoubleMeasurmentSuffix", Q(defaults.SecondMeasurementSuffix));
    LabelDoubleMeasurmentSuffix = MakeLabel("Przyros&tek numeru dla drugiego pomiaru:", EditdoubleMeasurmentSuffix,
                                            "LabelDoubleMeasurmentSuffix");
    EditEpochCountOsn->setEnabled(false);
    CheckBoxDoubleMeasurmentOsn->setEnabled(false);
    EditOsnSuffix->setEnabled(false);
    EditdoubleMeasurmentSuffix->setEnabled(false);

    auto* controlGrid = MakeGrid();
    controlGrid->addWidget(MakeLabel("O&snowa:", FilenameEditOsn), 0, 0);
    controlGrid->addWidget(FilenameEditOsn, 0, 1, 1, 8);
    controlGrid->addWidget(MakeLabel("Reper&y:", FilenameEditRep), 1, 0);
    controlGrid->addWidget(FilenameEditRep, 1, 1, 1, 8);
    controlGrid->addWidget(LabelEpochCountOsn, 2, 0);
    controlGrid->addWidget(EditEpochCountOsn, 2, 1);
    controlGrid->addWidget(CheckBoxDoubleMeasurmentOsn, 2, 2);
    controlGrid->addWidget(LabelOsnSuffix, 2, 3);
    controlGrid->addWidget(EditOsnSuffix, 2, 4);
    controlGrid->setColumnStretch(5, 1);
    // The suffix of second measurements serves detail and control points alike.
    controlGrid->addWidget(LabelDoubleMeasurmentSuffix, 2, 6);
    controlGrid->addWidget(EditdoubleMeasurmentSuffix, 2, 7);

    return MakeGroup("Osnowa i repery", controlGrid);
}

// The simulated working days.
QGroupBox* TPomirakmainFrm::CreateDayGroup(const GenerationOptions& defaults) {
    StartDatePicker = new TDateEdit;
    StartDatePicker->setObjectName("StartDatePicker");
    StartDatePicker->setCalendarPopup(true);
    StartDatePicker->setDisplayFormat("dd.MM.yyyy");
    // The field book's calendar starts on 1 March 1900.
    // Only the dates a RAW file can hold (its years have two digits).
    StartDatePicker->setDateRange(QDate(FirstRawYear, 1, 1), QDate(LastRawYear, 12, 31));
    StartDatePicker->setDate(QDate::currentDate());
    CheckBoxSobota = MakeCheck("CheckBoxSobota", "Pomiary w so&botę?", defaults.WorkSaturdays);
    CheckBoxNiedziela = MakeCheck("CheckBoxNiedziela", "Pomiary w niedziel&ę?", defaults.WorkSundays);
    CheckBoxBreakfast = MakeCheck("CheckBoxBreakfast", "Przerwa &śniadaniowa?", defaults.BreakfastBreak);
    EditStartHour = MakeSpin("EditStartHour", StartHourRange, defaults.StartHour);
    EditEndHour = MakeSpin("EditEndHour", EndHourRange, defaults.EndHour);

    auto* dayGrid = MakeGrid();
    dayGrid->addWidget(MakeLabel("Data rozpoczęcia pomiar&u:", StartDatePicker), 0, 0);
    dayGrid->addWidget(StartDatePicker, 0, 1, Qt::AlignLeft);
    auto* weekend = new QHBoxLayout;
    weekend->setSpacing(12);
    weekend->addWidget(CheckBoxSobota);
    weekend->addWidget(CheckBoxNiedziela);
    weekend->addStretch(1);
    dayGrid->addLayout(weekend, 1, 0, 1, 2);
    dayGrid->addWidget(CheckBoxBreakfast, 2, 0, 1, 2);
    dayGrid->addWidget(MakeLabel("&Minimalna godzina rozpoczęcia pomiaru:", EditStartHour), 3, 0);
    dayGrid->addWidget(EditStartHour, 3, 1, Qt::AlignLeft);
    dayGrid->addWidget(MakeLabel("Maksymalna godzina &zakończenia pomiaru:", EditEndHour), 4, 0);
    dayGrid->addWidget(EditEndHour, 4, 1, Qt::AlignLeft);
    dayGrid->setColumnStretch(1, 1);
    dayGrid->setRowStretch(5, 1);

    return MakeGroup("Dni pomiarowe", dayGrid);
}

// Antenna heights and the geoid grid.
QGroupBox* TPomirakmainFrm::CreateAntennaGroup(const GenerationOptions& defaults) {
    ValEditHAnt = MakeValEdit("ValEditHAnt", AntennaHeightRange, defaults.AntennaHeight);
    CheckBoxHAnt2 = MakeCheck("CheckBoxHAnt2", "Dodatkowa wysokoś&ć anteny:", false);
    ValEditHAnt2 = MakeValEdit("ValEditHAnt2", AntennaHeightRange, 2.2);
    ValEditHAnt2->setEnabled(false);
    // The field is named by its check box, not by the group around it.
    NameControl(ValEditHAnt2, CheckBoxHAnt2->text());
    ValEditOAnt = MakeValEdit("ValEditOAnt", AntennaOffsetRange, defaults.AntennaOffset);
    ComboBoxGrid = new QComboBox;
    ComboBoxGrid->setObjectName("ComboBoxGrid");
    ComboBoxGrid->setEditable(false);
    ComboBoxGrid->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room for the names of the shipped models.
    ComboBoxGrid->setMinimumContentsLength(static_cast<int>(kDefaultGeoidGrid.size()));

    ComboBoxSystem = new QComboBox;
    ComboBoxSystem->setObjectName("ComboBoxSystem");
    ComboBoxSystem->setEditable(false);
    // As wide as the numbers above it: the list itself opens as wide as the
    // longest name.
    ComboBoxSystem->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxSystem->setMinimumContentsLength(10);
    ComboBoxSystem->addItem(kAutomaticSystem);
    for (const std::string& name : ChoosableSystemNames())
        ComboBoxSystem->addItem(Q(name));
    ComboBoxSystem->setToolTip("Automatycznie: układ pierwszej strefy pliku stref, w której leży pierwsza pikieta.\n"
                               "Wybierz układ, gdy strefy kilku układów się pokrywają (np. 1942/21 i 2000/7).");

    auto* antennaGrid = MakeGrid();
    antennaGrid->addWidget(MakeLabel("&Wysokość anteny: ", ValEditHAnt), 0, 0);
    antennaGrid->addWidget(ValEditHAnt, 0, 1, Qt::AlignLeft);
    antennaGrid->addWidget(CheckBoxHAnt2, 1, 0);
    antennaGrid->addWidget(ValEditHAnt2, 1, 1, Qt::AlignLeft);
    antennaGrid->addWidget(MakeLabel("O&fset anteny:", ValEditOAnt), 2, 0);
    antennaGrid->addWidget(ValEditOAnt, 2, 1, Qt::AlignLeft);
    // The list gets a row of its own across the group: the models' names
    // are long, and the captions beside the numbers keep their room.
    antennaGrid->addWidget(MakeLabel("Geo&ida: ", ComboBoxGrid), 3, 0);
    antennaGrid->addWidget(ComboBoxGrid, 4, 0, 1, 2);
    antennaGrid->addWidget(MakeLabel("Układ współrzędnyc&h:", ComboBoxSystem), 5, 0);
    antennaGrid->addWidget(ComboBoxSystem, 5, 1);
    antennaGrid->setColumnStretch(1, 1);
    antennaGrid->setRowStretch(6, 1);

    return MakeGroup("Antena i geoida", antennaGrid);
}

// The output file and the viewer that may open it.
QGroupBox* TPomirakmainFrm::CreateOutputGroup() {
    FilenameEditRaw = MakeFilenameEdit("FilenameEditRaw");
    FilenameEditRaw->SetFilter("RAW|*.raw");
    FilenameEditRaw->SetDialogTitle(kRawFileTitle);
    FilenameEditRaw->SetDialogKind(TFilenameEdit::dkSave);
    FilenameEditRaw->SetAddQuotes(false);
    CheckBoxOpenRawAfterGenerate =
        MakeCheck("CheckBoxOpenRawAfterGenerate", "&Otwórz plik RAW po wygenerowaniu za pomocą aplikacji:", false);
    EditRawSoftwarePath = MakeFilenameEdit("EditRawSoftwarePath");
    EditRawSoftwarePath->SetDialogTitle(kViewerTitle);
    // The field is the program the check box names.
    NameControl(EditRawSoftwarePath, "Aplikacja do otwierania plików RAW");

    // One row each, so the long caption of the viewer box does not narrow
    // the output field.
    auto* outputRow = new QHBoxLayout;
    outputRow->setSpacing(8);
    outputRow->addWidget(MakeLabel("Wy&nikowy plik RAW:", FilenameEditRaw));
    outputRow->addWidget(FilenameEditRaw, 1);
    auto* viewerRow = new QHBoxLayout;
    viewerRow->setSpacing(8);
    viewerRow->addWidget(CheckBoxOpenRawAfterGenerate);
    viewerRow->addWidget(EditRawSoftwarePath, 1);
    auto* outputColumn = new QVBoxLayout;
    outputColumn->setContentsMargins(8, 6, 8, 6);
    outputColumn->setSpacing(5);
    outputColumn->addLayout(outputRow);
    outputColumn->addLayout(viewerRow);

    return MakeGroup("Plik wynikowy", outputColumn);
}

void TPomirakmainFrm::CreateMenu() {
    QMenu* fileMenu = menuBar()->addMenu("&Plik");
    fileMenu->setObjectName("Plik1");
    PodgladListy1 = fileMenu->addAction("Po&dgląd listy punktów…");
    PodgladListy1->setObjectName("PodgladListy1");
    fileMenu->addSeparator();
    Zakocz1 = fileMenu->addAction("&Zamknij");
    Zakocz1->setObjectName("Zakocz1");

    QMenu* helpMenu = menuBar()->addMenu("Pomo&c");
    helpMenu->setObjectName("Pomoc1");
    Pomoc2 = helpMenu->addAction("&Pomoc");
    Pomoc2->setObjectName("Pomoc2");
    // F1 opens the manual where it describes this window.
    PomocOkna = helpMenu->addAction("Pomoc do &tego okna");
    PomocOkna->setObjectName("PomocOkna");
    PomocOkna->setShortcut(QKeySequence(Qt::Key_F1));
    PomocOkna->setShortcutContext(Qt::WindowShortcut);
    helpMenu->addSeparator();
    Sprawdaktualizacje1 = helpMenu->addAction("&Sprawdź aktualizacje...");
    Sprawdaktualizacje1->setObjectName("Sprawdaktualizacje1");
    Oprogramie1 = helpMenu->addAction("&O programie...");
    Oprogramie1->setObjectName("Oprogramie1");
}

void TPomirakmainFrm::ConnectHandlers() {
    // Every handler the window system calls runs through the general error
    // handler: an error is shown and the window stays usable.
    auto guard = [this](void (TPomirakmainFrm::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(FilenameEditPik, &TFilenameEdit::Change, this, guard(&TPomirakmainFrm::FilenameEditPikChange));
    connect(FilenameEditOsn, &TFilenameEdit::Change, this, guard(&TPomirakmainFrm::FilenameEditOsnChange));
    connect(FilenameEditRep, &TFilenameEdit::Change, this, guard(&TPomirakmainFrm::FilenameEditRepChange));
    connect(CheckBoxDoubleMeasurment, &QCheckBox::toggled, this,
            guard(&TPomirakmainFrm::CheckBoxDoubleMeasurmentClick));
    connect(CheckBoxDoubleMeasurmentOsn, &QCheckBox::toggled, this,
            guard(&TPomirakmainFrm::CheckBoxDoubleMeasurmentOsnClick));
    connect(CheckBoxHAnt2, &QCheckBox::toggled, this, guard(&TPomirakmainFrm::CheckBoxHAnt2Click));
    connect(ComboBoxGrid, &QComboBox::activated, this, guard(&TPomirakmainFrm::ComboBoxGridChange));
    connect(BitBtn1, &QPushButton::clicked, this, guard(&TPomirakmainFrm::BitBtn1Click));
    connect(Zakocz1, &QAction::triggered, this, guard(&TPomirakmainFrm::Zakocz1Click));
    connect(PodgladListy1, &QAction::triggered, this, guard(&TPomirakmainFrm::PodgladListyClick));
    connect(Pomoc2, &QAction::triggered, this, guard(&TPomirakmainFrm::Pomoc2Click));
    connect(PomocOkna, &QAction::triggered, this, guard(&TPomirakmainFrm::PomocOknaClick));
    connect(Sprawdaktualizacje1, &QAction::triggered, this, guard(&TPomirakmainFrm::Sprawdaktualizacje1Click));
    connect(Oprogramie1, &QAction::triggered, this, guard(&TPomirakmainFrm::Oprogramie1Click));
}

std::vector<QObject*> TPomirakmainFrm::PersistedControls() const {
    return {CheckBoxOpenRawAfterGenerate,
            EditdoubleMeasurmentSuffix,
            ValEditHAnt,
            ValEditOAnt,
            CheckBoxHAnt2,
            ValEditHAnt2,
            EditEpochCount,
            CheckBoxAutoOrder,
            CheckBoxSobota,
            CheckBoxNiedziela,
            CheckBoxBreakfast,
            EditStartHour,
            EditEndHour,
            CheckBoxDoubleMeasurmentPairs,
            EditEpochCountOsn,
            CheckBoxDoubleMeasurmentOsn,
            EditOsnSuffix,
            ComboBoxSystem};
}

double TPomirakmainFrm::StartDate() const { return static_cast<double>(kDayZero.daysTo(StartDatePicker->date())); }

void TPomirakmainFrm::SetStartDate(double dayNumber) {
    StartDatePicker->setDate(kDayZero.addDays(static_cast<qint64>(dayNumber)));
}

GenerationOptions TPomirakmainFrm::CollectOptions() const {
    GenerationOptions options;
    options.DetailPointsFile = S(FilenameEditPik->FileName());
    options.ControlPointsFile = S(FilenameEditOsn->FileName());
    options.BenchmarksFile = S(FilenameEditRep->FileName());
    options.RawFile = S(FilenameEditRaw->FileName());
    options.StartDate = StartDate();
    options.StartHour = EditStartHour->value();
    options.EndHour = EditEndHour->value();
    options.EpochCount = EditEpochCount->value();
    options.ControlEpochCount = EditEpochCountOsn->value();
    options.WorkSaturdays = CheckBoxSobota->isChecked();
    options.WorkSundays = CheckBoxNiedziela->isChecked();
    options.BreakfastBreak = CheckBoxBreakfast->isChecked();
    options.AntennaHeight = ValEditHAnt->Value();
    options.AntennaOffset = ValEditOAnt->Value();
    options.SecondAntennaHeight = CheckBoxHAnt2->isChecked() ? ValEditHAnt2->Value() : 0.0;
    options.AutoOrder = CheckBoxAutoOrder->isChecked();
    options.DoubleMeasurement = CheckBoxDoubleMeasurment->isChecked();
    options.DoubleMeasurementPairs = CheckBoxDoubleMeasurmentPairs->isChecked();
    options.DoubleMeasurementControl = CheckBoxDoubleMeasurmentOsn->isChecked();
    options.SecondMeasurementSuffix = S(EditdoubleMeasurmentSuffix->text());
    options.ControlSuffix = S(EditOsnSuffix->text());
    options.GridFolder = FGridFolder;
    options.GridName = FGridName;
    // Item 0 (or none) leaves the system to the zone file.
    const int system = ComboBoxSystem->currentIndex();
    if (system > 0)
        options.CoordinateSystem = ChoosableSystemNames().at(static_cast<std::size_t>(system - 1));
    return options;
}

void TPomirakmainFrm::FormShow() {
    // Only the window's own title: Qt would append an application display
    // name to the title of every dialog ("O programie... — Satrove 2021").
    setWindowTitle(Q(AppIdentity().ProductLine()));

    {
        ScopedAppIni ini;
        // The fields then start from their defaults; the user must know why.
        const std::string problem = ini->ReadProblem();
        if (!problem.empty())
            Messages().Warning(Fill(msg::SettingsUnreadable, {ini->FileName(), problem}));
        const double today = static_cast<double>(kDayZero.daysTo(QDate::currentDate()));
        const double stored = ini->ReadDate(kSetup, "StartDate", today);
        if (InRawDateWindow(stored)) {
            SetStartDate(stored);
        } else {
            // The picker would silently move it to the nearest date it offers.
            WriteLogLine("Ustawienie setup/StartDate=" + FormatIsoDate(stored) + " poza zakresem " +
                         FormatIsoDate(FirstRawDate()) + ".." + FormatIsoDate(LastRawDate()) +
                         "; użyto wartości domyślnej " + FormatIsoDate(today));
            SetStartDate(today);
        }
        LoadControls(*ini, PersistedControls());
        FindViewer();
        FillGridList();
    }
    UpdateControlStates();

    FilenameEditPik->SetFilter(Q(GetSupportedFormats()));
    FilenameEditOsn->SetFilter(FilenameEditPik->Filter());
    FilenameEditRep->SetFilter(FilenameEditPik->Filter());
}

void TPomirakmainFrm::FindViewer() {
    std::string viewer = AppIni()->ReadString(kSetup, "RawSoftwarePath", "");
    if (!FileExists(viewer)) {
        CheckBoxOpenRawAfterGenerate->setChecked(false);
        viewer = FindMakerProgram(kViewerProgram, FSetup.Prefix);
        if (!viewer.empty())
            CheckBoxOpenRawAfterGenerate->setChecked(true);
    }
    EditRawSoftwarePath->SetFileName(Q(viewer));
}

void TPomirakmainFrm::FillGridList() {
    // The same list, in the same order, as satrove-cli's.
    FGrids = ListGeoidGrids(GeoidGridFolders(FSetup.Prefix));
    ComboBoxGrid->clear();
    for (const auto& grid : FGrids) {
        ComboBoxGrid->addItem(Q(grid.Name));
        // The whole name, should the list be too narrow, and where the file lies.
        ComboBoxGrid->setItemData(ComboBoxGrid->count() - 1, Q(grid.Name + "\n" + grid.Folder + grid.Name + ".gsf"),
                                  Qt::ToolTipRole);
    }
    if (FGrids.empty()) {
        FGridFolder.clear();
        return;
    }
    // A remembered grid that is gone gives way to the default, as when
    // nothing is remembered.
    const std::string stored = AppIni()->ReadString(kSetup, "GeoidFileName", "");
    std::size_t selected = FindGeoidGrid(FGrids, stored);
    if (selected == std::string::npos)
        selected = DefaultGeoidGrid(FGrids);
    SelectGrid(static_cast<int>(selected));
}

void TPomirakmainFrm::SelectGrid(int index) {
    ComboBoxGrid->setCurrentIndex(index);
    ComboBoxGrid->setToolTip(ComboBoxGrid->itemData(index, Qt::ToolTipRole).toString());
    // The grid file's own spelling: file names differ by case on Linux.
    FGridFolder = FGrids[static_cast<std::size_t>(index)].Folder;
    FGridName = FGrids[static_cast<std::size_t>(index)].Name;
}

void TPomirakmainFrm::FormClose() {
    ScopedAppIni ini;
    ini->WriteDate(kSetup, "StartDate", StartDate());
    SaveControls(*ini, PersistedControls());
    ini->WriteString(kSetup, "RawSoftwarePath", S(EditRawSoftwarePath->FileName()));
    ini->WriteString(kSetup, "GeoidFileName", FGridName);
}

void TPomirakmainFrm::UpdateControlStates() {
    // A checked box counts even while it is disabled.
    const bool secondMeasurement = CheckBoxDoubleMeasurment->isChecked() || CheckBoxDoubleMeasurmentOsn->isChecked();
    LabelDoubleMeasurmentSuffix->setEnabled(secondMeasurement);
    EditdoubleMeasurmentSuffix->setEnabled(secondMeasurement);

    CheckBoxDoubleMeasurmentPairs->setEnabled(CheckBoxDoubleMeasurment->isChecked());

    const bool controlLists = !FilenameEditOsn->FileName().isEmpty() || !FilenameEditRep->FileName().isEmpty();
    CheckBoxDoubleMeasurmentOsn->setEnabled(controlLists);
    EditEpochCountOsn->setEnabled(controlLists);
    LabelEpochCountOsn->setEnabled(controlLists);
    LabelOsnSuffix->setEnabled(controlLists);
    EditOsnSuffix->setEnabled(controlLists);

    ValEditHAnt2->setEnabled(CheckBoxHAnt2->isChecked());
}

void TPomirakmainFrm::FilenameEditPikChange() {
    const std::string detail = S(FilenameEditPik->FileName());
    if (!FileExists(detail))
        return;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(PathOf(detail), error);
    FilenameEditRaw->SetFileName(Q(ProposedRawFile(error ? detail : Utf8Of(absolute))));
}

void TPomirakmainFrm::FilenameEditOsnChange() { UpdateControlStates(); }
void TPomirakmainFrm::FilenameEditRepChange() { UpdateControlStates(); }
void TPomirakmainFrm::CheckBoxDoubleMeasurmentClick() { UpdateControlStates(); }
void TPomirakmainFrm::CheckBoxDoubleMeasurmentOsnClick() { UpdateControlStates(); }
void TPomirakmainFrm::CheckBoxHAnt2Click() { UpdateControlStates(); }

void TPomirakmainFrm::ComboBoxGridChange() {
    const int index = ComboBoxGrid->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < FGrids.size())
        SelectGrid(index);
}

bool TPomirakmainFrm::CheckNumberFields() {
    const struct {
        TValEdit* edit;
        const char* label;
    } fields[] = {{ValEditHAnt, "Wysokość anteny"},
                  {CheckBoxHAnt2->isChecked() ? ValEditHAnt2 : nullptr, "Dodatkowa wysokość anteny"},
                  {ValEditOAnt, "Ofset anteny"}};
    for (const auto& field : fields) {
        if (!field.edit || field.edit->ValueInRange())
            continue;
        Messages().Error(
            Fill(msg::FieldNotANumber, {field.label, S(field.edit->text()), FormatFixed(0, field.edit->Minimum()),
                                        FormatFixed(0, field.edit->Maximum())}));
        field.edit->setFocus();
        field.edit->selectAll();
        return false;
    }
    return true;
}

void TPomirakmainFrm::BitBtn1Click() {
    GenerationOptions options = CollectOptions();
    // The first input missing is named in the window's order: the detail
    // list comes before every other field.
    if (options.DetailPointsFile.empty()) {
        Messages().Error(Fill(msg::NoDetailList));
        FilenameEditPik->setFocus();
        return;
    }
    // A typed text that is not a date is refused, never replaced by the
    // date the field held before.
    if (!StartDatePicker->TextIsDate()) {
        Messages().Error(Fill(msg::DateNotADate, {S(StartDatePicker->Text())}));
        StartDatePicker->setFocus();
        return;
    }
    // A number that no field may hold is refused by the field's name: "1e999"
    // would otherwise be read as 0.
    if (!CheckNumberFields())
        return;
    // A detail list that names no readable file, the other lists, a missing
    // grid and the output are checked, in that order, by the run itself.
    options.FilesInUse = InstallationFilesInUse(FSetup.Prefix);
    options.FilesInUse.push_back({"plik ustawień programu", AppIniPath()});
    if (!LogFileName().empty())
        options.FilesInUse.push_back({"dziennik diagnostyczny", LogFileName()});
    // The run goes on its own thread; the window shows its progress and
    // takes it up again when it has ended.
    SetRunning(true);
    FRunPanel->Start(options, *FSetup.Random, FSetup.Prefix, [this, options](const RunResult& result) {
        SetRunning(false);
        Guarded([this, &options, &result] { RunEnded(options, result); });
    });
}

void TPomirakmainFrm::RunEnded(const GenerationOptions& options, const RunResult& result) {
    if (result.Status == RunStatus::Stopped) {
        // Stopped on the way out, the window closes without a word.
        if (!FClosing)
            Messages().Information(Fill(msg::RunInterrupted));
        return;
    }
    if (!result.Written()) {
        ShowRunFailure(result);
        return;
    }
    // With the seed the same file can be made again by satrove-cli --seed.
    const std::string summary = RunSummary(options, result);
    if (LogEnabled())
        WriteLogLine(summary);
    if (!CheckBoxOpenRawAfterGenerate->isChecked()) {
        Messages().Information(Fill(msg::RawWritten, {summary}));
        return;
    }
    // The viewer is started directly with the output path as one argument,
    // so blanks in the path never split it. The maker's viewer also gets the
    // run's suffixes, so it pairs the points as the run numbered them.
    const std::string output = S(FilenameEditRaw->FileName());
    const std::string viewer = S(EditRawSoftwarePath->FileName());
    std::vector<std::string> viewerArguments;
    if (Q(std::filesystem::path(viewer).stem().string()).compare(kViewerProgram, Qt::CaseInsensitive) == 0)
        viewerArguments = {"--second-suffix=" + options.SecondMeasurementSuffix,
                           "--control-suffix=" + options.ControlSuffix};
    viewerArguments.push_back(output);
    if (FileExists(viewer))
        ExecuteFile(viewer, viewerArguments, {}, ShowCommand::Show, FSetup.Shell);
    else
        ExecuteFile(output, {}, {}, ShowCommand::Show, FSetup.Shell);
}

bool TPomirakmainFrm::RunInProgress() const { return FRunPanel->Running(); }

void TPomirakmainFrm::SetRunning(bool running) {
    FBottom->setCurrentWidget(running ? static_cast<QWidget*>(FRunPanel) : FBottom->widget(0));
    for (QObject* child : FContent->children())
        if (auto* group = qobject_cast<QGroupBox*>(child); group && !FRunPanel->isAncestorOf(group))
            group->setEnabled(!running);
    BitBtn1->setEnabled(!running);
    // Only closing stays in the menus: it asks whether to stop the run.
    for (QAction* action : {PodgladListy1, Pomoc2, PomocOkna, Sprawdaktualizacje1, Oprogramie1})
        action->setEnabled(!running);
    if (running)
        FRunPanel->setFocus();
}

void TPomirakmainFrm::CloseForSessionEnd() {
    FSessionEnding = true;
    // A message or a question the user has not answered is closed first.
    for (int i = 0; i < 20; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        modal->close();
        QCoreApplication::processEvents();
    }
    close();
}

void TPomirakmainFrm::Zakocz1Click() { close(); }

void TPomirakmainFrm::PodgladListyClick() {
    TPointListPreview preview({{"Pikiety", S(FilenameEditPik->FileName())},
                               {"Osnowa", S(FilenameEditOsn->FileName())},
                               {"Repery", S(FilenameEditRep->FileName())}},
                              {}, this);
    preview.exec();
}

void TPomirakmainFrm::Pomoc2Click() { OpenManual({}, FSetup.Shell); }

void TPomirakmainFrm::PomocOknaClick() { OpenManual(kManualMainWindow, FSetup.Shell); }

void TPomirakmainFrm::Sprawdaktualizacje1Click() { RunUpdateCheck(this); }

void TPomirakmainFrm::Oprogramie1Click() { ShowAboutBox(this); }

void TPomirakmainFrm::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        Guarded([this] { FormShow(); });
    QMainWindow::showEvent(event);
}

void TPomirakmainFrm::closeEvent(QCloseEvent* event) {
    if (RunInProgress()) {
        // The user decides whether to stop the run; at the end of the
        // session it is stopped without asking.
        if (!FSessionEnding) {
            QMessageBox question(QMessageBox::Question, "Pytanie", Q(Fill(msg::CloseWhileRunning)),
                                 QMessageBox::Yes | QMessageBox::No, this);
            question.setObjectName("CloseWhileRunningQuestion");
            question.button(QMessageBox::Yes)->setText("Przerwij i zamknij");
            question.button(QMessageBox::No)->setText("Kontynuuj");
            question.setDefaultButton(QMessageBox::No);
            question.setEscapeButton(QMessageBox::No);
            if (question.exec() != QMessageBox::Yes && !FSessionEnding) {
                event->ignore();
                return;
            }
        }
        FClosing = true;
        FRunPanel->StopAndWait();
    }
    // A settings file that cannot be written is reported, but never keeps
    // the user from closing the program.
    Guarded([this] {
        try {
            FormClose();
        } catch (const IoError& error) {
            Messages().Error(Fill(msg::SettingsUnwritable, {error.Path(), error.Reason()}));
        }
    });
    event->accept();
}

void TPomirakmainFrm::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere in the window presses the generate button, as the
    // default button of the window.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && BitBtn1->isEnabled() && !RunInProgress()) {
        BitBtn1->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace satrove
