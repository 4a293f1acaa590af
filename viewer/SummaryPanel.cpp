/*
 * Turns one loaded field book into two renderings of its summary, HTML for the text browser and
 * plain text for the clipboard or a file, and runs the panel around them. SetBook keeps the shared
 * book and hands over to Show, which fills the suffix edits, the note on their sources and the
 * browser. Edits travel the other way, as signals: the panel recalculates nothing itself, so new
 * figures appear after the book's summary has changed and SetBook or Refresh is called. The text
 * renderings depend on their arguments alone, while saving goes from SummaryPlainText through
 * SaveViewerText, whose IoError is caught in SaveDialog.
 */
#include "viewer/SummaryPanel.h"

#include "fieldbook/DateTime.h"
#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/WholeFile.h"
#include "points/Numbers.h"
#include "viewer/ImageExport.h"
#include "viewer/ViewerBook.h"
#include "viewer/ViewerFormat.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

namespace satrove {
namespace {

// Text taken from the field book may hold characters such as < or &, so it is escaped here before
// it joins the markup.
QString Html(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

// The value goes in as ready HTML, which lets callers pass coloured spans from Red. Plain text
// from the book must therefore pass through Html first.
QString Row(const QString& name, const QString& value) {
    return "<tr><td><b>" + name + "</b></td><td>" + value + "</td></tr>";
}

// The stamp starts with ten characters of date and a space, so the time begins at index 11. A text
// of 11 characters or fewer has no time part to cut out and is returned whole.
QString Clock(double dateTime) {
    const std::string stamp = RawStampText(dateTime);
    return QString::fromStdString(stamp.size() > 11 ? stamp.substr(11) : stamp);
}

QString Red(const QString& text) { return "<span style='color:#c00000'><b>" + text + "</b></span>"; }

// A day whose date could not be expressed as a number keeps the text stored with it. That text is
// not escaped here, as the plain summary uses it too; the HTML caller escapes the result.
QString DayText(const RawDay& day) {
    return QString::fromStdString(std::isfinite(day.Date) ? FormatIsoDate(day.Date) : day.Text);
}

// The RMS has no sign.
QString StatText(const RawComponentStats& c, double RawComponentStats::*member) {
    const double value = c.*member;
    // Only a finite RMS takes the fixed three decimals. A non-finite RMS goes to CommaMetres like
    // the mean and the largest, so a missing value looks the same in each row.
    return member == &RawComponentStats::Rms && std::isfinite(value) ? CommaFixed(3, value) : CommaMetres(value);
}

// A pair refers either to another occupation or to a stored point. A negative Reference means the
// latter, and StoredPoint must then be a valid index, since neither index is checked here.
QString ReferenceNumber(const TRawBook& book, const RawPairDifference& p) {
    return QString::fromStdString(p.Reference >= 0
                                      ? book.Occupations[static_cast<std::size_t>(p.Reference)].Number.str()
                                      : book.StoredPoints[static_cast<std::size_t>(p.StoredPoint)].Number);
}

QString OccupationNumber(const TRawBook& book, const RawPairDifference& p) {
    return QString::fromStdString(book.Occupations[static_cast<std::size_t>(p.Occupation)].Number);
}

QString LimitsText(double horizontal, double vertical) {
    return QObject::tr("poziomo %1 m, pionowo %2 m").arg(CommaFixed(3, horizontal), CommaFixed(3, vertical));
}

// "2 z 40" of a kind of pairs.
QString ExceedingCount(int exceeding, std::size_t pairs) {
    // A count of zero stays in the normal colour, so red in the first lines of the summary means
    // that at least one pair is over its limit.
    const QString text = QObject::tr("%1 z %2").arg(exceeding).arg(pairs);
    return exceeding > 0 ? Red(text) : text;
}

// Lays out one column per component, with X shown as dN, Y as dE and H as dH. Each component
// brings its own count, because pairs without height can leave dH with fewer values than dN and
// dE.
QString StatsTable(const RawDifferenceStats& s, int withoutHeight) {
    QString html = "<table border='1' cellspacing='0' cellpadding='3'><tr><th></th><th>dN [m]</th><th>dE [m]</th>"
                   "<th>dH [m]</th></tr>";
    // The statistic is chosen by a pointer to member, so one lambda makes the mean, largest and
    // RMS rows and the column order stays the same in all of them.
    auto row = [&](const QString& name, double RawComponentStats::*member) {
        html += "<tr><td>" + name + "</td>";
        for (const RawComponentStats* c : {&s.X, &s.Y, &s.H})
            html += "<td align='right'>" + StatText(*c, member) + "</td>";
        html += "</tr>";
    };
    row(QObject::tr("średnia"), &RawComponentStats::Mean);
    row(QObject::tr("największa"), &RawComponentStats::Largest);
    row(QObject::tr("RMS"), &RawComponentStats::Rms);
    html += "<tr><td>" + QObject::tr("liczba") + "</td>";
    for (const RawComponentStats* c : {&s.X, &s.Y, &s.H})
        html += "<td align='right'>" + QString::number(c->Count) + "</td>";
    html += "</tr>";
    // The number stands in the dH column, the only one it concerns, and the row is left out when
    // no pair lacks a height.
    if (withoutHeight > 0)
        html += "<tr><td>" + QObject::tr("bez wysokości") + "</td><td></td><td></td><td align='right'>" +
                QString::number(withoutHeight) + "</td></tr>";
    return html + "</table>";
}

// Makes the heading, limits, statistics and pair list for one kind of pair; SummaryHtml calls it
// once for double measurements and once for control. The statistics are passed in ready-made, so
// cutting the list at `listed` does not alter them.
QString PairsSection(const TViewerBook& v, const QString& title, const std::string& suffix,
                     const std::vector<RawPairDifference>& pairs, const RawDifferenceStats& stats, int withoutHeight,
                     double horizontal, double vertical, int listed) {
    const TRawBook& book = v.Book;
    QString html =
        "<h3>" + title + " " + QObject::tr("(przyrostek „%1”): %2").arg(Html(suffix)).arg(pairs.size()) + "</h3>";
    // Without pairs the heading with its count of 0 is enough; limits and statistics would
    // describe nothing.
    if (pairs.empty())
        return html;
    html += "<p>" + QObject::tr("Dopuszczalne różnice: %1.").arg(LimitsText(horizontal, vertical)) + "</p>";
    html += StatsTable(stats, withoutHeight);
    html += "<table border='0' cellspacing='0' cellpadding='2'><tr><th align='left'>" + QObject::tr("pomiar") +
            "</th><th align='left'>" + QObject::tr("względem") + "</th><th>dN</th><th>dE</th><th>dH</th><th>" +
            QObject::tr("przekroczenie") + "</th></tr>";
    // With 2005 pairs and a limit of 2000, rows 0 to 1999 are written here and the note after the
    // table reports the other 5.
    for (std::size_t i = 0; i < pairs.size() && static_cast<int>(i) < listed; ++i) {
        const RawPairDifference& p = pairs[i];
        // Exceeds is tested as a yes or no for the colouring, and RawExceedsText puts into words
        // what was exceeded.
        const QString flag = QString::fromStdString(RawExceedsText(p.Exceeds));
        // The whole row turns red when a limit is exceeded. For a pair marked NoHeight, words
        // replace dH, so that DH is not read as a measured difference.
        html += QString(p.Exceeds ? "<tr style='color:#c00000'>" : "<tr>") + "<td>" +
                OccupationNumber(book, p).toHtmlEscaped() + "</td><td>" + ReferenceNumber(book, p).toHtmlEscaped() +
                "</td><td align='right'>" + CommaMetres(p.DX) + "</td><td align='right'>" + CommaMetres(p.DY) +
                "</td><td align='right'>" + (p.NoHeight ? QObject::tr("bez wysokości") : CommaMetres(p.DH)) +
                "</td><td>" + (p.Exceeds ? "<b>" + flag + "</b>" : QString()) + "</td></tr>";
    }
    html += "</table>";
    if (static_cast<int>(pairs.size()) > listed)
        html += "<p>" +
                QObject::tr("… oraz %1 dalszych par (w tabeli i w podsumowaniu tekstowym: epokar --summary).")
                    .arg(pairs.size() - static_cast<std::size_t>(listed)) +
                "</p>";
    return html;
}

// The switch has no default, so a compiler can warn when a new source is added without a text. The
// remembered source leaves the switch and shares the final return with any value outside the
// enumeration.
QString SourceName(SuffixSource source) {
    switch (source) {
    case SuffixSource::ssGiven:
        return QObject::tr("podany przy uruchomieniu");
    case SuffixSource::ssFound:
        return QObject::tr("odczytany z numerów punktów pliku");
    case SuffixSource::ssEdited:
        return QObject::tr("zmieniony w podsumowaniu");
    case SuffixSource::ssRemembered:
        break;
    }
    return QObject::tr("z ustawień (plik go nie wskazuje)");
}

} // namespace

// All four texts are put in by a single arg call, which replaces the markers in one pass. A suffix
// that itself contains something like %2 is therefore shown as it is.
QString SuffixSourceText(const TViewerBook& v) {
    return QObject::tr("Przyrostek drugiego pomiaru „%1”: %2.\nPrzyrostek osnowy i reperów „%3”: %4.")
        .arg(QString::fromStdString(v.Summary.SecondSuffix), SourceName(v.SecondSource),
             QString::fromStdString(v.Summary.ControlSuffix), SourceName(v.ControlSource));
}

// Works from the book alone and touches no widget, which is what allows the result to be prepared
// in advance and passed to SetBook. The listedRows limit applies separately to the days, to each
// kind of pair and to the positions left off the map.
QString SummaryHtml(const TViewerBook& v, int listedRows) {
    const TRawBook& book = v.Book;
    const TRawSummary& s = v.Summary;
    const RawTolerances& t = s.Tolerances;
    QString html = "<table cellspacing='0' cellpadding='2'>";
    // What a surveyor looks for first: pairs over the limits.
    html += Row(QObject::tr("Przekroczenia, podwójne pomiary:"),
                ExceedingCount(s.DoubleExceeding, s.DoubleMeasurements.size()) + " (" +
                    LimitsText(t.DoubleHorizontal, t.DoubleVertical) + ")");
    html += Row(QObject::tr("Przekroczenia, osnowa i repery:"),
                ExceedingCount(s.ControlExceeding, s.ControlChecks.size()) + " (" +
                    LimitsText(t.ControlHorizontal, t.ControlVertical) + ")");
    // The brackets appear only with a date, so a job without one does not end in an empty pair.
    html += Row(QObject::tr("Zadanie:"),
                Html(book.JobName) + (book.JobDateText.empty() ? "" : " (" + Html(book.JobDateText) + ")"));
    html += Row(QObject::tr("Układ współrzędnych:"), Html(book.Zone));
    html += Row(QObject::tr("Siatka geoidy:"), Html(book.Geoid));
    html += Row(QObject::tr("Układ odniesienia:"), Html(book.Datum));
    // A non-finite offset means that none is known, and the row is then omitted rather than shown
    // as a number.
    if (std::isfinite(book.AntennaOffset))
        html += Row(QObject::tr("Ofset anteny:"), CommaFixed(4, book.AntennaOffset) + " m");
    html += Row(QObject::tr("Dni robocze:"), QString::number(s.WorkingDays));
    html += Row(QObject::tr("Pomiary:"), QObject::tr("%1 (pikiety %2, osnowa %3, repery %4)")
                                             .arg(s.Occupations)
                                             .arg(s.DetailOccupations)
                                             .arg(s.ControlOccupations)
                                             .arg(s.BenchmarkOccupations));
    html += Row(QObject::tr("Różne punkty:"), QString::number(s.DistinctPoints));
    html += Row(QObject::tr("Bazy:"), QString::number(s.Bases));
    html += Row(QObject::tr("Pierwszy pomiar:"), Html(RawStampText(s.FirstTime)));
    html += Row(QObject::tr("Ostatni pomiar:"), Html(RawStampText(s.LastTime)));
    // This row and the next two appear only when there is something to report. The plain text
    // instead writes the unreadable lines and off-map counts even when they are zero.
    if (book.ProblemCount > 0)
        html += Row(QObject::tr("Nieczytelne wiersze:"), Red(QString::number(book.ProblemCount)));
    if (!book.OtherRecords.empty())
        html += Row(QObject::tr("Inne rekordy:"), QString::number(book.OtherRecords.size()));
    if (!v.OffMap.empty())
        html += Row(QObject::tr("Poza mapą:"), Red(QString::number(v.OffMap.size())));
    html += "</table>";

    html += "<h3>" + QObject::tr("Dni robocze") + "</h3><table border='1' cellspacing='0' cellpadding='3'><tr><th>" +
            QObject::tr("dzień") + "</th><th>" + QObject::tr("pomiary") + "</th><th>" + QObject::tr("punkty") +
            "</th><th>" + QObject::tr("bazy") + "</th><th>" + QObject::tr("od") + "</th><th>" + QObject::tr("do") +
            "</th></tr>";
    // Day is an index into book.Days and is also compared with the row limit. Stopping at the
    // first day past the limit relies on PerDay being in day order with one entry per day; only
    // then does the count in the note below match the rows left out.
    for (const RawDaySummary& d : s.PerDay) {
        if (d.Day >= listedRows)
            break;
        // The day text is escaped because it can be the raw text of a date that was not
        // understood.
        html += "<tr><td>" + DayText(book.Days[static_cast<std::size_t>(d.Day)]).toHtmlEscaped() +
                "</td><td align='right'>" + QString::number(d.Occupations) + "</td><td align='right'>" +
                QString::number(d.DistinctPoints) + "</td><td align='right'>" + QString::number(d.Bases) + "</td><td>" +
                Clock(d.FirstTime) + "</td><td>" + Clock(d.LastTime) + "</td></tr>";
    }
    html += "</table>";
    if (static_cast<int>(s.PerDay.size()) > listedRows)
        html += "<p>" +
                QObject::tr("… oraz %1 dalszych dni (w podsumowaniu tekstowym: epokar --summary).")
                    .arg(s.PerDay.size() - static_cast<std::size_t>(listedRows)) +
                "</p>";
    html += PairsSection(v, QObject::tr("Podwójne pomiary"), s.SecondSuffix, s.DoubleMeasurements, s.DoubleStats,
                         s.DoubleWithoutHeight, t.DoubleHorizontal, t.DoubleVertical, listedRows);
    html += PairsSection(v, QObject::tr("Osnowa i repery pomierzone ponownie"), s.ControlSuffix, s.ControlChecks,
                         s.ControlStats, s.ControlWithoutHeight, t.ControlHorizontal, t.ControlVertical, listedRows);
    // OffMap holds indices into the book's occupations, so the number, source line and coordinates
    // are looked up there. Here too X is the northing and Y the easting.
    if (!v.OffMap.empty()) {
        html += "<h3>" + QObject::tr("Pozycje pominięte na mapie: %1").arg(v.OffMap.size()) + "</h3><p>" +
                QObject::tr("Daleko od wszystkich pozostałych punktów (błędna współrzędna?):") + "</p><table>";
        for (std::size_t i = 0; i < v.OffMap.size() && static_cast<int>(i) < listedRows; ++i) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(v.OffMap[i])];
            html += "<tr><td>" + Html(o.Number) + "</td><td>" + QObject::tr("wiersz %1").arg(o.Line) + "</td><td>N " +
                    CommaFixed(3, o.X) + "</td><td>E " + CommaFixed(3, o.Y) + "</td></tr>";
        }
        html += "</table>";
    }
    return html;
}

// Follows the order of the HTML but lists each day, pair and off-map position without a row limit,
// so the copied or saved text is complete even where the panel shows only a note about further
// rows. Nothing is escaped, as the result is not markup.
QString SummaryPlainText(const TViewerBook& v) {
    const TRawBook& book = v.Book;
    const TRawSummary& s = v.Summary;
    const RawTolerances& t = s.Tolerances;
    QString text;
    // Everything in the text passes through this lambda, which keeps the form of one label and
    // value a line with a bare line feed. SaveViewerText depends on that line end.
    auto line = [&text](const QString& label, const QString& value) { text += label + ": " + value + "\n"; };
    line(QObject::tr("Przekroczenia, podwójne pomiary"), QObject::tr("%1 z %2 (%3)")
                                                             .arg(s.DoubleExceeding)
                                                             .arg(s.DoubleMeasurements.size())
                                                             .arg(LimitsText(t.DoubleHorizontal, t.DoubleVertical)));
    line(QObject::tr("Przekroczenia, osnowa i repery"), QObject::tr("%1 z %2 (%3)")
                                                            .arg(s.ControlExceeding)
                                                            .arg(s.ControlChecks.size())
                                                            .arg(LimitsText(t.ControlHorizontal, t.ControlVertical)));
    line(QObject::tr("Zadanie"), QString::fromStdString(book.JobName));
    line(QObject::tr("Data zadania"), QString::fromStdString(book.JobDateText));
    line(QObject::tr("Układ współrzędnych"), QString::fromStdString(book.Zone));
    line(QObject::tr("Siatka geoidy"), QString::fromStdString(book.Geoid));
    line(QObject::tr("Układ odniesienia"), QString::fromStdString(book.Datum));
    if (std::isfinite(book.AntennaOffset))
        line(QObject::tr("Ofset anteny [m]"), CommaFixed(4, book.AntennaOffset));
    line(QObject::tr("Dni robocze"), QString::number(s.WorkingDays));
    line(QObject::tr("Pomiary"), QString::number(s.Occupations));
    line(QObject::tr("Pomiary pikiet"), QString::number(s.DetailOccupations));
    line(QObject::tr("Pomiary osnowy"), QString::number(s.ControlOccupations));
    line(QObject::tr("Pomiary reperów"), QString::number(s.BenchmarkOccupations));
    line(QObject::tr("Różne punkty"), QString::number(s.DistinctPoints));
    line(QObject::tr("Bazy"), QString::number(s.Bases));
    line(QObject::tr("Pierwszy pomiar"), QString::fromStdString(RawStampText(s.FirstTime)));
    line(QObject::tr("Ostatni pomiar"), QString::fromStdString(RawStampText(s.LastTime)));
    line(QObject::tr("Nieczytelne wiersze"), QString::number(book.ProblemCount));
    line(QObject::tr("Poza mapą"), QString::number(v.OffMap.size()));
    for (const RawDaySummary& d : s.PerDay)
        line(QObject::tr("Dzień %1").arg(DayText(book.Days[static_cast<std::size_t>(d.Day)])),
             QObject::tr("pomiary %1, punkty %2, bazy %3, od %4 do %5")
                 .arg(d.Occupations)
                 .arg(d.DistinctPoints)
                 .arg(d.Bases)
                 .arg(Clock(d.FirstTime), Clock(d.LastTime)));
    // Plain counterpart of PairsSection: the count, the statistics of each component, the number
    // without height, then the pairs. An empty list ends after the count line.
    auto pairs = [&](const QString& title, const std::string& suffix, const std::vector<RawPairDifference>& list,
                     const RawDifferenceStats& stats, int withoutHeight) {
        line(title, QObject::tr("%1 (przyrostek „%2”)").arg(list.size()).arg(QString::fromStdString(suffix)));
        if (list.empty())
            return;
        // The names and components are paired here so that they cannot get out of step. The
        // pointers refer to the caller's statistics, which outlive the loop.
        const std::pair<const char*, const RawComponentStats*> components[] = {
            {"dN", &stats.X}, {"dE", &stats.Y}, {"dH", &stats.H}};
        for (const auto& [name, c] : components)
            line(title + " " + name,
                 QObject::tr("średnia %1, największa %2, RMS %3, liczba %4")
                     .arg(StatText(*c, &RawComponentStats::Mean), StatText(*c, &RawComponentStats::Largest),
                          StatText(*c, &RawComponentStats::Rms))
                     .arg(c->Count));
        line(title + QObject::tr(" bez wysokości"), QString::number(withoutHeight));
        for (const RawPairDifference& p : list)
            line(OccupationNumber(book, p) + " – " + ReferenceNumber(book, p),
                 "dN " + CommaMetres(p.DX) + "; dE " + CommaMetres(p.DY) + "; dH " +
                     (p.NoHeight ? QObject::tr("bez wysokości") : CommaMetres(p.DH)) +
                     (p.Exceeds
                          ? QObject::tr("; przekroczenie: %1").arg(QString::fromStdString(RawExceedsText(p.Exceeds)))
                          : QString()));
    };
    pairs(QObject::tr("Podwójne pomiary"), s.SecondSuffix, s.DoubleMeasurements, s.DoubleStats, s.DoubleWithoutHeight);
    pairs(QObject::tr("Osnowa i repery pomierzone ponownie"), s.ControlSuffix, s.ControlChecks, s.ControlStats,
          s.ControlWithoutHeight);
    for (const int i : v.OffMap) {
        const RawOccupation& o = book.Occupations[static_cast<std::size_t>(i)];
        // The first arg call fills the lowest marker, %1, with the line number; the second fills
        // %2 and %3 together with the coordinates.
        line(QObject::tr("Poza mapą %1").arg(QString::fromStdString(o.Number)),
             QObject::tr("wiersz %1, N %2, E %3").arg(o.Line).arg(CommaFixed(3, o.X), CommaFixed(3, o.Y)));
    }
    return text;
}

TSummaryPanel::TSummaryPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("SummaryPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* form = new QFormLayout;
    // The suffixes set here and below only stand until a book arrives; Show then replaces them
    // with the ones its summary used.
    FSecond = new QLineEdit("p2", this);
    FSecond->setObjectName("EditSecondSuffix");
    FControl = new QLineEdit("k", this);
    FControl->setObjectName("EditControlSuffix");
    FSecond->setAccessibleDescription(tr("Przyrostek numeru, który łączy drugi pomiar punktu z pierwszym."));
    FControl->setAccessibleDescription(
        tr("Przyrostek numeru, który łączy ponowny pomiar punktu osnowy lub reperu z jego współrzędnymi."));
    form->addRow(tr("Przyrostek dr&ugiego pomiaru:"), FSecond);
    form->addRow(tr("Przyrostek &osnowy i reperów:"), FControl);
    layout->addLayout(form);
    FSource = new QLabel(this);
    FSource->setObjectName("SuffixSource");
    FSource->setWordWrap(true);
    layout->addWidget(FSource);

    // The limits: a row per kind of pair, horizontal and vertical.
    auto* limits = new QGridLayout;
    auto* limitsLabel = new QLabel(tr("Dopuszczalne &różnice [m]:"), this);
    limits->addWidget(limitsLabel, 0, 0);
    limits->addWidget(new QLabel(tr("poziomo"), this), 0, 1);
    limits->addWidget(new QLabel(tr("pionowo"), this), 0, 2);
    limits->addWidget(new QLabel(tr("podwójne pomiary"), this), 1, 0);
    limits->addWidget(new QLabel(tr("osnowa i repery"), this), 2, 0);
    // The index order of this array is shared by the spoken names, FLimits, Tolerances and
    // SetTolerances: double horizontal, double vertical, control horizontal, control vertical. A
    // change in one place must be made in all of them, or limits are silently swapped.
    const char* const names[] = {"LimitDoubleHorizontal", "LimitDoubleVertical", "LimitControlHorizontal",
                                 "LimitControlVertical"};
    // Each field is named by its row and column, as a grid's cell has no label of its own.
    const QString spoken[] = {tr("Dopuszczalna różnica podwójnych pomiarów poziomo [m]"),
                              tr("Dopuszczalna różnica podwójnych pomiarów pionowo [m]"),
                              tr("Dopuszczalna różnica osnowy i reperów poziomo [m]"),
                              tr("Dopuszczalna różnica osnowy i reperów pionowo [m]")};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(names[i]);
        box->setAccessibleName(spoken[i]);
        // The Polish locale gives a decimal comma, in line with the numbers in the summary,
        // whatever the system's settings are.
        box->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
        // The decimals must come before the range. The box rounds its range to the decimals in
        // force, and with the default of two a minimum of 0.001 would become zero.
        box->setDecimals(3);
        box->setRange(0.001, 100.0);
        box->setSingleStep(0.005);
        // Without keyboard tracking the value changes when the entry is finished, not at each
        // digit, so typing 0,050 does not announce passing limits on the way.
        box->setKeyboardTracking(false);
        // Row 0 and column 0 hold the captions. Index 2, for example, goes to row 1 + 2 / 2 = 2
        // and column 1 + 2 % 2 = 1, the horizontal limit of control points.
        limits->addWidget(box, 1 + i / 2, 1 + i % 2);
        FLimits[i] = box;
        // Connected last, since setting the range already lifts the value from 0 to 0.001 and
        // would signal. The handler reads all four boxes, and their pointers are not all filled
        // until the loop ends.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { emit TolerancesChanged(Tolerances()); });
    }
    // A label can have one buddy, so its shortcut leads to the first box and Tab goes on from
    // there.
    limitsLabel->setBuddy(FLimits[0]);
    // Fills the boxes with the default limits of RawTolerances. The boxes are already connected,
    // but SetTolerances blocks their signals.
    SetTolerances({});
    layout->addLayout(limits);

    FText = new QTextBrowser(this);
    FText->setObjectName("SummaryText");
    FText->setAccessibleName(tr("Podsumowanie"));
    FText->setAccessibleDescription(tr("Przekroczenia dopuszczalnych różnic, dane pracy, dni, punkty, bazy oraz "
                                       "różnice podwójnych pomiarów i ponownych pomiarów osnowy."));
    // Tab moves on to the buttons rather than through the text.
    FText->setTabChangesFocus(true);
    layout->addWidget(FText, 1);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(tr("&Kopiuj jako tekst"), this);
    copy->setObjectName("SummaryCopy");
    auto* save = new QPushButton(tr("Zapi&sz jako tekst..."), this);
    save->setObjectName("SummarySave");
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, &TSummaryPanel::CopyText);
    connect(save, &QPushButton::clicked, this, &TSummaryPanel::SaveDialog);
    // editingFinished comes with Return or when the field loses focus, not with each key. Either
    // field sends both suffixes, so the receiver always gets a complete pair. Filling the edits
    // from Show does not raise it, which avoids a loop.
    for (QLineEdit* edit : {FSecond, FControl})
        connect(edit, &QLineEdit::editingFinished, this,
                [this] { emit SuffixesChanged(FSecond->text(), FControl->text()); });
}

// A new width changes how the note wraps, so its height has to be worked out again.
void TSummaryPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitSourceHeight();
}

// Asks the label how tall its wrapped text is at the width left inside the margins: a panel 300
// wide with margins of 2 gives 296. The result depends on both text and width, so it must be
// called after a change of either.
void TSummaryPanel::FitSourceHeight() {
    const QMargins margins = layout()->contentsMargins();
    FSource->setMinimumHeight(FSource->heightForWidth(width() - margins.left() - margins.right()));
}

RawTolerances TSummaryPanel::Tolerances() const {
    RawTolerances t;
    t.DoubleHorizontal = FLimits[0]->value();
    t.DoubleVertical = FLimits[1]->value();
    t.ControlHorizontal = FLimits[2]->value();
    t.ControlVertical = FLimits[3]->value();
    return t;
}

// Each blocker lasts for one pass of the loop, so the box signals again afterwards. The box rounds
// to three decimals and keeps to its range, so Tolerances can return something other than what was
// set: 0.0004 comes back as 0.001.
void TSummaryPanel::SetTolerances(const RawTolerances& t) {
    const double values[] = {t.DoubleHorizontal, t.DoubleVertical, t.ControlHorizontal, t.ControlVertical};
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker block(FLimits[i]);
        FLimits[i]->setValue(values[i]);
    }
}

// The shared pointer keeps the book alive for as long as it is shown, since copying and saving
// read it later. A null book empties the panel.
void TSummaryPanel::SetBook(std::shared_ptr<const TViewerBook> book, const QString& html) {
    FBook = std::move(book);
    Show(html);
}

void TSummaryPanel::Show(const QString& html) {
    if (!FBook) {
        FText->clear();
        FSource->clear();
        return;
    }
    // The suffixes the summary used (found in the file, perhaps).
    const QString second = QString::fromStdString(FBook->Summary.SecondSuffix);
    const QString control = QString::fromStdString(FBook->Summary.ControlSuffix);
    // The edit is left alone when the text already matches, because setText would move the cursor
    // and drop the selection and undo history.
    if (FSecond->text() != second)
        FSecond->setText(second);
    if (FControl->text() != control)
        FControl->setText(control);
    FSource->setText(SuffixSourceText(*FBook));
    // Must follow setText, as the height is measured from the new text.
    FitSourceHeight();
    // A null string asks for the HTML to be made here, on the calling thread. An empty but
    // non-null string counts as given and is shown as it is.
    FText->setHtml(html.isNull() ? SummaryHtml(*FBook, ListedRows) : html);
}

// Without a book the clipboard keeps what it had.
void TSummaryPanel::CopyText() {
    if (FBook)
        QApplication::clipboard()->setText(SummaryPlainText(*FBook));
}

void TSummaryPanel::SaveDialog() {
    if (!FBook)
        return;
    // The proposed name is derived from the book's own path. Cancelling the dialog gives an empty
    // path, which ends the method without writing.
    const QString proposed = PathBesideRaw(QString::fromStdString(FBook->Path), "_podsumowanie.txt");
    QString path = QFileDialog::getSaveFileName(this, tr("Zapisz podsumowanie"), proposed,
                                                tr("Pliki tekstowe (*.txt);;Wszystkie pliki (*.*)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += ".txt";
    // Only IoError is reported to the user; any other exception passes through to the caller.
    try {
        SaveViewerText(path.toStdString(), SummaryPlainText(*FBook));
    } catch (const IoError& e) {
        QMessageBox::critical(this, tr("Zapisz podsumowanie"),
                              tr("Nie można zapisać pliku %1:\n%2").arg(path, QString::fromStdString(e.Reason())));
    }
}

// Expects bare line feeds, as SummaryPlainText makes them: a text that already had CR LF would end
// up with two carriage returns a line. The path is passed on unchanged, and only the content is
// converted.
void SaveViewerText(const std::string& path, const QString& text) {
    std::string content = Utf8ToAnsi(text.toStdString());
    std::string withCrLf;
    // Leaves room for one added character per 40, so 4000 bytes reserve 4100. Shorter lines merely
    // cause the string to grow; the result is the same.
    withCrLf.reserve(content.size() + content.size() / 40);
    for (const char c : content) {
        if (c == '\n')
            withCrLf += '\r';
        withCrLf += c;
    }
    WriteWholeFile(path, withCrLf);
}

} // namespace satrove
