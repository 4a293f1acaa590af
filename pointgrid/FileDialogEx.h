#pragma once
// The open and save dialogs of the grid's import and export.
//
// Filters are written as pairs of description and pattern separated by
// "|" ("Pliki tekstowe CSV (*.csv)|*.csv|Wszystkie pliki (*.*)|*.*");
// FilterIndex counts from 1. ShowPlacesBar is kept for callers that set it
// and has no effect.

#include <QString>

#include <functional>

class QWidget;

namespace satrove {

class TFileDialogEx {
public:
    virtual ~TFileDialogEx() = default;

    bool ShowPlacesBar() const { return FShowPlacesBar; }
    void SetShowPlacesBar(bool value) { FShowPlacesBar = value; }

    QString Title;
    QString Filter;
    int FilterIndex = 1;
    // Extension (without the point) added to a typed name that has none.
    QString DefaultExt;
    QString InitialDir;
    // The chosen file after a successful Execute.
    QString FileName;

    // Shows the dialog; true when the user chose a file.
    bool Execute();

    virtual bool IsSaveDialog() const = 0;

    // The filter in the dialog's own notation: "Opis (*.csv);;Wszystkie pliki (*)".
    static QString QtNameFilters(const QString& filter, QStringList* list = nullptr);

    // Replaces the dialog for tests and scripted runs: the hook gets the
    // dialog, may set FileName and answers what Execute answers. An empty
    // hook restores the real dialog.
    using ExecuteHook = std::function<bool(TFileDialogEx&)>;
    static void SetExecuteHook(ExecuteHook hook);

protected:
    explicit TFileDialogEx(QWidget* parent) : FParent(parent) {}

private:
    QWidget* FParent;
    bool FShowPlacesBar = false;
};

class TOpenDialogEx : public TFileDialogEx {
public:
    explicit TOpenDialogEx(QWidget* parent = nullptr) : TFileDialogEx(parent) {}
    bool IsSaveDialog() const override { return false; }
};

class TSaveDialogEx : public TFileDialogEx {
public:
    explicit TSaveDialogEx(QWidget* parent = nullptr) : TFileDialogEx(parent) {}
    bool IsSaveDialog() const override { return true; }
};

} // namespace satrove
