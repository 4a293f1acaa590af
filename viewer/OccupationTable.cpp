#include "viewer/OccupationTable.h"

#include "appcore/CsvTable.h"
#include "fieldbook/RawFields.h"
#include "platform/IoError.h"
#include "points/Numbers.h"
#include "rawbook/RawSummary.h"
#include "viewer/ViewerBook.h"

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

std::string Fixed(int decimals, double value) {
    return std::isfinite(value) ? FormatFixed(decimals, value) : std::string();
}

std::string Clock(int seconds) {
    if (seconds < 0)
        return {};
    std::string text;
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
const char* const kTitles[] = {"t    Dzień", "t    Czas", "t    Nr", "t    Kod", "t    Baza", "f4   Wys. anteny",
                               "i    SV",    "f3   PDOP", "f6   RH", "f6   RV",  "X3   N",    "Y3   E",
                               "Z3   EL",    "t    LA",   "t    LN", "f3   HT"};

} // namespace

TOccupationModel::TOccupationModel(QObject* parent) : QAbstractTableModel(parent) {}

void TOccupationModel::SetBook(std::shared_ptr<const TViewerBook> book) {
    beginResetModel();
    FBook = std::move(book);
    FFilter.clear();
    FFilterDay = -1;
    FSortColumn = -1;
    Rebuild();
    endResetModel();
}

int TOccupationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TOccupationModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString TOccupationModel::ColumnTitle(int column) { return QString::fromUtf8(kTitles[column] + 5); }

std::string TOccupationModel::CellText(int occupation, int column) const {
    const TRawBook& book = FBook->Book;
    const RawOccupation& o = book.Occupations[static_cast<std::size_t>(occupation)];
    switch (column) {
    case cDay:
        if (o.Day < 0)
            return {};
        return std::isfinite(book.Days[static_cast<std::size_t>(o.Day)].Date)
                   ? RawStampText(book.Days[static_cast<std::size_t>(o.Day)].Date).substr(0, 10)
                   : book.Days[static_cast<std::size_t>(o.Day)].Text;
    case cTime:
        return Clock(o.Seconds);
    case cPoint:
        return o.Number;
    case cCode:
        return o.Code;
    case cBase:
        return o.Base < 0 ? std::string() : book.Bases[static_cast<std::size_t>(o.Base)].Name;
    case cAntenna:
        return Fixed(4, o.AntennaHeight);
    case cSatellites:
        return o.Satellites < 0 ? std::string() : std::to_string(o.Satellites);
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

QVariant TOccupationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !FBook)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(CellText(FRows[static_cast<std::size_t>(index.row())], index.column()));
    if (role == Qt::TextAlignmentRole)
        return index.column() == cPoint || index.column() == cCode || index.column() == cDay
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TOccupationModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return ColumnTitle(section);
    return section + 1;
}

void TOccupationModel::SetFilter(const QString& text, int day) {
    beginResetModel();
    FFilter = text;
    FFilterDay = day;
    Rebuild();
    endResetModel();
}

void TOccupationModel::sort(int column, Qt::SortOrder order) {
    FSortColumn = column;
    FSortOrder = order;
    beginResetModel();
    Rebuild();
    endResetModel();
}

void TOccupationModel::Rebuild() {
    FRows.clear();
    if (!FBook)
        return;
    const TRawBook& book = FBook->Book;
    const std::string needle = FFilter.trimmed().toLower().toStdString();
    auto lower = [](std::string text) { return QString::fromStdString(text).toLower().toStdString(); };
    int first = 0, end = static_cast<int>(book.Occupations.size());
    if (FFilterDay >= 0 && FFilterDay < static_cast<int>(book.Days.size())) {
        first = book.Days[static_cast<std::size_t>(FFilterDay)].FirstOccupation;
        end = book.Days[static_cast<std::size_t>(FFilterDay)].EndOccupation;
    }
    FRows.reserve(static_cast<std::size_t>(end - first));
    for (int i = first; i < end; ++i) {
        if (!needle.empty()) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
            if (lower(o.Number).find(needle) == std::string::npos && lower(o.Code).find(needle) == std::string::npos)
                continue;
        }
        FRows.push_back(i);
    }
    if (FSortColumn < 0)
        return;
    // Numbers by value (missing last), texts by text; ties keep file order.
    auto key = [&book, this](int i) -> double {
        const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
        switch (FSortColumn) {
        case cDay:
        case cTime:
            return std::isfinite(book.TimeOf(o)) ? book.TimeOf(o) : 1e300;
        case cAntenna:
            return o.AntennaHeight;
        case cSatellites:
            return o.Satellites < 0 ? RawMissing : o.Satellites;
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
    const bool descending = FSortOrder == Qt::DescendingOrder;
    if (text) {
        static const std::string kNone;
        auto textKey = [&book, this](int i) -> const std::string& {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
            if (FSortColumn == cPoint)
                return o.Number;
            if (FSortColumn == cCode)
                return o.Code;
            return o.Base < 0 ? kNone : book.Bases[static_cast<std::size_t>(o.Base)].Name;
        };
        std::stable_sort(FRows.begin(), FRows.end(),
                         [&](int a, int b) { return descending ? textKey(b) < textKey(a) : textKey(a) < textKey(b); });
        return;
    }
    std::vector<std::pair<double, int>> keyed;
    keyed.reserve(FRows.size());
    for (int i : FRows) {
        const double k = key(i);
        keyed.emplace_back(std::isfinite(k) ? (descending ? -k : k) : 1e300, i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t r = 0; r < keyed.size(); ++r)
        FRows[r] = keyed[r].second;
}

int TOccupationModel::RowOfOccupation(int occupation) const {
    const auto it = std::find(FRows.begin(), FRows.end(), occupation);
    return it == FRows.end() ? -1 : static_cast<int>(it - FRows.begin());
}

std::vector<std::string> TOccupationModel::CsvLines() const {
    std::vector<std::string> lines;
    lines.reserve(FRows.size() + 1);
    lines.push_back(CsvTable::JoinTitles(CsvTable::Row(std::begin(kTitles), std::end(kTitles)), false));
    CsvTable::Row cells(ColumnCount);
    for (int occupation : FRows) {
        for (int c = 0; c < ColumnCount; ++c)
            cells[static_cast<std::size_t>(c)] = CellText(occupation, c);
        lines.push_back(CsvTable::JoinRow(cells));
    }
    return lines;
}

TOccupationTable::TOccupationTable(QWidget* parent) : QWidget(parent) {
    setObjectName("OccupationTable");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    auto* filterLabel = new QLabel(tr("Filtr (numer lub kod):"), this);
    FFilter = new QLineEdit(this);
    FFilter->setObjectName("TableFilter");
    FFilter->setClearButtonEnabled(true);
    filterLabel->setBuddy(FFilter);
    auto* dayLabel = new QLabel(tr("Dzień:"), this);
    FDay = new QComboBox(this);
    FDay->setObjectName("TableDay");
    dayLabel->setBuddy(FDay);
    FCount = new QLabel(this);
    auto* exportButton = new QPushButton(tr("Eksportuj CSV..."), this);
    exportButton->setObjectName("TableExport");
    top->addWidget(filterLabel);
    top->addWidget(FFilter, 1);
    top->addWidget(dayLabel);
    top->addWidget(FDay);
    top->addWidget(FCount);
    top->addWidget(exportButton);
    layout->addLayout(top);

    FModel = new TOccupationModel(this);
    FView = new QTableView(this);
    FView->setObjectName("TableView");
    FView->setModel(FModel);
    FView->setSortingEnabled(true);
    FView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 4);
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FView->setAlternatingRowColors(true);
    layout->addWidget(FView, 1);

    connect(FFilter, &QLineEdit::textChanged, this, &TOccupationTable::ApplyFilter);
    connect(FDay, &QComboBox::currentIndexChanged, this, &TOccupationTable::ApplyFilter);
    connect(exportButton, &QPushButton::clicked, this, &TOccupationTable::ExportCsvDialog);
    connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (!FShowing && current.isValid())
            emit OccupationChosen(FModel->OccupationOfRow(current.row()));
    });
}

void TOccupationTable::SetBook(std::shared_ptr<const TViewerBook> book) {
    FBook = book;
    {
        const QSignalBlocker blockFilter(FFilter);
        const QSignalBlocker blockDay(FDay);
        FFilter->clear();
        FDay->clear();
        FDay->addItem(tr("Wszystkie"));
        if (FBook)
            for (const RawDay& day : FBook->Book.Days)
                FDay->addItem(std::isfinite(day.Date) ? QString::fromStdString(RawStampText(day.Date).substr(0, 10))
                                                      : QString::fromStdString(day.Text));
    }
    FView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FModel->SetBook(std::move(book));
    FCount->setText(tr("wiersze: %1").arg(FModel->rowCount()));
    // Widths from a sample of rows: measuring a million would take seconds.
    const QFontMetrics metrics = FView->fontMetrics();
    for (int c = 0; c < TOccupationModel::ColumnCount; ++c) {
        int width = metrics.horizontalAdvance(TOccupationModel::ColumnTitle(c)) + 24;
        for (int r = 0; r < std::min(FModel->rowCount(), 50); ++r)
            width = std::max(width, metrics.horizontalAdvance(
                                        QString::fromStdString(FModel->CellText(FModel->OccupationOfRow(r), c))) +
                                        12);
        FView->setColumnWidth(c, std::min(width, 220));
    }
}

void TOccupationTable::ApplyFilter() {
    FModel->SetFilter(FFilter->text(), FDay->currentIndex() - 1);
    FCount->setText(tr("wiersze: %1").arg(FModel->rowCount()));
}

void TOccupationTable::ShowOccupation(int occupation) {
    int row = FModel->RowOfOccupation(occupation);
    if (row < 0 && (!FFilter->text().isEmpty() || FDay->currentIndex() > 0)) {
        // Filtered out: show every row again rather than nothing.
        const QSignalBlocker blockFilter(FFilter);
        const QSignalBlocker blockDay(FDay);
        FFilter->clear();
        FDay->setCurrentIndex(0);
        ApplyFilter();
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

void TOccupationTable::ExportCsv(const QString& path) const {
    CsvTable::WriteLines(path.toStdString(), FModel->CsvLines());
}

void TOccupationTable::ExportCsvDialog() {
    QString path = QFileDialog::getSaveFileName(this, tr("Eksport tabeli"), QString(),
                                                tr("Pliki tekstowe CSV (*.csv);;Wszystkie pliki (*.*)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += ".csv";
    try {
        ExportCsv(path);
    } catch (const IoError& e) {
        QMessageBox::critical(this, tr("Eksport tabeli"),
                              tr("Nie można zapisać pliku %1:\n%2").arg(path, QString::fromStdString(e.Reason())));
    }
}

} // namespace satrove
