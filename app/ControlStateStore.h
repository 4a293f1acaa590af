#pragma once
// Saving and restoring the state of window controls in the settings file.
//
// A control is recognised by the exact class name of its Qt meta-object
// (a subclass with another name is skipped without a message), through one
// table of class names and the kinds under which their state is stored:
//
//   kind        section              value
//   "TEdit"     "TEdit"              the text                     QLineEdit, TValEdit, TFilenameEdit, ...
//   "TCheckBox" "TCheckBox"          "1" checked / "0"            QCheckBox
//   "TRadioButton" "TRadioButton"    "1" / "0"                    QRadioButton
//   "TComboBox" "TComboBox"          selected index, -1 for none  QComboBox
//   "TMenuItem" "TMenuItem"          "1" / "0"                    QAction
//   "TSpinEdit" "TSpinEdit"          the integer value            QSpinBox
//   grid        "[<control name>]"   RowCount=, ColCount=, "<col>_<row>=<text>"  TKvGrid
//   "TMemo"     "[<control name>]"   "0"="<line>", "1"="<line>", ...             QPlainTextEdit, QTextEdit
//
// The key of the first six kinds is the control's object name. In grid cells
// every double quotation mark is written as "%%%034"; empty cells get no key.
// Memo lines are quoted so that blanks and empty lines survive; a line that
// is exactly "$!@#$!@#$" marks the end of the lines and cannot be stored.
//
// Restoring reads with the control's current state as default, so a missing
// key leaves the control as it is. Saving throws IoError when the settings
// file cannot be written; restoring never throws: a control that fails keeps
// what it has reached and the next one is restored.

#include "appcore/IniFile.h"

#include <string>
#include <string_view>
#include <vector>

class QObject;
class QTableWidget;

namespace satrove {

enum class ControlKind { None, Edit, CheckBox, RadioButton, ComboBox, MenuItem, SpinEdit, Grid, Memo, RichEdit };

// The kind of a control by the exact class name of its meta-object; None
// for classes not in the table and for nullptr.
ControlKind ControlKindOf(const QObject* control);
// The stored kind name ("TEdit", "TCheckBox", ...; "TStringGrid" for grids; "" for None).
std::string ControlKindName(ControlKind kind);
// Adds a class name to the table or changes its kind (for classes the
// table does not know yet, e.g. in tests); ControlKind::None removes it.
void RegisterControlClass(std::string_view className, ControlKind kind);

void SaveControls(TIniFile& ini, const std::vector<QObject*>& controls);
void LoadControls(TIniFile& ini, const std::vector<QObject*>& controls);

void SaveControlState(TIniFile& ini, QObject* control);
void LoadControlState(TIniFile& ini, QObject* control);

// Any table widget: rows and columns (fixed ones included) are its own.
void SaveGridState(TIniFile& ini, QTableWidget* grid);
void LoadGridState(TIniFile& ini, QTableWidget* grid);

} // namespace satrove
