/*
 * Lists the bases of a field book in a table, one row per base, and reports the row the user
 * picks. The model shares ownership of the book and builds each cell's text from it on demand; the
 * widget measures that same text to size its columns. Selection runs both ways: a new current row
 * goes out as a base index, while a base chosen elsewhere becomes the current row with that signal
 * held back.
 */
#include "viewer/BasesView.h"

#include "rawbook/RawSummary.h"
#include "viewer/ViewerBook.h"
#include "viewer/ViewerFormat.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace satrove {
namespace {

// Gives an empty text for a negative time. Hours are not wrapped at 24, so 90061 seconds read
// 25:01:01.
QString ClockText(int seconds) {
    if (seconds < 0)
        return {};
    return QString("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TBasesModel::TBasesModel(QObject* parent) : QAbstractTableModel(parent) {}

void TBasesModel::SetBook(std::shared_ptr<const TViewerBook> book) {
    // The reset brackets the swap because row count and cell texts change together; attached views
    // drop their old indexes and selection.
    beginResetModel();
    FBook = std::move(book);
    endResetModel();
}

int TBasesModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children; without a book there are no rows,
    // which keeps CellText from being asked for one.
    return parent.isValid() || !FBook ? 0 : static_cast<int>(FBook->Book.Bases.size());
}

int TBasesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Needs a book and a base within its range, as neither is checked here; data() tests for the book
// and SetBook of the view stays below rowCount().
QString TBasesModel::CellText(int base, int column) const {
    const TRawBook& book = FBook->Book;
    const RawBase& b = book.Bases[static_cast<std::size_t>(base)];
    // A base owns the half-open range FirstOccupation to EndOccupation in the book's occupations.
    // When the two are equal the range is empty, and both pointers stay null so that the time
    // columns come out blank.
    const bool any = b.EndOccupation > b.FirstOccupation;
    const RawOccupation* first = any ? &book.Occupations[static_cast<std::size_t>(b.FirstOccupation)] : nullptr;
    const RawOccupation* last = any ? &book.Occupations[static_cast<std::size_t>(b.EndOccupation - 1)] : nullptr;
    auto occupationText = [](const RawOccupation* o) {
        // Trimming removes the leading space left when the time is unknown and its text is empty.
        return o ? (ClockText(o->Seconds) + " " + QString::fromStdString(o->Number)).trimmed() : QString();
    };
    switch (column) {
    case cName:
        return QString::fromStdString(b.Name);
    case cDay:
        if (b.Day < 0)
            return {};
        // A day without a finite date shows the text stored with it instead; otherwise the first
        // ten characters of the stamp are kept.
        return QString::fromStdString(std::isfinite(book.Days[static_cast<std::size_t>(b.Day)].Date)
                                          ? RawStampText(book.Days[static_cast<std::size_t>(b.Day)].Date).substr(0, 10)
                                          : book.Days[static_cast<std::size_t>(b.Day)].Text);
    case cSetUp:
        return first ? ClockText(first->Seconds) : QString();
    // X is the northing and Y the easting, the reverse of screen axes.
    case cN:
        return CommaFixed(3, b.X);
    case cE:
        return CommaFixed(3, b.Y);
    case cLatitude:
        return DmsText(b.Latitude);
    case cLongitude:
        return DmsText(b.Longitude);
    case cHeight:
        return CommaFixed(3, b.Height);
    case cOccupations:
        return QString::number(b.EndOccupation - b.FirstOccupation);
    case cFirst:
        return occupationText(first);
    case cLast:
        return occupationText(last);
    default:
        return {};
    }
}

QVariant TBasesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !FBook)
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::ToolTipRole) {
        if (index.column() == cN || index.column() == cE)
            return tr("Położenie w układzie płaskim wyznaczone z pomiarów wykonanych z tej bazy (rekord bazy podaje "
                      "tylko szerokość i długość).");
        if (index.column() == cHeight)
            return tr("Wysokość HT z rekordu bazy, w metrach.");
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == cName || index.column() == cDay || index.column() == cFirst || index.column() == cLast
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TBasesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // The order must follow the Column enum, since the section number indexes this array directly.
    static const char* const titles[] = {"Baza",    "Dzień",           "Ustawiona",     "N", "E", "B", "L", "H [m]",
                                         "Pomiary", "Pierwszy pomiar", "Ostatni pomiar"};
    return tr(titles[section]);
}

TBasesView::TBasesView(QWidget* parent) : QWidget(parent) {
    setObjectName("BasesView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    FModel = new TBasesModel(this);
    FView = new QTableView(this);
    FView->setObjectName("BasesTable");
    FView->setAccessibleName(tr("Bazy"));
    FView->setAccessibleDescription(tr("Ustawienia bazy: nazwa, dzień, godzina ustawienia, położenie, wysokość i "
                                       "liczba pomiarów. Wybór bazy pokazuje ją na mapie i na osi czasu."));
    // Tab leaves the table; the arrow keys move within it.
    FView->setTabKeyNavigation(false);
    // The model has to be set before the connection below: setModel() gives the view a new
    // selection model, and a connection to an earlier one would never fire for this table.
    FView->setModel(FModel);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 4);
    // Fixed heights spare the view from measuring the contents of rows, which matters for long
    // lists.
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->setAlternatingRowColors(true);
    layout->addWidget(FView);
    connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // FShowing is set while ShowBase moves the row, so a choice coming from outside is not
        // sent back as a user's choice.
        if (!FShowing && current.isValid())
            emit BaseChosen(current.row());
    });
}

void TBasesView::SetBook(std::shared_ptr<const TViewerBook> book) {
    FModel->SetBook(std::move(book));
    // Widths from the first rows (a book may have a base per occupation).
    const QFontMetrics metrics = FView->fontMetrics();
    for (int c = 0; c < TBasesModel::ColumnCount; ++c) {
        // A title gets 24 pixels of room and a cell 12, and the column is capped at 200. A title
        // 50 pixels wide with a widest cell of 90 gives max(74, 102) = 102.
        int width = metrics.horizontalAdvance(FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 24;
        for (int r = 0; r < std::min(FModel->rowCount(), 30); ++r)
            width = std::max(width, metrics.horizontalAdvance(FModel->CellText(r, c)) + 12);
        FView->setColumnWidth(c, std::min(width, 200));
    }
}

void TBasesView::ShowBase(int base) {
    // An index outside the list leaves the current selection as it is.
    if (base < 0 || base >= FModel->rowCount())
        return;
    // The selection model emits currentRowChanged from within setCurrentIndex, so the flag need
    // only cover these calls.
    FShowing = true;
    const QModelIndex index = FModel->index(base, 0);
    FView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FView->scrollTo(index);
    FShowing = false;
}

} // namespace satrove
