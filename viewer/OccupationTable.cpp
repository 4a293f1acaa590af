/*
 * Shows the occupations of a book as a filterable, sortable table and writes the shown rows to the
 * clipboard or to CSV. The model copies no cell values: it keeps a list of occupation indices in
 * display order, and each cell is formatted from the shared book when asked for. Setting a book,
 * filtering and sorting all rebuild that list from file order inside a model reset, so a row
 * number holds only until the next rebuild while an occupation index stays good for the whole
 * book. The widget passes its filter fields to the model, reports the row the user moves to, and
 * suppresses that report while it moves the selection itself.
 */
#include "viewer/OccupationTable.h"

#include "appcore/CsvTable.h"
#include "fieldbook/RawFields.h"
#include "platform/IoError.h"
#include "points/Numbers.h"
#include "rawbook/RawSummary.h"
#include "viewer/ImageExport.h"
#include "viewer/ViewerBook.h"
#include "viewer/ViewerFormat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace satrove {
namespace {

// A missing value (NaN or infinite) gives an empty cell instead of the text "nan".
std::string Fixed(int decimals, double value) {
    return std::isfinite(value) ? FormatFixed(decimals, value) : std::string();
}

// Seconds of the day as hh:mm:ss; a negative count means no time and gives an empty text. For
// 45296 the parts are 12, 34 and 56, so the result is "12:34:56".
std::string Clock(int seconds) {
    if (seconds < 0)
        return {};
    std::string text;
    // The remainders keep each part below 100, so two digit characters are enough.
    for (const int part : {seconds / 3600 % 100, seconds / 60 % 60, seconds % 60}) {
        if (!text.empty())
            text += ':';
        text += static_cast<char>('0' + part / 10);
        text += static_cast<char>('0' + part % 10);
    }
    return text;
}

// Format characters of each column's title, as the point grid's titles
// carry them (kind, decimals, ...).
const char* const kTitles[] = {"t    Dzień", "t    Czas",        "t    Nr", "t    Kod", "t    Przekroczenie",
                               "t    Baza",  "f4   Wys. anteny", "i    SV", "i    NE",  "f3   PDOP",
                               "f6   RH",    "f6   RV",          "X3   N",  "Y3   E",   "Z3   EL",
                               "t    LA",    "t    LN",          "f3   HT"};
// The titles are indexed by column number, so their order must follow the column constants. The
// assertion catches a missing or extra title, but not two that are swapped.
static_assert(std::size(kTitles) == TOccupationModel::ColumnCount);

// Columns of numbers with decimals (the comma applies to them), and of
// latitude and longitude (whose file spelling is a number too).
bool HasDecimals(int column) {
    switch (column) {
    case TOccupationModel::cAntenna:
    case TOccupationModel::cPdop:
    case TOccupationModel::cRH:
    case TOccupationModel::cRV:
    case TOccupationModel::cN:
    case TOccupationModel::cE:
    case TOccupationModel::cEL:
    case TOccupationModel::cLA:
    case TOccupationModel::cLN:
    case TOccupationModel::cHT:
        return true;
    default:
        return false;
    }
}

// Used for alignment only: these columns are set left and the rest right, the time among them.
bool IsText(int column) {
    return column == TOccupationModel::cPoint || column == TOccupationModel::cCode ||
           column == TOccupationModel::cDay || column == TOccupationModel::cExceeds ||
           column == TOccupationModel::cBase;
}

} // namespace

TOccupationModel::TOccupationModel(QObject* parent) : QAbstractTableModel(parent) {}

// The day filter is an index into the days of the previous book and the sort belongs to its rows,
// so both are dropped before the rebuild. A null book is allowed and leaves the table without
// rows.
void TOccupationModel::SetBook(std::shared_ptr<const TViewerBook> book) {
    beginResetModel();
    FBook = std::move(book);
    FFilter.clear();
    FFilterDay = -1;
    FSortColumn = -1;
    Rebuild();
    endResetModel();
}

// The rows have no children, so a valid parent gets 0 here and in columnCount; Qt expects this of
// a table model.
int TOccupationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TOccupationModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Skips the five format characters in front of the title. They are plain ASCII, so stepping over
// five bytes never cuts a UTF-8 letter such as the ń in "Dzień". The column must be in range, as
// it is not checked.
QString TOccupationModel::ColumnTitle(int column) { return QString::fromUtf8(kTitles[column] + 5); }

// The text of a cell with a decimal point, used as it is for CSV and as the base of DisplayText.
// Needs a book and a valid occupation index, neither of which is checked. Missing values come out
// empty: negative for day, time, base and the counts, non-finite for measured values.
std::string TOccupationModel::CellText(int occupation, int column) const {
    const TRawBook& book = FBook->Book;
    const RawOccupation& o = book.Occupations[static_cast<std::size_t>(occupation)];
    switch (column) {
    case cDay:
        if (o.Day < 0)
            return {};
        // A day whose date could not be read as a number still shows its own text; otherwise the
        // first ten characters of the stamp are kept.
        return std::isfinite(book.Days[static_cast<std::size_t>(o.Day)].Date)
                   ? RawStampText(book.Days[static_cast<std::size_t>(o.Day)].Date).substr(0, 10)
                   : book.Days[static_cast<std::size_t>(o.Day)].Text;
    case cTime:
        return Clock(o.Seconds);
    case cPoint:
        return o.Number;
    case cCode:
        return o.Code;
    case cExceeds:
        // The flags may be shorter than the list of occupations; an occupation beyond their end
        // has no flag text.
        return occupation < static_cast<int>(FBook->Exceeds.size())
                   ? RawExceedsText(FBook->Exceeds[static_cast<std::size_t>(occupation)])
                   : std::string();
    case cBase:
        return o.Base < 0 ? std::string() : book.Bases[static_cast<std::size_t>(o.Base)].Name;
    case cAntenna:
        return Fixed(4, o.AntennaHeight);
    case cSatellites:
        return o.Satellites < 0 ? std::string() : std::to_string(o.Satellites);
    case cEpochs:
        return o.Epochs < 0 ? std::string() : std::to_string(o.Epochs);
    case cPdop:
        return Fixed(3, o.Pdop);
    case cRH:
        return Fixed(6, o.HorizontalPrecision);
    case cRV:
        return Fixed(6, o.VerticalPrecision);
    case cN:
        return Fixed(3, o.X);
    case cE:
        return Fixed(3, o.Y);
    case cEL:
        return Fixed(3, o.H);
    case cLA:
        return std::isfinite(o.Latitude) ? FormatDMS(o.Latitude) : std::string();
    case cLN:
        return std::isfinite(o.Longitude) ? FormatDMS(o.Longitude) : std::string();
    case cHT:
        return Fixed(3, o.EllipsoidalHeight);
    default:
        return {};
    }
}

// What the user reads: CellText with a decimal comma in the number columns, and latitude and
// longitude in a form of their own. With `annotated` false the antenna height stays a bare number,
// which is what RowsText needs for pasting.
QString TOccupationModel::DisplayText(int occupation, int column, bool annotated) const {
    const RawOccupation& o = FBook->Book.Occupations[static_cast<std::size_t>(occupation)];
    switch (column) {
    case cLA:
        return DmsText(o.Latitude);
    case cLN:
        return DmsText(o.Longitude);
    case cAntenna:
        if (annotated && RawHasNoHeight(o))
            return CommaFixed(4, o.AntennaHeight) + tr(" (bez wysokości)");
        break;
    default:
        break;
    }
    const std::string text = CellText(occupation, column);
    return HasDecimals(column) ? CommaDecimal(text) : QString::fromStdString(text);
}

QVariant TOccupationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !FBook)
        return {};
    // Views speak in rows and the book in occupations; this lookup has to come first because
    // filtering and sorting make the two differ.
    const int occupation = FRows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(occupation, index.column());
    case Qt::ToolTipRole: {
        const RawOccupation& o = FBook->Book.Occupations[static_cast<std::size_t>(occupation)];
        // The cell shows the angle in its display form, so the tip gives the other spelling, from
        // CellText.
        if (index.column() == cLA || index.column() == cLN)
            return tr("W pliku: %1").arg(QString::fromStdString(CellText(occupation, index.column())));
        if ((index.column() == cAntenna || index.column() == cEL) && RawHasNoHeight(o))
            return tr("Wysokość anteny 99,0 m oznacza punkt bez wysokości: wysokość 100,000 m jest wartością "
                      "zastępczą, a jego pary nie wchodzą do różnic wysokości.");
        return {};
    }
    case Qt::ForegroundRole:
        // The column is not looked at, so the whole row of a flagged occupation turns red.
        if (occupation < static_cast<int>(FBook->Exceeds.size()) &&
            FBook->Exceeds[static_cast<std::size_t>(occupation)] != rexNone)
            return QColor(190, 0, 0);
        return {};
    case Qt::TextAlignmentRole:
        return IsText(index.column()) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

// A title line and then the given rows, cells parted by tabs and every line ended by a newline,
// the form spreadsheets accept on paste. The rows are row numbers of the current view and keep the
// order given.
QString TOccupationModel::RowsText(const std::vector<int>& rows) const {
    QStringList lines;
    QStringList cells;
    for (int c = 0; c < ColumnCount; ++c)
        cells << ColumnTitle(c);
    lines << cells.join(QLatin1Char('\t'));
    for (const int row : rows) {
        cells.clear();
        for (int c = 0; c < ColumnCount; ++c)
            cells << DisplayText(OccupationOfRow(row), c, false);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QVariant TOccupationModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return ColumnTitle(section);
    // Row numbers count what is shown, from 1; they are not positions in the file and change with
    // filter and sort.
    return section + 1;
}

// A day of -1 stands for all days. The sort column is left alone, so the new selection of rows
// comes out in the order already chosen.
void TOccupationModel::SetFilter(const QString& text, int day, bool onlyExceeding) {
    beginResetModel();
    FFilter = text;
    FFilterDay = day;
    FOnlyExceeding = onlyExceeding;
    Rebuild();
    endResetModel();
}

// Starts again from file order instead of rearranging the present rows, so earlier sorts leave no
// trace in the ties. A negative column brings file order back.
void TOccupationModel::sort(int column, Qt::SortOrder order) {
    FSortColumn = column;
    FSortOrder = order;
    beginResetModel();
    Rebuild();
    endResetModel();
}

// Fills the row list in two steps: pick the occupations that pass the filters, in file order, then
// sort them. The caller must wrap it in a model reset, since every row may change.
void TOccupationModel::Rebuild() {
    FRows.clear();
    if (!FBook)
        return;
    const TRawBook& book = FBook->Book;
    const std::string needle = FFilter.trimmed().toLower().toStdString();
    // Goes through QString so that letters outside ASCII, such as Ł, are folded too; the search
    // text is folded the same way above.
    auto lower = [](std::string text) { return QString::fromStdString(text).toLower().toStdString(); };
    int first = 0, end = static_cast<int>(book.Occupations.size());
    // A day is a run of consecutive occupations, its end not included, so choosing one narrows the
    // loop instead of testing each occupation. An index outside the list of days means all of
    // them.
    if (FFilterDay >= 0 && FFilterDay < static_cast<int>(book.Days.size())) {
        first = book.Days[static_cast<std::size_t>(FFilterDay)].FirstOccupation;
        end = book.Days[static_cast<std::size_t>(FFilterDay)].EndOccupation;
    }
    FRows.reserve(static_cast<std::size_t>(end - first));
    // Flags are used only when there is exactly one for each occupation. Otherwise this filter has
    // no effect and the rows stay, which also keeps the index below in range.
    const bool flags = FOnlyExceeding && FBook->Exceeds.size() == book.Occupations.size();
    for (int i = first; i < end; ++i) {
        if (flags && FBook->Exceeds[static_cast<std::size_t>(i)] == rexNone)
            continue;
        if (!needle.empty()) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
            // A match anywhere in the number or in the code is enough: "12" finds both point 1205
            // and point 312.
            if (lower(o.Number).find(needle) == std::string::npos && lower(o.Code).find(needle) == std::string::npos)
                continue;
        }
        FRows.push_back(i);
    }
    // Without a sort column the rows are already in file order.
    if (FSortColumn < 0)
        return;
    // Numbers by value (missing last), texts by text; ties keep file order.
    auto key = [&book, this](int i) -> double {
        const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
        switch (FSortColumn) {
        case cDay:
        // Both columns sort by the full moment, so sorting by time does not mix the hours of
        // different days.
        case cTime:
            return std::isfinite(book.TimeOf(o)) ? book.TimeOf(o) : 1e300;
        case cAntenna:
            return o.AntennaHeight;
        case cSatellites:
            return o.Satellites < 0 ? RawMissing : o.Satellites;
        case cEpochs:
            return o.Epochs < 0 ? RawMissing : o.Epochs;
        case cExceeds:
            return static_cast<std::size_t>(i) < FBook->Exceeds.size() && FBook->Exceeds[static_cast<std::size_t>(i)]
                       ? FBook->Exceeds[static_cast<std::size_t>(i)]
                       : RawMissing;
        case cPdop:
            return o.Pdop;
        case cRH:
            return o.HorizontalPrecision;
        case cRV:
            return o.VerticalPrecision;
        case cN:
            return o.X;
        case cE:
            return o.Y;
        case cEL:
            return o.H;
        case cLA:
            return o.Latitude;
        case cLN:
            return o.Longitude;
        case cHT:
            return o.EllipsoidalHeight;
        default:
            return 0;
        }
    };
    const bool text = FSortColumn == cPoint || FSortColumn == cCode || FSortColumn == cBase;
    // (The flags sort by kind, missing last.)
    const bool descending = FSortOrder == Qt::DescendingOrder;
    if (text) {
        // The views point into strings of the book, which FBook keeps alive during the sort, so
        // comparing copies no text. An occupation without a base counts as an empty name and comes
        // first when ascending.
        auto textKey = [&book, this](int i) -> std::string_view {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
            if (FSortColumn == cPoint)
                return o.Number;
            if (FSortColumn == cCode)
                return o.Code;
            return o.Base < 0 ? std::string_view()
                              : std::string_view(book.Bases[static_cast<std::size_t>(o.Base)].Name);
        };
        // Descending swaps the operands instead of reversing the result, because a reversal would
        // turn the file order of ties around as well.
        std::stable_sort(FRows.begin(), FRows.end(),
                         [&](int a, int b) { return descending ? textKey(b) < textKey(a) : textKey(a) < textKey(b); });
        return;
    }
    // Each key is worked out once per row, not anew in every comparison.
    std::vector<std::pair<double, int>> keyed;
    keyed.reserve(FRows.size());
    for (int i : FRows) {
        const double k = key(i);
        // Negating the key lets one ascending sort serve both directions. A non-finite key becomes
        // 1e300 after that choice, so it ends up last either way, and no NaN reaches the
        // comparison, where it would break the ordering the sort relies on. PDOP 1.2, missing, 3.4
        // descending gives -1.2, 1e300, -3.4 and so the order 3.4, 1.2, missing.
        keyed.emplace_back(std::isfinite(k) ? (descending ? -k : k) : 1e300, i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t r = 0; r < keyed.size(); ++r)
        FRows[r] = keyed[r].second;
}

// A linear search, because after a sort the occupation indices in the rows are in no usable order.
// Gives -1 for an occupation that is filtered out.
int TOccupationModel::RowOfOccupation(int occupation) const {
    const auto it = std::find(FRows.begin(), FRows.end(), occupation);
    return it == FRows.end() ? -1 : static_cast<int>(it - FRows.begin());
}

// Exports the rows as shown, with the current filter and order. Without a book only the title line
// results.
std::vector<std::string> TOccupationModel::CsvLines(bool decimalComma) const {
    std::vector<std::string> lines;
    lines.reserve(FRows.size() + 1);
    // The titles go out whole, with the format characters that ColumnTitle strips for the screen.
    lines.push_back(CsvTable::JoinTitles(CsvTable::Row(std::begin(kTitles), std::end(kTitles)), false));
    CsvTable::Row cells(ColumnCount);
    for (int occupation : FRows) {
        for (int c = 0; c < ColumnCount; ++c) {
            std::string& cell = cells[static_cast<std::size_t>(c)];
            cell = CellText(occupation, c);
            // Limited to the columns with decimals, so a dot in a point number, a code or a date
            // is kept.
            if (decimalComma && HasDecimals(c))
                std::replace(cell.begin(), cell.end(), '.', ',');
        }
        lines.push_back(CsvTable::JoinRow(cells));
    }
    return lines;
}

TOccupationTable::TOccupationTable(QWidget* parent) : QWidget(parent) {
    setObjectName("OccupationTable");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    // A short label, the field saying what it takes: the row stays narrow.
    auto* filterLabel = new QLabel(tr("&Filtr:"), this);
    FFilter = new QLineEdit(this);
    FFilter->setObjectName("TableFilter");
    FFilter->setClearButtonEnabled(true);
    FFilter->setPlaceholderText(tr("numer lub kod"));
    FFilter->setAccessibleDescription(tr("Pokazuje tylko pomiary, których numer punktu lub kod zawiera ten tekst."));
    // Room for a point number under any font (a layout would squeeze it to
    // a few characters in a narrow dock).
    FFilter->setMinimumWidth(FFilter->fontMetrics().horizontalAdvance(QString(10, QChar('0'))) + 32);
    // The buddy makes the shortcut letter of the label move the focus to the field.
    filterLabel->setBuddy(FFilter);
    auto* dayLabel = new QLabel(tr("&Dzień:"), this);
    FDay = new QComboBox(this);
    FDay->setObjectName("TableDay");
    // As wide as its longest day, filled after the window is shown.
    FDay->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FDay->setAccessibleDescription(tr("Pokazuje pomiary jednego dnia albo wszystkich."));
    dayLabel->setBuddy(FDay);
    FExceeding = new QCheckBox(tr("&tylko przekroczenia"), this);
    FExceeding->setObjectName("TableOnlyExceeding");
    FExceeding->setAccessibleDescription(tr("Pokazuje tylko pomiary par, które przekraczają dopuszczalne różnice."));
    FCount = new QLabel(this);
    FCount->setObjectName("TableCount");
    auto* exportButton = new QPushButton(tr("&Eksportuj CSV..."), this);
    exportButton->setObjectName("TableExport");
    // Two rows, so the table stays narrow enough for a small screen.
    top->addWidget(filterLabel);
    top->addWidget(FFilter, 1);
    top->addWidget(dayLabel);
    top->addWidget(FDay);
    auto* second = new QHBoxLayout;
    second->addWidget(FExceeding);
    second->addWidget(FCount);
    second->addStretch(1);
    second->addWidget(exportButton);
    layout->addLayout(top);
    layout->addLayout(second);

    FModel = new TOccupationModel(this);
    FView = new QTableView(this);
    FView->setObjectName("TableView");
    FView->setAccessibleName(tr("Tabela pomiarów"));
    FView->setAccessibleDescription(tr("Wiersz na każdy pomiar: dzień, czas, punkt, kod, przekroczenie, baza, "
                                       "wysokość anteny, satelity, epoki, PDOP, dokładności i współrzędne. "
                                       "Wybór wiersza pokazuje pomiar na mapie i na osi czasu."));
    // Tab leaves the table; the arrow keys move within it.
    FView->setTabKeyNavigation(false);
    // The view gets its selection model here, so the connection to currentRowChanged further down
    // has to come after this line.
    FView->setModel(FModel);
    FView->setSortingEnabled(true);
    // Turning sorting on sorts by whatever column the header has marked; -1 clears the mark, and
    // the rows start in file order.
    FView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* copy = new QAction(tr("Kopiuj wiersze"), FView);
    copy->setObjectName("TableCopy");
    copy->setShortcut(QKeySequence::Copy);
    // The copy shortcut works only while the focus is in the table, so the filter field keeps its
    // own copy of selected text.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FView->addAction(copy);
    FView->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, &TOccupationTable::CopySelection);
    // One height from the font for all rows, fixed, so the view never has to measure the contents
    // of rows.
    FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 4);
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FView->setAlternatingRowColors(true);
    layout->addWidget(FView, 1);

    // Connected after the widgets are built, so nothing above sets off a filter run.
    connect(FFilter, &QLineEdit::textChanged, this, &TOccupationTable::ApplyFilter);
    connect(FDay, &QComboBox::currentIndexChanged, this, &TOccupationTable::ApplyFilter);
    connect(FExceeding, &QCheckBox::toggled, this, &TOccupationTable::ApplyFilter);
    connect(exportButton, &QPushButton::clicked, this, &TOccupationTable::ExportCsvDialog);
    connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // FShowing is true while the table selects a row on request; without the test, such a
        // selection would be reported back as a choice of the user.
        if (!FShowing && current.isValid())
            emit OccupationChosen(FModel->OccupationOfRow(current.row()));
    });
}

void TOccupationTable::SetBook(std::shared_ptr<const TViewerBook> book) {
    FBook = book;
    {
        // Each of these changes would otherwise run ApplyFilter, and that while the model still
        // holds the previous book.
        const QSignalBlocker blockFilter(FFilter);
        const QSignalBlocker blockDay(FDay);
        const QSignalBlocker blockExceeding(FExceeding);
        FFilter->clear();
        FExceeding->setChecked(false);
        FDay->clear();
        // The entry for all days takes index 0, so day n stands at index n + 1; ApplyFilter undoes
        // this shift. The days must be added in book order for it to hold.
        FDay->addItem(tr("Wszystkie"));
        if (FBook)
            for (const RawDay& day : FBook->Book.Days)
                FDay->addItem(std::isfinite(day.Date) ? QString::fromStdString(RawStampText(day.Date).substr(0, 10))
                                                      : QString::fromStdString(day.Text));
    }
    // Clears the sort arrow to match the model, which drops its sort column when it gets the book.
    FView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FModel->SetBook(std::move(book));
    FCount->setText(tr("wiersze: %1").arg(FModel->rowCount()));
    // Widths from a sample of rows: measuring a million would take seconds.
    const QFontMetrics metrics = FView->fontMetrics();
    for (int c = 0; c < TOccupationModel::ColumnCount; ++c) {
        // The widest of the title and the sampled cells, with a margin and never above 220 pixels.
        // A title of 80 pixels asks for 104; a cell of 150 raises that to 162, and one of 300
        // would be held at 220.
        int width = metrics.horizontalAdvance(TOccupationModel::ColumnTitle(c)) + 24;
        // The flags' longest text, wherever its first row is.
        if (c == TOccupationModel::cExceeds)
            width = std::max(
                width,
                metrics.horizontalAdvance(QString::fromStdString(RawExceedsText(rexHorizontal | rexVertical))) + 12);
        for (int r = 0; r < std::min(FModel->rowCount(), 50); ++r)
            width = std::max(width, metrics.horizontalAdvance(FModel->DisplayText(FModel->OccupationOfRow(r), c)) + 12);
        FView->setColumnWidth(c, std::min(width, 220));
    }
}

// The one path from the filter fields to the model. The first entry of the day list becomes -1,
// all days. The model reset drops the selection in the view.
void TOccupationTable::ApplyFilter() {
    FModel->SetFilter(FFilter->text(), FDay->currentIndex() - 1, FExceeding->isChecked());
    FCount->setText(tr("wiersze: %1").arg(FModel->rowCount()));
}

// The model reads the flags from the book each time, so filtering again is enough: rows enter or
// leave under the filter for exceedances, and flag texts and colours are fetched anew.
void TOccupationTable::RefreshFlags() { ApplyFilter(); }

QString TOccupationTable::SelectedRowsText() const {
    std::vector<int> rows;
    for (const QModelIndex& index : FView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order, so the rows are put back into the order seen on the
    // screen.
    std::sort(rows.begin(), rows.end());
    return FModel->RowsText(rows);
}

void TOccupationTable::CopySelection() {
    // Without this test an empty selection would replace the clipboard contents with a lone title
    // line.
    if (!FBook || !FView->selectionModel()->hasSelection())
        return;
    QApplication::clipboard()->setText(SelectedRowsText());
}

// Selects the listed occupations that are among the shown rows and skips the others; unlike
// ShowOccupation it leaves the filters as they are. If none is shown, the previous selection
// stays.
void TOccupationTable::SelectOccupations(const std::vector<int>& occupations) {
    QItemSelection selection;
    int first = -1;
    for (const int occupation : occupations) {
        const int row = FModel->RowOfOccupation(occupation);
        if (row < 0)
            continue;
        // The view scrolls to the first listed occupation that was found, which after a sort need
        // not be the topmost selected row.
        if (first < 0)
            first = row;
        selection.select(FModel->index(row, 0), FModel->index(row, TOccupationModel::ColumnCount - 1));
    }
    if (first < 0)
        return;
    FShowing = true;
    FView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FView->scrollTo(FModel->index(first, TOccupationModel::cPoint), QAbstractItemView::PositionAtTop);
    FShowing = false;
}

// Makes the occupation the current row and centres it, without emitting OccupationChosen. An
// occupation that cannot be found even with the filters cleared changes no selection.
void TOccupationTable::ShowOccupation(int occupation) {
    int row = FModel->RowOfOccupation(occupation);
    if (row < 0 && (!FFilter->text().isEmpty() || FDay->currentIndex() > 0 || FExceeding->isChecked())) {
        // Filtered out: show every row again rather than nothing.
        const QSignalBlocker blockFilter(FFilter);
        const QSignalBlocker blockDay(FDay);
        const QSignalBlocker blockExceeding(FExceeding);
        FFilter->clear();
        FDay->setCurrentIndex(0);
        FExceeding->setChecked(false);
        ApplyFilter();
        // The rebuild changed the rows, so the row has to be looked up again.
        row = FModel->RowOfOccupation(occupation);
    }
    if (row < 0)
        return;
    FShowing = true;
    const QModelIndex index = FModel->index(row, TOccupationModel::cPoint);
    FView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FView->scrollTo(index, QAbstractItemView::PositionAtCenter);
    FShowing = false;
}

// Handles no errors itself: an IoError passes through to the caller, and ExportCsvDialog turns it
// into a message.
void TOccupationTable::ExportCsv(const QString& path, bool decimalComma) const {
    CsvTable::WriteLines(path.toStdString(), FModel->CsvLines(decimalComma));
}

void TOccupationTable::ExportCsvDialog() {
    // The decimal comma first: what a spreadsheet under a Polish locale reads as numbers.
    const QString comma = tr("CSV z przecinkiem dziesiętnym, do arkusza (*.csv)");
    const QString point = tr("CSV z kropką dziesiętną, liczby jak w pliku RAW (*.csv)");
    QString selected = comma;
    const QString proposed = FBook ? PathBesideRaw(QString::fromStdString(FBook->Path), "_tabela.csv") : QString();
    QString path = QFileDialog::getSaveFileName(this, tr("Eksport tabeli"), proposed,
                                                comma + ";;" + point + ";;" + tr("Wszystkie pliki (*.*)"), &selected);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += ".csv";
    try {
        // Only the filter with the decimal point turns the comma off; choosing all files also
        // writes commas.
        ExportCsv(path, selected != point);
    } catch (const IoError& e) {
        QMessageBox::critical(this, tr("Eksport tabeli"),
                              tr("Nie można zapisać pliku %1:\n%2").arg(path, QString::fromStdString(e.Reason())));
    }
}

} // namespace satrove
