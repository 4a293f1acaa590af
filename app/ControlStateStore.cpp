/*
 * Moves the state of named controls to and from the settings file. Saving and loading both look up
 * the control's kind in one shared class table and switch on it: simple kinds use a single key,
 * while grids and memos own a whole section. Loading checks numbers against the control's limits
 * and logs a refused one instead of clamping it. A grid is first read line by line in the order
 * SaveGridState writes, and looked up key by key if that pass gives up. Combo boxes must be filled
 * and limits set before loading, because stored values are judged against them.
 */
#include "app/ControlStateStore.h"

#include "appcore/DiagnosticLog.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>

#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>

namespace satrove {
namespace {

// The one table of class names known to the store.
std::map<std::string, ControlKind, std::less<>>& ClassTable() {
    // Being a local static, the table is built on first use, and changes made by
    // RegisterControlClass last for the rest of the process. The transparent comparison
    // std::less<> lets lookups take a string_view without building a string.
    static std::map<std::string, ControlKind, std::less<>> table = {
        {"QLineEdit", ControlKind::Edit},
        {"satrove::TValEdit", ControlKind::Edit},
        {"satrove::TFilenameEdit", ControlKind::Edit},
        {"satrove::TDirectoryEdit", ControlKind::Edit},
        {"satrove::TGeoPntNrEdit", ControlKind::Edit},
        {"QCheckBox", ControlKind::CheckBox},
        {"QRadioButton", ControlKind::RadioButton},
        {"QComboBox", ControlKind::ComboBox},
        {"QAction", ControlKind::MenuItem},
        {"QSpinBox", ControlKind::SpinEdit},
        {"satrove::TKvGrid", ControlKind::Grid},
        {"QPlainTextEdit", ControlKind::Memo},
        {"QTextEdit", ControlKind::RichEdit},
    };
    return table;
}

constexpr std::string_view kQuoteMark = "%%%034";
constexpr std::string_view kEndOfLines = "$!@#$!@#$";

// The object name serves as the key, or for grids and memos as the section, so renaming a control
// in code cuts it off from its stored state.
std::string Name(const QObject* control) { return control->objectName().toStdString(); }

// Text of an edit: its "text" property, or "fileName" for file-name edits
// that are not line edits themselves.
const char* TextPropertyOf(const QObject* control) {
    // A null answer means that the edit has neither property; saving and loading then both pass
    // over it.
    const QMetaObject* meta = control->metaObject();
    if (meta->indexOfProperty("text") >= 0)
        return "text";
    if (meta->indexOfProperty("fileName") >= 0)
        return "fileName";
    return nullptr;
}

// The most cells a grid section may ask for.
constexpr long long kMaxGridCells = 4'000'000;

// Accepts 0 to 1000000 and throws for anything else, including text that is not a number. Called
// through LoadControlState, the exception is caught there, and as LoadGridState parses both counts
// before resizing, the grid is still untouched.
int ParseCount(const std::string& text, const char* what) {
    // A hand-edited count must not make the program allocate without end.
    const auto value = ParseInteger<int>(text);
    if (!value || *value < 0 || *value > 1000000)
        throw std::invalid_argument(std::string("invalid ") + what + ": " + text);
    return *value;
}

// A table widget holds no item for a cell that was never filled, so a null item reads as empty
// text.
QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Items are created only for text that is not empty, so clearing a large grid does not allocate an
// item per cell. The grid takes ownership of a new item.
void SetCellText(QTableWidget* grid, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = grid->item(row, column))
        item->setText(text);
    else if (!text.isEmpty())
        grid->setItem(row, column, new QTableWidgetItem(text));
}

std::string Unquote(std::string value) {
    ReplaceAllText(value, kQuoteMark, "\"");
    return value;
}

// Plain text as lines; an empty text has none.
std::vector<std::string> MemoLines(const QString& text) {
    // A final line break counts as an empty last line: "a\n" gives "a" and "", which LoadMemo
    // joins back to "a\n". The early return is needed because splitting an empty text would yield
    // one empty line instead of none.
    std::vector<std::string> lines;
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split(QChar('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

// Takes plain text from both kinds of memo, so the formatting of a rich edit is not stored.
QString MemoText(const QObject* control) {
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    return {};
}

void SetMemoText(QObject* control, const QString& text) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(text);
}

void SaveMemo(TIniFile& ini, const QObject* control) {
    // Erasing the section and writing the keys in order leaves the section
    // at the end of the file; it is done as one write.
    std::vector<std::pair<std::string, std::string>> entries;
    // Keys are numbered from 0 without gaps, because LoadMemo stops at the first number it does
    // not find. The lines "x" and "y" become keys 0 and 1.
    int n = 0;
    for (const std::string& line : MemoLines(MemoText(control)))
        entries.emplace_back(std::to_string(n++), "\"" + line + "\"");
    // An empty memo removes its section, so that lines from an earlier save do not come back on
    // the next load.
    if (entries.empty())
        ini.EraseSection(Name(control));
    else
        ini.ReplaceSectionAtEnd(Name(control), entries);
}

void LoadMemo(const TIniFile& ini, QObject* control) {
    SetMemoText(control, QString());
    // One read of the section answers every key "0", "1", ... as a read
    // through the key would.
    std::map<std::string, std::string, std::less<>> values;
    // try_emplace keeps the first entry when a key occurs twice.
    for (auto& [key, value] : ini.ReadSectionValues(Name(control)))
        values.try_emplace(key, std::move(value));
    QStringList lines;
    for (int n = 0;; ++n) {
        // Reading ends at the first missing number or at the end marker: with keys 0, 1 and 3 only
        // two lines are restored.
        const auto it = values.find(std::to_string(n));
        if (it == values.end() || it->second == kEndOfLines)
            break;
        lines.push_back(QString::fromStdString(it->second));
    }
    SetMemoText(control, lines.join(QChar('\n')));
}

// Reads the grid's own section line by line; false leaves the load unfinished.
bool ReadGridDirectly(const TIniFile& ini, QTableWidget* grid) {
    try {
        const std::vector<std::string> lines = ini.ReadLines();
        // Empty cells have no key in the file, so the cells are blanked first; otherwise a cell
        // saved as empty would keep its old text.
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                SetCellText(grid, row, column, QString());
        const std::string header = "[" + Name(grid) + "]";
        std::size_t i = 0;
        // The header must match the whole line exactly. If it does not, the false answer hands the
        // work to ReadGridByKeys.
        while (i < lines.size() && lines[i] != header)
            ++i;
        if (i >= lines.size())
            return false;
        ++i;
        // The two counts must follow the header directly and in this order, as SaveGridState
        // writes them. Only their presence is checked here, as LoadGridState has already applied
        // the values.
        if (i >= lines.size() || lines[i].rfind("RowCount=", 0) != 0)
            return false;
        ++i;
        if (i >= lines.size() || lines[i].rfind("ColCount=", 0) != 0)
            return false;
        // The loop's first step moves past the ColCount line. An empty line or the next section
        // header ends the grid.
        for (++i; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.empty() || line.front() == '[')
                break;
            // Splitting at the first equals sign leaves later ones in the cell text. For
            // "3_12=a=b" the key is "3_12", which means column 3 and row 12, and the text is
            // "a=b".
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string_view key = std::string_view(line).substr(0, eq);
            const auto underscore = key.find('_');
            if (underscore == std::string_view::npos)
                continue;
            const auto column = ParseInteger<int>(key.substr(0, underscore));
            const auto row = ParseInteger<int>(key.substr(underscore + 1));
            // Keys that are not two integers around an underscore are passed over without giving
            // up the direct reading.
            if (!column || !row)
                continue;
            // A cell outside the grid ends the direct reading. Cells already set do no harm, since
            // ReadGridByKeys then assigns every cell again.
            if (*row < 0 || *row >= grid->rowCount() || *column < 0 || *column >= grid->columnCount())
                return false;
            SetCellText(grid, *row, *column, QString::fromStdString(Unquote(line.substr(eq + 1))));
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Visits each cell of the grid instead of each key in the file, so keys outside the grid are
// ignored and cells without a key become empty.
void ReadGridByKeys(const TIniFile& ini, QTableWidget* grid) {
    std::map<std::string, std::string, std::less<>> values;
    for (auto& [key, value] : ini.ReadSectionValues(Name(grid)))
        values.try_emplace(key, std::move(value));
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column) {
            const auto it = values.find(std::to_string(column) + "_" + std::to_string(row));
            SetCellText(grid, row, column,
                        it == values.end() ? QString() : QString::fromStdString(Unquote(it->second)));
        }
}

// A number in the settings file outside the range its control accepts (a
// spin edit's, or the "minimum" and "maximum" of a numeric edit) is not
// taken: the control keeps its value, and the diagnostic log says so.
std::string RangeText(double minimum, double maximum) {
    return FormatFixed(0, minimum) + ".." + FormatFixed(0, maximum);
}

// The log line names the setting, the refused value and the accepted range. The last argument is
// the value the control already holds, which the message calls the default.
void LogOutOfRange(const std::string& section, const std::string& name, const std::string& value,
                   const std::string& range, const std::string& kept) {
    WriteLogLine("Ustawienie " + section + "/" + name + "=" + value + " poza zakresem " + range +
                 "; użyto wartości domyślnej " + kept);
}

// Whether the text read for an edit may replace its text: always, unless the
// edit states a range its number must lie in.
bool EditAccepts(const QObject* control, const std::string& text, std::string& range) {
    // Both limits are looked up by property name, so an edit lacking either one, such as a plain
    // QLineEdit, accepts any text.
    const QVariant minimum = control->property("minimum");
    const QVariant maximum = control->property("maximum");
    if (!minimum.isValid() || !maximum.isValid())
        return true;
    // Text that is not a finite number is refused like one out of range. With limits 0 and 100,
    // "100" is accepted, while "150" and "abc" are refused. The range text is filled in only on
    // refusal.
    const std::optional<double> value = StrToFiniteFloatAny(text);
    if (value && *value >= minimum.toDouble() && *value <= maximum.toDouble())
        return true;
    range = RangeText(minimum.toDouble(), maximum.toDouble());
    return false;
}

} // namespace

// Compares only the class name of the object itself and does not walk up to base classes, so a
// derived class with its own meta-object needs its own table entry.
ControlKind ControlKindOf(const QObject* control) {
    if (!control)
        return ControlKind::None;
    const auto& table = ClassTable();
    const auto it = table.find(std::string_view(control->metaObject()->className()));
    return it == table.end() ? ControlKind::None : it->second;
}

// For the simple kinds these names are the section names in the settings file; changing one would
// leave the values stored under the old name unread. Grids and memos use their object name as the
// section instead.
std::string ControlKindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Edit:
        return "TEdit";
    case ControlKind::CheckBox:
        return "TCheckBox";
    case ControlKind::RadioButton:
        return "TRadioButton";
    case ControlKind::ComboBox:
        return "TComboBox";
    case ControlKind::MenuItem:
        return "TMenuItem";
    case ControlKind::SpinEdit:
        return "TSpinEdit";
    case ControlKind::Grid:
        return "TStringGrid";
    case ControlKind::Memo:
        return "TMemo";
    case ControlKind::RichEdit:
        return "TRichEdit";
    case ControlKind::None:
        break;
    }
    return {};
}

// The kind must suit the class. ComboBox and SpinEdit lead to unchecked casts to QComboBox and
// QSpinBox, so only classes derived from those may be registered under them; grids and memos are
// checked with qobject_cast.
void RegisterControlClass(std::string_view className, ControlKind kind) {
    auto& table = ClassTable();
    if (kind == ControlKind::None) {
        if (const auto it = table.find(className); it != table.end())
            table.erase(it);
    } else {
        table.insert_or_assign(std::string(className), kind);
    }
}

// An exception from one control leaves the loop, so the controls after it are not saved.
void SaveControls(TIniFile& ini, const std::vector<QObject*>& controls) {
    for (QObject* control : controls)
        SaveControlState(ini, control);
}

void LoadControls(TIniFile& ini, const std::vector<QObject*>& controls) {
    for (QObject* control : controls)
        LoadControlState(ini, control);
}

void SaveControlState(TIniFile& ini, QObject* control) {
    const ControlKind kind = ControlKindOf(control);
    // A control without a name has no key to be stored under.
    if (kind == ControlKind::None || control->objectName().isEmpty())
        return;
    // Section and object name together are the whole key, so two controls of the same kind and
    // name saved to one settings file share one entry, and the later save wins.
    const std::string section = ControlKindName(kind);
    const std::string name = Name(control);
    switch (kind) {
    case ControlKind::Edit:
        if (const char* property = TextPropertyOf(control))
            ini.WriteString(section, name, control->property(property).toString().toStdString());
        break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::MenuItem:
        ini.WriteBool(section, name, control->property("checked").toBool());
        break;
    case ControlKind::ComboBox:
        // Stores the position and not the text, so reordering the entries of a combo box changes
        // what an already stored index selects.
        ini.WriteInteger(section, name, static_cast<QComboBox*>(control)->currentIndex());
        break;
    case ControlKind::SpinEdit:
        ini.WriteInteger(section, name, static_cast<QSpinBox*>(control)->value());
        break;
    case ControlKind::Grid:
        if (auto* grid = qobject_cast<QTableWidget*>(control))
            SaveGridState(ini, grid);
        break;
    case ControlKind::Memo:
    case ControlKind::RichEdit:
        SaveMemo(ini, control);
        break;
    case ControlKind::None:
        break;
    }
}

void LoadControlState(TIniFile& ini, QObject* control) {
    const ControlKind kind = ControlKindOf(control);
    if (kind == ControlKind::None || control->objectName().isEmpty())
        return;
    try {
        const std::string section = ControlKindName(kind);
        const std::string name = Name(control);
        switch (kind) {
        case ControlKind::Edit:
            if (const char* property = TextPropertyOf(control)) {
                // The current text has two uses: it is the default for a missing key, and it is
                // the value reported as kept when the stored one is refused.
                const std::string current = control->property(property).toString().toStdString();
                const std::string stored = ini.ReadString(section, name, current);
                std::string range;
                if (EditAccepts(control, stored, range))
                    control->setProperty(property, QString::fromStdString(stored));
                else
                    LogOutOfRange(section, name, stored, range, current);
            }
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::MenuItem:
            control->setProperty("checked", ini.ReadBool(section, name, control->property("checked").toBool()));
            break;
        case ControlKind::ComboBox: {
            auto* combo = static_cast<QComboBox*>(control);
            // Index -1 means no selection and is valid. A combo box with 3 entries accepts -1 to
            // 2, an empty one only -1, so entries must be added before loading.
            const int index = ini.ReadInteger(section, name, combo->currentIndex());
            if (index >= -1 && index < combo->count())
                combo->setCurrentIndex(index);
            else
                LogOutOfRange(section, name, std::to_string(index), "-1.." + std::to_string(combo->count() - 1),
                              std::to_string(combo->currentIndex()));
            break;
        }
        case ControlKind::SpinEdit: {
            auto* spin = static_cast<QSpinBox*>(control);
            const int stored = ini.ReadInteger(section, name, spin->value());
            // The spin edit would silently move it to its nearest limit.
            if (stored >= spin->minimum() && stored <= spin->maximum())
                spin->setValue(stored);
            else
                LogOutOfRange(section, name, std::to_string(stored),
                              std::to_string(spin->minimum()) + ".." + std::to_string(spin->maximum()),
                              std::to_string(spin->value()));
            break;
        }
        case ControlKind::Grid:
            if (auto* grid = qobject_cast<QTableWidget*>(control))
                LoadGridState(ini, grid);
            break;
        case ControlKind::Memo:
        case ControlKind::RichEdit:
            LoadMemo(ini, control);
            break;
        case ControlKind::None:
            break;
        }
    } catch (...) {
        // The control keeps what it has reached; the others are still restored.
    }
}

void SaveGridState(TIniFile& ini, QTableWidget* grid) {
    // The whole section is replaced at the end of the file in one write, with
    // its lines in the order the direct reading expects.
    std::vector<std::pair<std::string, std::string>> entries;
    // The counts come first because ReadGridDirectly expects them right after the header. A 2 by 2
    // grid holding only a"b in column 0 of row 1 is written as RowCount=2, ColCount=2 and
    // 0_1=a%%%034b.
    entries.emplace_back("RowCount", std::to_string(grid->rowCount()));
    entries.emplace_back("ColCount", std::to_string(grid->columnCount()));
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column) {
            std::string text = CellText(grid, row, column).toStdString();
            if (text.empty())
                continue;
            ReplaceAllText(text, "\"", kQuoteMark);
            entries.emplace_back(std::to_string(column) + "_" + std::to_string(row), std::move(text));
        }
    ini.ReplaceSectionAtEnd(Name(grid), entries);
}

// Without a stored RowCount the grid stays as it is, and without ColCount it keeps its present
// number of columns. The product is formed in long long because two counts of 1000000 would
// overflow an int. 2000 by 2000 cells just reach the limit of 4000000, and one more row is
// refused.
void LoadGridState(TIniFile& ini, QTableWidget* grid) {
    const std::string name = Name(grid);
    const std::string rowCount = ini.ReadString(name, "RowCount", "");
    if (rowCount.empty())
        return;
    const int rows = ParseCount(rowCount, "RowCount");
    const std::string columnCount = ini.ReadString(name, "ColCount", "");
    const int columns = columnCount.empty() ? grid->columnCount() : ParseCount(columnCount, "ColCount");
    // Every cell is visited on loading: a million rows by a million columns
    // would never end.
    if (static_cast<long long>(rows) * columns > kMaxGridCells)
        throw std::invalid_argument("grid of " + rowCount + " x " + std::to_string(columns) + " cells is too large");
    // The size must be set before the cells are read, because both readers take their bounds from
    // the grid.
    grid->setRowCount(rows);
    grid->setColumnCount(columns);
    if (!ReadGridDirectly(ini, grid))
        ReadGridByKeys(ini, grid);
}

} // namespace satrove
