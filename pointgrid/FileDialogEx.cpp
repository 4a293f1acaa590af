/*
 * Runs the open or save dialog, or a hook set in its place, and translates the "|" separated
 * filters into Qt's notation. Execute reads the public fields before the dialog appears and writes
 * FileName only when a file was chosen.
 */
#include "pointgrid/FileDialogEx.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace satrove {

namespace {

TFileDialogEx::ExecuteHook& Hook() {
    static TFileDialogEx::ExecuteHook hook;
    return hook;
}

// "*.*" means every file on the system the filters come from; here it would
// ask for a dot in the name.
QString QtPatterns(const QString& patterns) {
    // Qt separates patterns by spaces: "*.csv;*.txt" becomes "*.csv *.txt".
    QStringList list = patterns.split(';', Qt::SkipEmptyParts);
    for (QString& pattern : list) {
        pattern = pattern.trimmed();
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    return list.join(' ');
}

} // namespace

void TFileDialogEx::SetExecuteHook(ExecuteHook hook) { Hook() = std::move(hook); }

QString TFileDialogEx::QtNameFilters(const QString& filter, QStringList* list) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // Steps through whole pairs; a last description without a pattern is dropped. "Wszystkie pliki
    // (*.*)|*.*" loses its bracketed ending and becomes "Wszystkie pliki (*)", so the patterns do
    // not appear twice.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        filters << description + QStringLiteral(" (") + QtPatterns(parts[i + 1]) + QStringLiteral(")");
    }
    if (list != nullptr)
        *list = filters;
    return filters.join(QStringLiteral(";;"));
}

bool TFileDialogEx::Execute() {
    if (Hook())
        return Hook()(*this);
    QFileDialog dialog(FParent, Title, InitialDir);
    dialog.setAcceptMode(IsSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(IsSaveDialog() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    QtNameFilters(Filter, &filters);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1, so 1 selects filters[0]; a value out of range leaves Qt's own
        // choice.
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FilterIndex - 1]);
    }
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace satrove
