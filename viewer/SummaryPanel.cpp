#include "viewer/SummaryPanel.h"

#include "fieldbook/DateTime.h"
#include "points/Numbers.h"
#include "rawbook/RawSummary.h"
#include "viewer/ViewerBook.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

namespace satrove {
namespace {

QString Html(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString Row(const QString& name, const QString& value) {
    return "<tr><td><b>" + name + "</b></td><td>" + value + "</td></tr>";
}

QString Clock(double dateTime) {
    const std::string stamp = RawStampText(dateTime);
    return QString::fromStdString(stamp.size() > 11 ? stamp.substr(11) : stamp);
}

QString StatsTable(const RawDifferenceStats& s) {
    QString html = "<table border='1' cellspacing='0' cellpadding='3'><tr><th></th><th>dN [m]</th><th>dE [m]</th>"
                   "<th>dH [m]</th></tr>";
    auto row = [&](const QString& name, double RawComponentStats::*member) {
        html += "<tr><td>" + name + "</td>";
        for (const RawComponentStats* c : {&s.X, &s.Y, &s.H}) {
            const double value = c->*member;
            // The RMS has no sign.
            const std::string text = member == &RawComponentStats::Rms && std::isfinite(value) ? FormatFixed(3, value)
                                                                                               : RawMetresText(value);
            html += "<td align='right'>" + Html(text) + "</td>";
        }
        html += "</tr>";
    };
    row(QObject::tr("średnia"), &RawComponentStats::Mean);
    row(QObject::tr("największa"), &RawComponentStats::Largest);
    row(QObject::tr("RMS"), &RawComponentStats::Rms);
    html += "<tr><td>" + QObject::tr("liczba") + "</td>";
    for (const RawComponentStats* c : {&s.X, &s.Y, &s.H})
        html += "<td align='right'>" + QString::number(c->Count) + "</td>";
    return html + "</tr></table>";
}

QString PairsSection(const TViewerBook& v, const QString& title, const std::string& suffix,
                     const std::vector<RawPairDifference>& pairs, const RawDifferenceStats& stats, int listed) {
    const TRawBook& book = v.Book;
    QString html =
        "<h3>" + title + " " + QObject::tr("(przyrostek „%1”): %2").arg(Html(suffix)).arg(pairs.size()) + "</h3>";
    if (pairs.empty())
        return html;
    html += StatsTable(stats);
    html += "<table border='0' cellspacing='0' cellpadding='2'><tr><th align='left'>" + QObject::tr("pomiar") +
            "</th><th align='left'>" + QObject::tr("względem") + "</th><th>dN</th><th>dE</th><th>dH</th></tr>";
    for (std::size_t i = 0; i < pairs.size() && static_cast<int>(i) < listed; ++i) {
        const RawPairDifference& p = pairs[i];
        const std::string reference = p.Reference >= 0
                                          ? book.Occupations[static_cast<std::size_t>(p.Reference)].Number
                                          : book.StoredPoints[static_cast<std::size_t>(p.StoredPoint)].Number;
        html += "<tr><td>" + Html(book.Occupations[static_cast<std::size_t>(p.Occupation)].Number) + "</td><td>" +
                Html(reference) + "</td><td align='right'>" + Html(RawMetresText(p.DX)) + "</td><td align='right'>" +
                Html(RawMetresText(p.DY)) + "</td><td align='right'>" + Html(RawMetresText(p.DH)) + "</td></tr>";
    }
    html += "</table>";
    if (static_cast<int>(pairs.size()) > listed)
        html += "<p>" +
                QObject::tr("… oraz %1 dalszych par (w tabeli i w podsumowaniu tekstowym: epokar --summary).")
                    .arg(pairs.size() - static_cast<std::size_t>(listed)) +
                "</p>";
    return html;
}

} // namespace

QString SummaryHtml(const TViewerBook& v, int listedRows) {
    const TRawBook& book = v.Book;
    const TRawSummary& s = v.Summary;
    QString html = "<table cellspacing='0' cellpadding='2'>";
    html += Row(QObject::tr("Zadanie:"),
                Html(book.JobName) + (book.JobDateText.empty() ? "" : " (" + Html(book.JobDateText) + ")"));
    html += Row(QObject::tr("Układ współrzędnych:"), Html(book.Zone));
    html += Row(QObject::tr("Siatka geoidy:"), Html(book.Geoid));
    html += Row(QObject::tr("Układ odniesienia:"), Html(book.Datum));
    if (std::isfinite(book.AntennaOffset))
        html += Row(QObject::tr("Ofset anteny:"), Html(FormatFixed(4, book.AntennaOffset)) + " m");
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
    if (book.ProblemCount > 0)
        html += Row(QObject::tr("Nieczytelne wiersze:"),
                    "<span style='color:#c00000'>" + QString::number(book.ProblemCount) + "</span>");
    if (!book.OtherRecords.empty())
        html += Row(QObject::tr("Inne rekordy:"), QString::number(book.OtherRecords.size()));
    html += "</table>";

    html += "<h3>" + QObject::tr("Dni robocze") + "</h3><table border='1' cellspacing='0' cellpadding='3'><tr><th>" +
            QObject::tr("dzień") + "</th><th>" + QObject::tr("pomiary") + "</th><th>" + QObject::tr("punkty") +
            "</th><th>" + QObject::tr("bazy") + "</th><th>" + QObject::tr("od") + "</th><th>" + QObject::tr("do") +
            "</th></tr>";
    for (const RawDaySummary& d : s.PerDay) {
        if (d.Day >= listedRows)
            break;
        const RawDay& day = book.Days[static_cast<std::size_t>(d.Day)];
        html += "<tr><td>" + Html(std::isfinite(day.Date) ? FormatIsoDate(day.Date) : day.Text) +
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
                         listedRows);
    html += PairsSection(v, QObject::tr("Osnowa i repery pomierzone ponownie"), s.ControlSuffix, s.ControlChecks,
                         s.ControlStats, listedRows);
    return html;
}

TSummaryPanel::TSummaryPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("SummaryPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* form = new QFormLayout;
    FSecond = new QLineEdit("p2", this);
    FSecond->setObjectName("EditSecondSuffix");
    FControl = new QLineEdit("k", this);
    FControl->setObjectName("EditControlSuffix");
    form->addRow(tr("Przyrostek drugiego pomiaru:"), FSecond);
    form->addRow(tr("Przyrostek osnowy i reperów:"), FControl);
    layout->addLayout(form);
    FText = new QTextBrowser(this);
    FText->setObjectName("SummaryText");
    layout->addWidget(FText, 1);
    for (QLineEdit* edit : {FSecond, FControl})
        connect(edit, &QLineEdit::editingFinished, this,
                [this] { emit SuffixesChanged(FSecond->text(), FControl->text()); });
}

void TSummaryPanel::SetBook(std::shared_ptr<const TViewerBook> book) {
    FBook = std::move(book);
    Refresh();
}

void TSummaryPanel::Refresh() {
    if (!FBook) {
        FText->clear();
        return;
    }
    FText->setHtml(SummaryHtml(*FBook, ListedRows));
}

} // namespace satrove
