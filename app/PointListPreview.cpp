/*
 * Shows a chosen point list in a grid, with the lines the import refused beside it, and writes the
 * grid out as a point file. Choosing a list runs ListChosen and then Load, which imports the file
 * and fills the cells. Saving goes from SaveClicked through SaveAs to PointFileText, which reads
 * the cells and not the imported points, so a CSV import into the grid reaches the saved file too.
 * Row 0 holds the titles throughout and data starts at row 1.
 */
#include "app/PointListPreview.h"

#include "appcore/GeneralErrorHandler.h"
#include "generator/GenerateRawFile.h"
#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/WholeFile.h"
#include "pointgrid/TKvGrid.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace satrove {
namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string S(const QString& text) { return text.toStdString(); }

// The grid's columns: format characters, then the title (pointgrid/TKvGrid.h).
const QStringList kTitles = {"t   lNr", "X3z rX", "Y3z rY", "Z3z rH", "t   lKod"};
// The values follow the order of kTitles and also index the cells array in PointFileText, so a
// column moved in one place must move in all.
enum Column { kNr = 0, kX, kY, kH, kCode };

// A coordinate as typed: a whole decimal number with a point or a comma,
// nothing else; nothing when the text is not one, or not finite.
std::optional<double> CoordinateOf(std::string text) {
    for (char& c : text)
        if (c == ',')
            c = '.';
    // from_chars accepts a leading minus but no plus, so a plus is stepped over here.
    const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    double value = 0;
    const auto [at, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // The whole text must be consumed: "12,5" gives 12.5, but "1,234.5" stops at its second point
    // and "1e3" at the e, and both are refused. The finite check is needed because from_chars also
    // reads "inf" and "nan".
    if (begin == end || error != std::errc() || at != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

TPointListPreview::TPointListPreview(std::vector<PreviewList> lists, ImportSetup setup, QWidget* parent)
    : QDialog(parent), FLists(std::move(lists)), FSetup(std::move(setup)) {
    setObjectName("PointListPreview");
    setWindowTitle("Podgląd listy punktów");
    resize(860, 520);

    FChoice = new QComboBox;
    FChoice->setObjectName("ComboBoxList");
    for (const PreviewList& list : FLists)
        FChoice->addItem(Q(list.Label + ": " + (list.File.empty() ? std::string("nie wybrano") : list.File)));

    // One title row and one data row, the smallest size Load keeps as well.
    FGrid = new TKvGrid(2, 5);
    FGrid->setObjectName("GridPoints");
    FGrid->SetFixedCols(0);
    FGrid->SetNaglowek(kTitles);

    FSummary = new QLabel;
    FSummary->setObjectName("LabelRefused");
    FSummary->setWordWrap(true);
    // File names and messages are shown here; with automatic format detection, text resembling
    // HTML would be rendered as markup.
    FSummary->setTextFormat(Qt::PlainText);
    FRefused = new QListWidget;
    FRefused->setObjectName("ListRefusedLines");
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel("Wiersze odrzucone przez czytnik:"));
    side->addWidget(FSummary);
    side->addWidget(FRefused, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(FGrid, 3);
    body->addLayout(side, 2);

    auto* import = new QPushButton("Importuj CSV...");
    import->setObjectName("ButtonImportCsv");
    auto* exportCsv = new QPushButton("Eksportuj CSV...");
    exportCsv->setObjectName("ButtonExportCsv");
    auto* save = new QPushButton("Zapisz jako plik punktów...");
    save->setObjectName("ButtonSavePoints");
    auto* close = new QPushButton("Zamknij");
    close->setObjectName("ButtonClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(import);
    buttons->addWidget(exportCsv);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Lista:"));
    top->addWidget(FChoice, 1);

    // Installing this layout on the dialog makes the widgets in the nested layouts its children,
    // so the dialog deletes them.
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addLayout(body, 1);
    column->addLayout(buttons);

    // The grid's own import and export, as the grid specifies them: the
    // title row and the data replaced; written with the titles, without
    // the format characters.
    connect(import, &QPushButton::clicked, this, [this] { Guarded([this] { FGrid->ImportDlg(); }); });
    connect(exportCsv, &QPushButton::clicked, this, [this] { Guarded([this] { FGrid->ExportDlg(true, false); }); });
    connect(save, &QPushButton::clicked, this, [this] { Guarded([this] { SaveClicked(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The activated signal comes only from the user's choice, and also when the same entry is
    // picked again, which reloads its file.
    connect(FChoice, &QComboBox::activated, this, [this](int index) { Guarded([this, index] { ListChosen(index); }); });

    // Opens with the first list that has a file. Setting the index in code does not emit
    // activated, so ListChosen is called directly.
    for (std::size_t i = 0; i < FLists.size(); ++i)
        if (!FLists[i].File.empty()) {
            FChoice->setCurrentIndex(static_cast<int>(i));
            ListChosen(static_cast<int>(i));
            break;
        }
}

void TPointListPreview::ListChosen(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= FLists.size())
        return;
    const std::string& file = FLists[static_cast<std::size_t>(index)].File;
    // FFile stays as it was, so the save dialog still starts in the folder of the list loaded
    // last.
    if (file.empty()) {
        FGrid->ClearGrid();
        FRefused->clear();
        FSummary->setText("Nie wybrano tej listy w oknie programu.");
        return;
    }
    // The result can be ignored, since on failure Load has already put the reason in the summary.
    Load(file);
}

bool TPointListPreview::Load(const std::string& file) {
    // Set before the import, so even a file that fails to load gives the save dialog its starting
    // folder.
    FFile = file;
    FGrid->ClearGrid();
    FRefused->clear();
    // What the import would say in a message box is shown beside the grid.
    RecordingMessages told;
    PointListResult result;
    {
        // The redirection lasts for this block only; the recorder is declared outside it because
        // its entries are read afterwards.
        const ScopedMessages scope(told);
        result = ImportPointList(file, FSetup);
    }
    std::string said;
    for (const auto& entry : told.entries)
        said += (said.empty() ? "" : "\n") + entry.text;
    if (!result.Read || result.Error != 0) {
        // A system error takes precedence over the recorded messages, and a fixed text stands in
        // when there is neither.
        const std::string why = result.Error != 0 ? SystemErrorText(result.Error) : said;
        FSummary->setText(Q(Fill(msg::PreviewListUnreadable, {file, why.empty() ? "przyczyna nieznana" : why})));
        return false;
    }

    const int rows = static_cast<int>(result.Points.Size());
    // The extra row is the title row: 5 points need 6 rows, while 0 points still keep 2.
    FGrid->setRowCount(std::max(2, rows + 1));
    int row = 1;
    result.Points.TakeAll([&](const ImportedPoints::Point& p) {
        FGrid->SetCells(kNr, row, Q(std::string(p.Nr)));
        FGrid->SetCells(kX, row, Q(FormatFixed(3, p.X)));
        FGrid->SetCells(kY, row, Q(FormatFixed(3, p.Y)));
        // A point without height gets an empty cell, which PointFileText in turn writes as a line
        // without height.
        FGrid->SetCells(kH, row, p.H == NoValue ? QString() : Q(FormatFixed(3, p.H)));
        FGrid->SetCells(kCode, row, Q(std::string(p.Code)));
        ++row;
    });

    // The refused lines with their text, as the file holds them.
    std::vector<std::string> lines;
    // The import supplies only line numbers, so the file is read again for the text. If that
    // fails, the points stay and the refused lines are listed by number alone.
    try {
        lines = SplitLines(ReadFileBytes(file));
    } catch (const IoError&) {
    }
    for (const int number : result.Rejected.First) {
        // Line numbers count from 1, the vector from 0. A number outside the lines just read gets
        // an empty text.
        const std::string text = number >= 1 && static_cast<std::size_t>(number) <= lines.size()
                                     ? TextToUtf8(lines[static_cast<std::size_t>(number) - 1])
                                     : std::string();
        FRefused->addItem(Q("wiersz " + std::to_string(number) + ": " + text));
    }
    std::string summary = "Odczytano " + PolishCount(rows, "punkt", "punkty", "punktów") + ", odrzucono " +
                          PolishCount(result.Rejected.Count, "wiersz", "wiersze", "wierszy") + ".";
    // Count covers every refused line, First only those kept for display: with 30 refused and 20
    // kept, the summary adds that the first 20 are shown.
    if (result.Rejected.Count > static_cast<int>(result.Rejected.First.size()))
        summary += " Pokazano pierwsze " + std::to_string(result.Rejected.First.size()) + ".";
    if (!said.empty())
        summary += "\n" + said;
    FSummary->setText(Q(summary));
    return true;
}

// Builds the whole text in memory and stops at the first bad row, with its number and reason in
// problem. On false, text may hold the rows before it and must not be used.
bool TPointListPreview::PointFileText(std::string& text, std::string& problem) const {
    text.clear();
    for (int row = 1; row < FGrid->rowCount(); ++row) {
        std::string cells[5];
        bool any = false;
        for (int col = kNr; col <= kCode; ++col) {
            cells[col] = S(FGrid->Cells(col, row).trimmed());
            any = any || !cells[col].empty();
        }
        // Blank rows are skipped, among them the spare data row of an empty grid, yet they still
        // count in the row numbers of messages.
        if (!any)
            continue;
        const std::string where = "Wiersz " + std::to_string(row) + ": ";
        // Spaces separate the fields of a line, so a number such as "12 A" would be read as two
        // fields.
        if (cells[kNr].empty() || cells[kNr].find_first_of(" \t") != std::string::npos) {
            problem = where + "numer punktu musi być niepusty i bez odstępów.";
            return false;
        }
        std::string line = cells[kNr];
        for (const Column col : {kX, kY, kH}) {
            // Height may be missing only when the code is too; otherwise the code would stand in
            // the height's place. Without both, the line ends after Y.
            if (col == kH && cells[kH].empty()) {
                if (!cells[kCode].empty()) {
                    problem = where + "punkt z kodem musi mieć wysokość (plik punktów podaje ją przed kodem).";
                    return false;
                }
                break;
            }
            const std::optional<double> value = CoordinateOf(cells[col]);
            if (cells[col].empty() || !value) {
                // Title row 0 supplies the column name for the message.
                problem = where + "„" + cells[col] + "” w kolumnie " + S(FGrid->DspStr(col, 0)) + " nie jest liczbą.";
                return false;
            }
            line += " " + FormatFixed(3, *value);
        }
        if (!cells[kCode].empty())
            line += " " + cells[kCode];
        // The cells are UTF-8, while the point file is written in the ANSI encoding with Windows
        // line ends.
        text += Utf8ToAnsi(line) + "\r\n";
    }
    return true;
}

bool TPointListPreview::SaveAs(const std::string& file) {
    std::string text, problem;
    // The grid is checked completely before the file is touched, so a refused row leaves an
    // existing file as it was.
    if (!PointFileText(text, problem)) {
        Messages().Error(Fill(msg::PointFileRowRefused, {problem}));
        return false;
    }
    try {
        WriteWholeFile(file, text);
    } catch (const IoError& error) {
        Messages().Error(Fill(msg::PointFileUnwritable, {error.Path(), error.Reason()}));
        return false;
    }
    Messages().Information(Fill(msg::PointFileSaved, {file}));
    return true;
}

void TPointListPreview::SaveClicked() {
    const QString start = FFile.empty() ? QString() : QFileInfo(Q(FFile)).absolutePath();
    const QString chosen = QFileDialog::getSaveFileName(this, "Zapisz jako plik punktów", start,
                                                        "Pliki tekstowe (*.txt);;Wszystkie pliki (*)");
    // An empty name means the dialog was cancelled.
    if (!chosen.isEmpty())
        SaveAs(S(chosen));
}

} // namespace satrove
