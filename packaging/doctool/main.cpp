// satrove-doctool: builds the documentation files of an installation.
//
//   satrove-doctool manual MANUAL.md OUTPUT.pdf
//       The user manual as a PDF: a title page, a table of contents with page
//       numbers, chapters numbered and each on a new page, pictures scaled to
//       the text width, DejaVu fonts embedded, the page number in the footer.
//   satrove-doctool messages OUTPUT.md
//       The manual's tables of messages alone, as Markdown.
//   satrove-doctool icon ICON.svg SIZE OUTPUT.png
//       The icon rendered as a square PNG of SIZE pixels.
//
// The manual is Markdown: everything before the first "# " heading is the
// title page; "# " headings are chapters, "## " headings their sections.
// Pictures are looked up relative to the Markdown file. A line holding only
// the mark below is replaced by the tables of the program's messages, made
// from the list the programs show them from (points/MessageTexts.inc).
// Every chapter is a named place of the PDF: its title in lower case, Polish
// letters without their marks, blanks as "-" ("Pliki punktów" is
// "pliki-punktow"), so the program can open the manual there.
//
// The same input gives the same bytes: Qt's hashes take a fixed seed (the
// order of the PDF's objects follows them), and with SOURCE_DATE_EPOCH set
// (seconds since 1970, the time of the sources' commit) the PDF's creation
// date is that time instead of the current one.

#include "platform/WholeFile.h"
#include "points/MessageTexts.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHashSeed>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int kResolution = 300;          // dots per inch of the PDF's layout
constexpr double kMarginMm = 20.0;        // page margins
constexpr double kFooterMm = 9.0;         // footer baseline below the text area
constexpr double kMaxPictureWidth = 600.; // pixels at 96 dpi: the text width of A4

const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";
const char* const kFontFiles[] = {"DejaVuSans.ttf",         "DejaVuSans-Bold.ttf",
                                  "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf",
                                  "DejaVuSansMono.ttf",     "DejaVuSansMono-Bold.ttf"};

int Fail(const QString& message) {
    std::fprintf(stderr, "satrove-doctool: %s\n", qPrintable(message));
    return 1;
}

bool ReadText(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

// "{{komunikaty:name}}": where the manual shows a table of messages.
QString MessagesMark(satrove::MessageTable table) {
    return QStringLiteral("{{komunikaty:%1}}").arg(QString::fromUtf8(satrove::MessageTableMark(table)));
}

// The Markdown with each table's mark replaced by the table, or an empty
// text with `problem` set when a table has no mark or a mark no table.
QString WithMessageTables(QString markdown, QString& problem) {
    for (const satrove::MessageTable table : satrove::AllMessageTables()) {
        const QString mark = MessagesMark(table);
        if (!markdown.contains(mark)) {
            problem = "no line " + mark + " for the table of messages \"" +
                      QString::fromUtf8(satrove::MessageTableTitle(table)) + "\"";
            return {};
        }
        markdown.replace(mark, QString::fromStdString(satrove::MessageTableMarkdown(table)).trimmed());
    }
    if (const qsizetype at = markdown.indexOf(QStringLiteral("{{komunikaty")); at >= 0) {
        problem = "an unknown mark " + markdown.mid(at, markdown.indexOf(QStringLiteral("}}"), at) + 2 - at);
        return {};
    }
    return markdown;
}

// A chapter's title as a named place: "Pliki punktów" is "pliki-punktow".
QString PlaceName(const QString& title) {
    QString place;
    for (const QChar c : title.toLower().normalized(QString::NormalizationForm_D)) {
        if (c == QChar(0x0142))
            place += 'l';
        else if (c.isLetterOrNumber() && c.unicode() < 128)
            place += c;
        else if ((c.isSpace() || c == '-') && !place.isEmpty() && !place.endsWith('-'))
            place += '-';
    }
    while (place.endsWith('-'))
        place.chop(1);
    return place;
}

struct Heading {
    QTextBlock Block;
    int Level;
    QString Text;  // with its number
    QString Place; // without it
};

// The fonts come from files, so the PDF never depends on what fontconfig
// happens to choose; they are embedded (as subsets) by the PDF writer.
bool LoadFonts() {
    for (const char* file : kFontFiles)
        if (QFontDatabase::addApplicationFont(QString(kFontFolder) + file) < 0)
            return false;
    return true;
}

// Headings: chapters numbered "1.", sections "1.1.", each chapter on a new page.
std::vector<Heading> StyleHeadings(const QTextBlock& bodyStart) {
    std::vector<Heading> headings;
    int chapter = 0, section = 0;
    for (QTextBlock block = bodyStart; block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 3)
            continue;
        QString number;
        if (level == 1) {
            ++chapter;
            section = 0;
            number = QString("%1. ").arg(chapter);
        } else if (level == 2) {
            ++section;
            number = QString("%1.%2. ").arg(chapter).arg(section);
        }
        QTextCursor cursor(block);
        QTextBlockFormat blockFormat = block.blockFormat();
        blockFormat.setTopMargin(level == 1 ? 0 : 14);
        blockFormat.setBottomMargin(level == 1 ? 14 : 6);
        if (level == 1)
            blockFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(blockFormat);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat charFormat;
        charFormat.setFontPointSize(level == 1 ? 18 : level == 2 ? 13 : 11);
        charFormat.setFontWeight(QFont::Bold);
        charFormat.setForeground(QColor(level == 1 ? "#17406f" : "#1f4e8c"));
        cursor.mergeCharFormat(charFormat);
        const QString place = block.text();
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.insertText(number, charFormat);
        if (level <= 2)
            headings.push_back({block, level, block.text(), place});
    }
    return headings;
}

// No paragraph outside a table is split between two pages, so none leaves a
// stray line on either and none is drawn, clipped away, on both; a heading
// or a line leading in to what follows (ending with ":") that would end a
// page starts the next one instead. Each move shifts the pages after it, so
// the search starts again after each.
template <typename PageOf> void KeepTogether(const QTextBlock& bodyStart, const PageOf& pageOf) {
    for (int pass = 0; pass < 200; ++pass) {
        bool moved = false;
        for (QTextBlock block = bodyStart; block.isValid() && !moved; block = block.next()) {
            // Qt moves no row of a table whole: a break in a cell leaves an
            // empty page; tables are left as Qt lays them out.
            if (qobject_cast<QTextTable*>(QTextCursor(block).currentFrame()))
                continue;
            const QTextBlock target = block;
            if (target.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                continue;
            const auto [first, last] = pageOf(block);
            const QTextBlock next = block.next();
            const bool leadsIn = block.blockFormat().headingLevel() > 1 ||
                                 (block.blockFormat().headingLevel() == 0 && block.text().trimmed().endsWith(':'));
            const bool split = first != last;
            const bool alone = leadsIn && next.isValid() && pageOf(next).first != last;
            if (!split && !alone)
                continue;
            QTextBlockFormat breakBefore;
            breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(target).mergeBlockFormat(breakBefore);
            moved = true;
        }
        if (!moved)
            break;
    }
}

// No row of a table is split between two pages: Qt would draw the line at
// the break on both pages, clipped away on one but kept in the PDF's text.
// A row that would be split gets room above its text in each of its cells,
// so its text starts the next page. Each move shifts what follows, so the
// search starts again after each. `linesOf` answers the document positions
// of a block's first line's top and last line's bottom.
template <typename LinesOf> void KeepRowsTogether(QTextDocument& document, qreal pageHeight, const LinesOf& linesOf) {
    for (int pass = 0; pass < 400; ++pass) {
        bool moved = false;
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            for (int row = 0; table && row < table->rows() && !moved; ++row) {
                qreal top = std::numeric_limits<qreal>::max(), bottom = 0;
                for (int column = 0; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    if (cell.row() != row || cell.column() != column)
                        continue; // a merged cell's other part
                    QTextBlock block = cell.firstCursorPosition().block();
                    const QTextBlock last = cell.lastCursorPosition().block();
                    for (;; block = block.next()) {
                        const auto [from, to] = linesOf(block);
                        top = std::min(top, from);
                        bottom = std::max(bottom, to);
                        if (block == last || !block.isValid())
                            break;
                    }
                }
                // A row already at the top of a page, or taller than a page, stays.
                if (!(bottom > top) || static_cast<int>(top / pageHeight) == static_cast<int>(bottom / pageHeight) ||
                    std::fmod(top, pageHeight) < 20 || bottom - top >= pageHeight)
                    continue;
                const qreal room = (static_cast<int>(top / pageHeight) + 1) * pageHeight - top + 2;
                for (int column = 0; column < table->columns(); ++column) {
                    QTextTableCell cell = table->cellAt(row, column);
                    if (cell.row() != row || cell.column() != column)
                        continue;
                    QTextTableCellFormat format = cell.format().toTableCellFormat();
                    const qreal padding = format.hasProperty(QTextFormat::TableCellTopPadding)
                                              ? format.topPadding()
                                              : table->format().cellPadding();
                    format.setTopPadding(padding + room);
                    cell.setFormat(format);
                }
                moved = true;
            }
            if (moved)
                break;
        }
        if (!moved)
            break;
    }
}

// The title page: centred, the picture and the first three lines large.
void StyleTitlePage(QTextDocument& document, int end) {
    const double sizes[] = {30, 16, 14};
    std::size_t line = 0;
    for (QTextBlock block = document.begin(); block.isValid() && block.position() < end; block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(Qt::AlignHCenter);
        if (block == document.begin())
            format.setTopMargin(180);
        if (line < std::size(sizes) && !block.text().trimmed().isEmpty() &&
            block.text() != QString(QChar::ObjectReplacementCharacter)) {
            format.setTopMargin(line == 0 ? 24 : 6);
            format.setBottomMargin(line == 2 ? 60 : 6);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat chars;
            chars.setFontPointSize(sizes[line]);
            chars.setFontWeight(line < 2 ? QFont::Bold : QFont::Normal);
            chars.setForeground(QColor(line == 0 ? "#17406f" : "#1f4e8c"));
            cursor.mergeCharFormat(chars);
            ++line;
        }
        cursor.setBlockFormat(format);
    }
}

// Tables with room in their cells, thin rules and a shaded title row.
void StyleTables(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorder(1);
        format.setBorderBrush(QColor("#9fb3c8"));
        format.setBorderCollapse(true);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(QColor("#e3ecf6"));
            cell.setFormat(cellFormat);
        }
    }
}

// A table of messages ("Komunikat | Przyczyna | Co zrobić") as two rows a
// message: the message across the whole width, then its cause (across the
// first two columns) and what to do. A long message then reads as one text,
// in the PDF's text too, instead of a narrow column beside two others.
void StyleMessageTables(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table || table->columns() != 3 || table->rows() < 2 ||
            !table->cellAt(0, 0).firstCursorPosition().block().text().startsWith("Komunikat"))
            continue;
        for (int row = table->rows() - 1; row >= 0; --row) {
            table->insertRows(row + 1, 1);
            for (const auto& [from, to] : {std::pair{1, 0}, std::pair{2, 2}}) {
                QTextCursor source = table->cellAt(row, from).firstCursorPosition();
                source.setPosition(table->cellAt(row, from).lastCursorPosition().position(), QTextCursor::KeepAnchor);
                const QTextDocumentFragment text = source.selection();
                source.removeSelectedText();
                table->cellAt(row + 1, to).firstCursorPosition().insertFragment(text);
            }
            table->mergeCells(row, 0, 1, 3);
            table->mergeCells(row + 1, 0, 1, 2);
        }
        // The heading's two rows keep the heading's colour.
        for (int column : {0, 2}) {
            QTextTableCell cell = table->cellAt(1, column);
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.setBackground(QColor("#e3ecf6"));
            cell.setFormat(format);
        }
    }
}

// Pictures no wider than the text, keeping their proportions.
void FitPictures(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
            const QImage picture = resource.value<QImage>();
            if (picture.isNull() || picture.width() <= kMaxPictureWidth)
                continue;
            image.setWidth(kMaxPictureWidth);
            image.setHeight(kMaxPictureWidth * picture.height() / picture.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// Names the pages of `places` (name, page index from 0) in the PDF: an
// incremental update appends a catalog with a /Dests dictionary, so a viewer
// opened at "#nameddest=NAME" shows that page. The writer puts no named
// destinations in itself.
bool AddNamedPlaces(QByteArray& pdf, const std::vector<std::pair<QString, int>>& places) {
    const auto match = [&pdf](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromLatin1(pdf));
    };
    const QRegularExpressionMatch trailer =
        match(R"(trailer\s*<<\s*/Size (\d+)\s*/Info (\d+) 0 R\s*/Root (\d+) 0 R\s*>>\s*startxref\s*(\d+)\s*%%EOF\s*$)");
    if (!trailer.hasMatch())
        return false;
    const int size = trailer.captured(1).toInt();
    const QString info = trailer.captured(2);
    const QString root = trailer.captured(3);
    const QString previous = trailer.captured(4);
    const QRegularExpressionMatch catalog =
        match(qPrintable("\n" + root + R"( 0 obj\s*<<\s*/Type /Catalog\s*/Pages (\d+) 0 R\s*>>)"));
    if (!catalog.hasMatch())
        return false;
    const QString pagesObject = catalog.captured(1);
    const QRegularExpressionMatch pages =
        match(qPrintable("\n" + pagesObject + R"( 0 obj\s*<<\s*/Type /Pages\s*/Kids\s*\[([^\]]*)\])"));
    if (!pages.hasMatch())
        return false;
    QStringList kids;
    for (const QRegularExpressionMatch& kid : QRegularExpression(R"((\d+) 0 R)").globalMatch(pages.captured(1)))
        kids.push_back(kid.captured(1));

    QByteArray dests;
    for (const auto& [name, index] : places)
        if (index >= 0 && index < kids.size())
            dests += "/" + name.toLatin1() + " [" + kids[index].toLatin1() + " 0 R /XYZ null null null]\n";
    QByteArray update = "\n";
    const qint64 objectAt = pdf.size() + update.size();
    const QByteArray number = QByteArray::number(size);
    update += number + " 0 obj\n<<\n/Type /Catalog\n/Pages " + pagesObject.toLatin1() + " 0 R\n/Dests <<\n" + dests +
              ">>\n>>\nendobj\n";
    const qint64 xrefAt = pdf.size() + update.size();
    update += "xref\n" + number + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(size + 1) + "\n/Info " + info.toLatin1() + " 0 R\n/Root " +
              number + " 0 R\n/Prev " + previous.toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) +
              "\n%%EOF\n";
    pdf += update;
    return true;
}

// Writes `content` as the whole file `path`: an existing file stays as it
// was unless the new one is complete. The exit status of main().
int WriteFile(const QString& path, const QByteArray& content) {
    try {
        satrove::WriteWholeFile(path.toStdString(), std::string_view(content.constData(), content.size()));
    } catch (const std::exception& e) {
        return Fail("cannot write " + path + ": " + QString::fromStdString(e.what()));
    }
    return 0;
}

// Fail() for the functions that answer true or false.
bool Refuse(const QString& message) {
    Fail(message);
    return false;
}

// Puts the time of SOURCE_DATE_EPOCH in place of the creation date the PDF
// writer took from the clock: the text has the same length, so the offsets
// of the PDF's cross-reference table stay right. True when the variable is
// unset (nothing to do) or the date was replaced.
bool DateFromSourceDateEpoch(QByteArray& pdf) {
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    if (epoch.isEmpty())
        return true;
    bool ok = false;
    const qint64 seconds = epoch.toLongLong(&ok);
    if (!ok || seconds < 0)
        return Refuse("SOURCE_DATE_EPOCH is not a number of seconds: " + QString::fromLatin1(epoch));
    const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    const qsizetype end = pdf.indexOf(')', at);
    if (at < 0 || end < 0)
        return Refuse("the PDF has no creation date");
    const QByteArray written = pdf.mid(at + key.size(), end - at - key.size());
    const QByteArray date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString("yyyyMMddHHmmss").toLatin1() + "Z";
    if (date.size() != written.size())
        return Refuse("the PDF's creation date " + QString::fromLatin1(written) + " has another form");
    pdf.replace(at + key.size(), date.size(), date);
    return true;
}

int Manual(const QString& input, const QString& output) {
    if (!LoadFonts())
        return Fail(QString("cannot load the DejaVu fonts from %1 (package fonts-dejavu-core)").arg(kFontFolder));
    QString markdown;
    if (!ReadText(input, markdown))
        return Fail("cannot read " + input);
    QString problem;
    markdown = WithMessageTables(markdown, problem);
    if (!problem.isEmpty())
        return Fail(input + " has " + problem);
    const qsizetype firstChapter = markdown.startsWith("# ") ? 0 : markdown.indexOf("\n# ");
    if (firstChapter < 0)
        return Fail(input + " has no chapter (a line starting with \"# \")");

    // The PDF is made in memory and written once, as a whole, when it is
    // complete: a failure leaves an existing manual as it was.
    QBuffer rendered;
    rendered.open(QIODevice::WriteOnly);
    QPdfWriter writer(&rendered);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    writer.setTitle("Satrove — instrukcja użytkownika");
    writer.setCreator("Satrove");
    const QRect textArea = writer.pageLayout().paintRectPixels(kResolution);
    const QRectF page(0, 0, textArea.width(), textArea.height());

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(input).absolutePath() + "/"));
    QFont font("DejaVu Sans", 10);
    document.setDefaultFont(font);
    document.setDefaultStyleSheet("code { font-family: 'DejaVu Sans Mono'; }");
    document.setPageSize(page.size());
    QTextFrameFormat rootFormat = document.rootFrame()->frameFormat();
    rootFormat.setMargin(0);
    document.rootFrame()->setFrameFormat(rootFormat);

    // Title page, the table of contents (filled once the pages are known), the chapters.
    QTextCursor cursor(&document);
    cursor.insertMarkdown(markdown.left(firstChapter), QTextDocument::MarkdownDialectGitHub);
    QTextBlockFormat tocTitleFormat;
    tocTitleFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    tocTitleFormat.setBottomMargin(14);
    cursor.insertBlock(tocTitleFormat);
    QTextCharFormat tocTitleChars;
    tocTitleChars.setFontPointSize(18);
    tocTitleChars.setFontWeight(QFont::Bold);
    tocTitleChars.setForeground(QColor("#17406f"));
    StyleTitlePage(document, cursor.position());
    cursor.insertText("Spis treści", tocTitleChars);
    const int tocPosition = cursor.position();
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    const int bodyPosition = cursor.position();
    cursor.insertMarkdown(markdown.mid(firstChapter), QTextDocument::MarkdownDialectGitHub);

    std::vector<Heading> headings = StyleHeadings(document.findBlock(bodyPosition));
    StyleTables(document);
    StyleMessageTables(document);
    FitPictures(document);

    // The table of contents: one row per chapter and section. Its rows do not
    // change in number once laid out, so the chapters' pages found after the
    // first layout hold.
    QTextCursor tocCursor(&document);
    tocCursor.setPosition(tocPosition);
    QTextTableFormat tableFormat;
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    tableFormat.setCellPadding(2);
    tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tableFormat.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 90), QTextLength(QTextLength::PercentageLength, 10)});
    QTextTable* toc = tocCursor.insertTable(static_cast<int>(headings.size()), 2, tableFormat);
    auto pageOf = [&](const QTextBlock& block) {
        return 1 + static_cast<int>(document.documentLayout()->blockBoundingRect(block).top() / page.height());
    };
    // The pages a block's first and last line are on.
    auto pagesOf = [&](const QTextBlock& block) {
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            return std::pair{static_cast<int>(box.top() / page.height()), static_cast<int>(box.top() / page.height())};
        const QTextLine first = layout->lineAt(0);
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        const qreal top = box.top() + first.y();
        const qreal bottom = box.top() + last.y() + last.height() - 1;
        return std::pair{static_cast<int>(top / page.height()), static_cast<int>(bottom / page.height())};
    };
    KeepTogether(document.findBlock(bodyPosition), pagesOf);
    KeepRowsTogether(document, page.height(), [&](const QTextBlock& block) {
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            return std::pair{box.top(), box.top()};
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        return std::pair{box.top() + layout->lineAt(0).y(), box.top() + last.y() + last.height() - 1};
    });
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < headings.size(); ++i) {
            const int row = static_cast<int>(i);
            QTextCharFormat chars;
            chars.setFontWeight(headings[i].Level == 1 ? QFont::Bold : QFont::Normal);
            QTextCursor title = toc->cellAt(row, 0).firstCursorPosition();
            title.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            title.insertText((headings[i].Level == 2 ? QString(4, QChar(' ')) : QString()) + headings[i].Text, chars);
            QTextCursor number = toc->cellAt(row, 1).firstCursorPosition();
            QTextBlockFormat right;
            right.setAlignment(Qt::AlignRight);
            number.setBlockFormat(right);
            number.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            number.insertText(QString::number(pageOf(headings[i].Block)), chars);
        }
    }

    // Pages: the laid-out document shown through a window one page high,
    // the page number below it.
    QPainter painter;
    if (!painter.begin(&writer))
        return Fail("cannot write " + output);
    // Screenshots stay sharp: pictures go into the PDF without JPEG compression.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const int pages = document.pageCount();
    QFont footerFont("DejaVu Sans", 8);
    const qreal footer = kFooterMm / 25.4 * kResolution;
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -index * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        // Only what lies on this page is drawn: a block that merely touches
        // its top or bottom edge belongs to the page beside it, and text
        // drawn there would be clipped away but kept in the PDF's text.
        const QRectF pageRect(0, index * page.height(), page.width(), page.height());
        context.clip = pageRect.adjusted(0, 1, 0, -1);
        painter.setClipRect(pageRect);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        if (index > 0) {
            painter.setFont(footerFont);
            painter.setPen(QColor("#555555"));
            const QRectF line(0, page.height() + footer * 0.4, page.width(), footer);
            painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, "Satrove — instrukcja użytkownika");
            painter.drawText(line, Qt::AlignRight | Qt::AlignTop, QString("str. %1 z %2").arg(index + 1).arg(pages));
        }
    }
    if (!painter.end())
        return Fail("cannot make " + output);
    QByteArray pdf = rendered.data();
    if (!DateFromSourceDateEpoch(pdf))
        return Fail("cannot set the date of " + output);
    std::vector<std::pair<QString, int>> places;
    for (const Heading& heading : headings)
        if (heading.Level == 1)
            places.emplace_back(PlaceName(heading.Place), pageOf(heading.Block) - 1);
    if (!AddNamedPlaces(pdf, places))
        return Fail("cannot name the chapters' places in " + output);
    return WriteFile(output, pdf);
}

int Icon(const QString& input, const QString& sizeText, const QString& output) {
    bool ok = false;
    const int size = sizeText.toInt(&ok);
    if (!ok || size < 8 || size > 2048)
        return Fail("the size must be a whole number from 8 to 2048: " + sizeText);
    QSvgRenderer renderer(input);
    if (!renderer.isValid())
        return Fail("cannot read the SVG file " + input);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG"))
        return Fail("cannot make " + output);
    return WriteFile(output, png.data());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QHashSeed::setDeterministicGlobalSeed();
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == "manual")
        return Manual(arguments[2], arguments[3]);
    if (arguments.size() == 3 && arguments[1] == "messages") {
        return WriteFile(arguments[2], QByteArray::fromStdString(satrove::MessageTablesMarkdown()));
    }
    if (arguments.size() == 5 && arguments[1] == "icon")
        return Icon(arguments[2], arguments[3], arguments[4]);
    std::fprintf(stderr, "usage: satrove-doctool manual MANUAL.md OUTPUT.pdf\n"
                         "       satrove-doctool messages OUTPUT.md\n"
                         "       satrove-doctool icon ICON.svg SIZE OUTPUT.png\n");
    return 2;
}
