/*
 * Shows the manual from the program's resources and scrolls it to the viewer's chapter. The first
 * call builds the dialog and its text; later calls find both by object name and repeat just the
 * scrolling.
 */
#include "viewer/ViewerHelp.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace satrove {

QString ViewerChapterTitle() { return QObject::tr("Przeglądarka plików RAW Epokar"); }

QTextBrowser* ShowViewerManual(QWidget* parent) {
    // Closing the dialog merely hides it, as it has no delete-on-close attribute, so it is still
    // found here.
    auto* dialog = parent->findChild<QDialog*>("ManualWindow");
    QTextBrowser* browser = nullptr;
    if (!dialog) {
        dialog = new QDialog(parent, Qt::Window);
        dialog->setObjectName("ManualWindow");
        dialog->setWindowTitle(QObject::tr("Epokar — instrukcja"));
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new QTextBrowser(dialog);
        browser->setObjectName("ManualText");
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        QFile file(":/manual/instrukcja.md");
        // Without the resource a message takes the manual's place; the search below then matches
        // no heading and nothing is scrolled.
        QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                      : QObject::tr("Nie znaleziono instrukcji w programie.");
        // The pictures of the printed manual are not carried in the program.
        text.remove(QRegularExpression("^!\\[[^\\n]*\\n", QRegularExpression::MultilineOption));
        browser->setMarkdown(text);
        dialog->resize(760, 560);
    } else {
        browser = dialog->findChild<QTextBrowser*>("ManualText");
    }
    // Shown before measuring, so that the heading's position is taken from a layout made for the
    // browser's real width.
    dialog->show();
    dialog->raise();
    // The chapter's heading at the top of the window.
    QTextDocument* document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 1 && block.text().trimmed() == ViewerChapterTitle()) {
            QTextCursor cursor(block);
            browser->setTextCursor(cursor);
            // Setting the cursor scrolls just far enough to show the heading; the scroll bar moves
            // it to the top edge.
            const double top = document->documentLayout()->blockBoundingRect(block).top();
            browser->verticalScrollBar()->setValue(static_cast<int>(top));
            break;
        }
    }
    return browser;
}

} // namespace satrove
