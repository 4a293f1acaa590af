#include "app/TFilenameEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>

namespace satrove {

TFilenameEdit::TFilenameEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this)),
      FFilter(QStringLiteral("All files (*.*)|*.*")) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    FEdit->setObjectName("Edit");
    FButton->setObjectName("BrowseButton");
    FButton->setText(QStringLiteral("…"));
    FButton->setToolTip(QStringLiteral("Przeglądaj..."));
    FButton->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FEdit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(FEdit, &QLineEdit::textChanged, this, &TFilenameEdit::Change);
    connect(FButton, &QToolButton::clicked, this, &TFilenameEdit::Browse);
}

QString TFilenameEdit::DialogFilter(const QString& filter) {
    if (!filter.contains('|'))
        return filter;
    // Pairs of description and patterns; a pattern list uses ";" between
    // masks, the dialog wants blanks.
    const QStringList parts = filter.split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(';', ' ');
        // "*.*" would leave out files without an extension here.
        QStringList masks = patterns.split(' ', Qt::SkipEmptyParts);
        for (auto& mask : masks)
            if (mask == "*.*")
                mask = "*";
        patterns = masks.join(' ');
        if (patterns.isEmpty())
            continue;
        // Descriptions that already show their masks keep them as they are.
        entries << (description.contains('(') ? description.left(description.indexOf('(')).trimmed() : description) +
                       " (" + patterns + ")";
    }
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty() && entries.isEmpty())
        entries << parts.last().trimmed();
    return entries.join(";;");
}

QString TFilenameEdit::FileName() const {
    const QString current = FEdit->text();
    if (current.size() >= 2 && current.startsWith('"') && current.endsWith('"'))
        return current.mid(1, current.size() - 2);
    return current;
}

void TFilenameEdit::Browse() {
    const QString current = FileName();
    QString chosen;
    if (FDialogKind == dkSave)
        chosen = QFileDialog::getSaveFileName(this, FDialogTitle, current, DialogFilter(FFilter));
    else
        chosen = QFileDialog::getOpenFileName(this, FDialogTitle, current, DialogFilter(FFilter));
    if (chosen.isEmpty())
        return;
    chosen = QDir::toNativeSeparators(chosen);
    SetFileName(FAddQuotes ? '"' + chosen + '"' : chosen);
}

} // namespace satrove
