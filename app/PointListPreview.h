#pragma once
// A point list seen before the run: the detail, control or benchmark list
// chosen in the main window, read as a run reads it, shown in the editable
// point grid (number, X, Y, H, code) beside the lines the reader refused.
// The grid's CSV import and export work as everywhere; a corrected list is
// saved as a text point file (number X Y H code, Windows-1250, CR LF)
// through the whole-file writer, ready to be chosen for the run.

#include "points/ImportBridge.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace satrove {

class TKvGrid;

// One list the main window names, with the label of its field.
struct PreviewList {
    std::string Label; // "Pikiety", "Osnowa", "Repery"
    std::string File;  // empty: none chosen
};

class TPointListPreview : public QDialog {
    Q_OBJECT

public:
    // The lists chosen in the window; the first one named is shown.
    TPointListPreview(std::vector<PreviewList> lists, ImportSetup setup, QWidget* parent = nullptr);

    // Reads `file` into the grid, its refused lines beside it. False when
    // it could not be read at all (the panel says why).
    bool Load(const std::string& file);
    // Writes the grid's points to `file` as a text point file; false, after
    // telling the user why, when a row cannot be written or the file not.
    bool SaveAs(const std::string& file);
    // The text point file the grid holds now; false with the row and the
    // reason in `problem` when a row has no number, or a coordinate that
    // is no number.
    bool PointFileText(std::string& text, std::string& problem) const;

private:
    void ListChosen(int index);
    void SaveClicked();

    const std::vector<PreviewList> FLists;
    const ImportSetup FSetup;
    QComboBox* FChoice;
    TKvGrid* FGrid;
    QLabel* FSummary;
    QListWidget* FRefused;
    std::string FFile;
};

} // namespace satrove
