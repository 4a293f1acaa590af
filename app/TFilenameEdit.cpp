/*
 * Joins a line edit and a button so that typing, the dialog and a file drop all end in the same
 * text. An event filter on the inner edit takes the opening keys and file drags before the edit
 * sees them and lets the rest through. The dialog and a drop also record the folder in a store
 * shared by all these fields, used when a field's own text gives no existing folder.
 */
#include "app/TFilenameEdit.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QUrl>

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
    FButton->setToolTip(QStringLiteral("Przeglądaj... (Alt+Strzałka w dół lub F4 w polu)"));
    FButton->setAccessibleName(QStringLiteral("Przeglądaj"));
    // The button follows its field in the tab order; from the field,
    // Alt+Down or F4 opens the dialog as well.
    FButton->setFocusPolicy(Qt::TabFocus);
    FEdit->setToolTip(QStringLiteral("Alt+Strzałka w dół lub F4: wybierz plik"));
    FEdit->installEventFilter(this);
    setFocusProxy(FEdit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(FEdit, &QLineEdit::textChanged, this, &TFilenameEdit::Change);
    connect(FButton, &QToolButton::clicked, this, &TFilenameEdit::Browse);
}

// For example, "Text|*.txt;*.csv|All files (*.*)|*.*" becomes "Text (*.txt *.csv);;All files (*)".
// Without a "|" the filter is taken to be in the dialog's form already and returned as it is.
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
    // An odd last part has no patterns and is used only when no pair gave an entry: "A||B" drops A
    // for its empty pattern list and leaves "B".
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty() && entries.isEmpty())
        entries << parts.last().trimmed();
    return entries.join(";;");
}

QString TFilenameEdit::FileName() const {
    const QString current = FEdit->text();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (current.size() >= 2 && current.startsWith('"') && current.endsWith('"'))
        return current.mid(1, current.size() - 2);
    return current;
}

namespace {
QString& LastFolderStore() {
    static QString folder;
    return folder;
}
} // namespace

const QString& TFilenameEdit::LastFolder() { return LastFolderStore(); }
void TFilenameEdit::SetLastFolder(const QString& folder) { LastFolderStore() = folder; }

QString TFilenameEdit::StartFolder() const {
    const QString current = FileName().trimmed();
    if (!current.isEmpty()) {
        // A bare name such as "a.txt" resolves against the working directory, so it leads there
        // and not to the last folder.
        const QFileInfo file(current);
        if (file.absoluteDir().exists())
            return file.absolutePath();
    }
    return LastFolder();
}

QString TFilenameEdit::DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return {};
    // Only the first address counts: when it is not local, the result is empty even if a later one
    // is.
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return {};
    return QDir::toNativeSeparators(url.toLocalFile());
}

void TFilenameEdit::Browse() {
    // The current name is proposed where its folder exists; otherwise the
    // dialog opens in the folder last chosen from.
    const QString current = FileName().trimmed();
    const QString folder = StartFolder();
    // Equal folders mean StartFolder kept the name's own folder, so the full path is passed and
    // the dialog proposes the name.
    const QString start = !current.isEmpty() && folder == QFileInfo(current).absolutePath()
                              ? QFileInfo(current).absoluteFilePath()
                              : folder;
    QString chosen;
    if (FDialogKind == dkSave)
        chosen = QFileDialog::getSaveFileName(this, FDialogTitle, start, DialogFilter(FFilter));
    else
        chosen = QFileDialog::getOpenFileName(this, FDialogTitle, start, DialogFilter(FFilter));
    // A cancelled dialog returns an empty name; the text and the last folder then stay as they
    // were.
    if (chosen.isEmpty())
        return;
    SetLastFolder(QFileInfo(chosen).absolutePath());
    chosen = QDir::toNativeSeparators(chosen);
    SetFileName(FAddQuotes ? '"' + chosen + '"' : chosen);
    FEdit->setFocus();
}

bool TFilenameEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FEdit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt sets the keypad flag for keypad keys, so it is masked out before the exact comparison
        // of modifiers.
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
            (key->key() == Qt::Key_Down && modifiers == Qt::AltModifier)) {
            Browse();
            return true;
        }
        break;
    }
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Data without a
    // local file falls through to the line edit's own handling.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A file from a file manager is taken as a name, never as the text
        // of its address.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!DroppedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = DroppedFile(drop->mimeData());
        if (!file.isEmpty()) {
            // The folder is taken before quotes are added, since a quoted name would not parse as
            // a path.
            SetLastFolder(QFileInfo(file).absolutePath());
            SetFileName(FAddQuotes ? '"' + file + '"' : file);
            drop->acceptProposedAction();
            FEdit->setFocus();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace satrove
