#pragma once
// A file-name edit: a line edit with a browse button that opens a file
// dialog. The widget's object name is the control's name; its text is the
// file name. Alt+Down or F4 in the line edit opens the dialog as the button
// does, and a local file dropped on the field enters its path.

#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QWidget>

namespace satrove {

class TFilenameEdit : public QWidget {
    Q_OBJECT
    // The file name, under the name every text control uses.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY Change USER true)

public:
    // Open: choose an existing file. Save: choose a file to write, with a
    // question before an existing file is overwritten.
    enum TDialogKind { dkOpen, dkSave };

    explicit TFilenameEdit(QWidget* parent = nullptr);

    // The file name: the text, less one pair of enclosing double quotes.
    QString FileName() const;
    // A name set by the program shows from its start: the folders tell more
    // than the end of a long path.
    void SetFileName(const QString& fileName) { setText(fileName); }
    // The text as it stands.
    QString text() const { return FEdit->text(); }
    void setText(const QString& text) {
        FEdit->setText(text);
        FEdit->setCursorPosition(0);
    }

    // The filter in either form, "Text|*.txt|All files (*.*)|*.*" or the
    // dialog's own "Text (*.txt);;All files (*.*)". An empty filter offers
    // every file.
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& filter) { FFilter = filter; }

    const QString& DialogTitle() const { return FDialogTitle; }
    void SetDialogTitle(const QString& title) { FDialogTitle = title; }

    TDialogKind DialogKind() const { return FDialogKind; }
    void SetDialogKind(TDialogKind kind) { FDialogKind = kind; }

    // Whether a chosen name is put between double quotes (off: the name is
    // used as chosen, blanks and all).
    bool AddQuotes() const { return FAddQuotes; }
    void SetAddQuotes(bool add) { FAddQuotes = add; }

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* BrowseButton() const { return FButton; }

    // The dialog filter of `filter` in the dialog's own form.
    static QString DialogFilter(const QString& filter);

    // Opens the file dialog in the folder of the current name (the name
    // itself proposed), else in the folder last chosen from in any field; a
    // chosen name replaces the text.
    void Browse();

    // The folder the dialog starts in: the current file's folder when it
    // exists, else the folder of the name last chosen or dropped.
    QString StartFolder() const;
    // The folder of the name last chosen or dropped in any file-name edit.
    static const QString& LastFolder();
    static void SetLastFolder(const QString& folder);

    // The local file of a drag's data, as a path; empty when it carries none.
    static QString DroppedFile(const QMimeData* data);

signals:
    // The file name changed, by typing, by the dialog or by the program.
    void Change(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* FEdit;
    QToolButton* FButton;
    QString FFilter;
    QString FDialogTitle;
    TDialogKind FDialogKind = dkOpen;
    bool FAddQuotes = false;
};

} // namespace satrove
