// What a surveyor checks in the viewer, on small hand-made books: axes that
// read true, the book's own times, a map fitted to the plausible points,
// pairs without height and pairs over the limits, the epoch count, the list
// of bases, degrees-minutes-seconds and the decimal comma, suffixes found in
// the file or given by the main window, copying rows and the summary, a
// window that fits the screen, and help.

#include "viewer/BasesView.h"
#include "viewer/MapView.h"
#include "viewer/OccupationTable.h"
#include "viewer/PlotAxes.h"
#include "viewer/PlotsView.h"
#include "viewer/SummaryPanel.h"
#include "viewer/TimelineView.h"
#include "viewer/ViewerBook.h"
#include "viewer/ViewerCli.h"
#include "viewer/ViewerFormat.h"
#include "viewer/ViewerHelp.h"
#include "viewer/ViewerWindow.h"

#include "appcore/AppIni.h"
#include "fieldbook/DateTime.h"
#include "generator/GenerateRawFile.h"
#include "platform/AnsiText.h"
#include "platform/Random.h"
#include "platform/ShellFolders.h"

#include "SurveyEnvironment.h"
#include "SyntheticBook.h"
#include "TestSupport.h"
#include "ViewerFixture.h"
#include "ViewerWindowControls.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QValueAxis>

#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// One occupation: epoch, quality and stored point records.
std::string Occupation(const std::string& time, const std::string& number, double x, double y, double h,
                       int satellites = 12, int epochs = 5) {
    return "EP,TM" + time + ",LA52.1209614500,LN21.0000000210867,HT147.565,RH0.014142,RV0.020000,DH,DV,GM4,CL1\r\n" +
           "GQ,DCROVER,SV" + std::to_string(satellites) + ",PD1.600,NE" + std::to_string(epochs) + "\r\n" + "GS,PN" +
           number + ",N " + FormatFixed(3, x) + ",E " + FormatFixed(3, y) + ",EL" + FormatFixed(3, h) + ",--\r\n";
}

const std::string kHeader = "JB,NMtest,DT07-15-21\r\nCS,CO3,ZGPolska,ZN2000/7,DNWGS84\r\n";
const std::string kDay = "JB,DT07-15-21\r\n";
std::string Base(const std::string& name) {
    return "BP,PN" + name + ",LA52.1500000000000,LN21.0000000000000,HT80.000,SG0\r\n";
}

// A book of two bases: K1 re-measured, pairs 1/1p2 (13 mm apart) and 2/2p2
// (41 mm, over the default 0.050? no: under; over 0.030), a point without
// height (3/3p2), all within a few hundred metres.
const std::string kTwoBases =
    kHeader + "SP,PNK1,N 5790100.000,E 7500200.000,EL110.000,--\r\n" + kDay + Base("900") + "AH,DCROVER,MA1.8000\r\n" +
    Occupation("08:00:00", "K1k", 5790100.010, 7500200.000, 110.020, 9, 30) +
    Occupation("08:05:00", "1", 5790000.000, 7500000.000, 100.000, 8) +
    Occupation("08:06:00", "1p2", 5790000.013, 7500000.000, 100.010, 10) + Base("901") +
    Occupation("09:00:00", "2", 5790050.000, 7500050.000, 101.000, 11) +
    Occupation("09:01:00", "2p2", 5790050.000, 7500050.041, 101.070, 12) + "AH,DCROVER,MA99.0000\r\n" +
    Occupation("09:10:00", "3", 5790080.000, 7500080.000, 100.000) +
    Occupation("09:11:00", "3p2", 5790080.010, 7500080.000, 100.000);

std::shared_ptr<TViewerBook> Prepared(const std::string& text, TViewerOpenOptions options = {}) {
    auto book = std::make_shared<TViewerBook>();
    book->Path = "test.raw";
    ParseRawBook(text, book->Book);
    PrepareViewerBook(*book, options);
    return book;
}

class ViewerChecks : public test::ViewerFixture {};

// --- Plots that read true -------------------------------------------------

// Counts tick at whole numbers, half a unit inside the range, so 8 to 12
// satellites read 8, 9, 10, 11, 12; measures tick at round values whose
// labels, at the step's decimals, are exact.
TEST(PlotAxes, TicksAtRoundValuesWithExactLabels) {
    const ValueTicks satellites = NiceValueTicks(8, 12, true);
    EXPECT_EQ(satellites.Min, 7.5);
    EXPECT_EQ(satellites.Max, 12.5);
    EXPECT_EQ(satellites.First, 8);
    EXPECT_EQ(satellites.Step, 1);
    EXPECT_EQ(satellites.Count(), 5);
    EXPECT_EQ(satellites.Decimals, 0);
    const ValueTicks one = NiceValueTicks(12, 12, true);
    EXPECT_EQ(one.First, 12);
    EXPECT_EQ(one.Count(), 1);

    const struct {
        double low, high;
        double step;
        int decimals;
    } measures[] = {
        {1.5, 2.3, 0.2, 1},            // PDOP
        {1.1, 6.4, 2, 0},              // PDOP over a wide range
        {0.014142, 0.054142, 0.01, 2}, // precision
        {0.02, 0.021, 0.0002, 4},      // almost constant precision
    };
    for (const auto& m : measures) {
        SCOPED_TRACE(std::to_string(m.low) + " .. " + std::to_string(m.high));
        const ValueTicks t = NiceValueTicks(m.low, m.high, false);
        EXPECT_NEAR(t.Step, m.step, 1e-12);
        EXPECT_EQ(t.Decimals, m.decimals);
        EXPECT_LE(t.Min, m.low);
        EXPECT_GE(t.Max, m.high);
        EXPECT_LE(t.Count(), 7);
        for (int k = 0; k < t.Count(); ++k) {
            // Every tick is a whole number of steps: its label at the step's decimals is exact.
            const double tick = t.First + k * t.Step;
            const double scaled = tick * std::pow(10.0, t.Decimals);
            EXPECT_NEAR(scaled, std::round(scaled), 1e-6) << tick;
        }
    }
}

// The book's clock times are plotted as written: a machine whose clock
// changes at 09:00 on the survey day (daylight saving) does not make a day's
// series run backwards.
TEST_F(ViewerChecks, PlotsUseTheBooksOwnTimesAndSayTheirUnits) {
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    // Summer time starts on the third Thursday of July at 09:00: 15 July 2021.
    setenv("TZ", "XST-1XDT,M7.3.4/9,M10.5.0/3", 1);
    tzset();
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    window.show();
    Open(window, Write("czas.raw", test::SyntheticBook(200, 250)));
    ui.Plots->ShowDay(0);
    const auto* series = static_cast<QLineSeries*>(ui.Plots->Plot(0)->chart()->series().front());
    ASSERT_GT(series->count(), 10);
    EXPECT_EQ(series->at(0).x(), 8 * 3600.0); // 08:00:00 of the book
    for (int i = 1; i < series->count(); ++i)
        ASSERT_GE(series->at(i).x(), series->at(i - 1).x()) << i;
    const QList<QPointF> points = series->points();
    const auto& book = window.Book()->Book;
    EXPECT_EQ(points.back().x(), book.Occupations[199].Seconds);

    for (int p = 0; p < TPlotsView::PlotCount; ++p) {
        QChart* chart = ui.Plots->Plot(p)->chart();
        auto* time = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).front());
        auto* values = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).front());
        ASSERT_TRUE(time && values);
        EXPECT_TRUE(time->titleText().contains("[")) << time->titleText().toStdString();
        EXPECT_TRUE(values->titleText().contains("[")) << values->titleText().toStdString();
        // The time labels are the book's clock.
        EXPECT_TRUE(time->categoriesLabels().contains("10:00")) << time->categoriesLabels().join(' ').toStdString();
    }
    auto* satellites = qobject_cast<QValueAxis*>(ui.Plots->Plot(0)->chart()->axes(Qt::Vertical).front());
    EXPECT_EQ(satellites->min(), 7.5);
    EXPECT_EQ(satellites->max(), 12.5);
    EXPECT_EQ(satellites->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(satellites->tickAnchor(), 8);
    EXPECT_EQ(satellites->tickInterval(), 1);
    EXPECT_EQ(satellites->labelFormat(), "%.0f");
    window.close();
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// One corrupt position among normal ones: the map is fitted to the others
// and the position is listed.
TEST(ViewerBook, AFarPositionIsSetAsideAndListed) {
    const std::string text =
        kHeader + kDay + Base("900") + "AH,DCROVER,MA1.8000\r\n" +
        Occupation("08:00:00", "1", 5790000.000, 7500000.000, 100.000) +
        Occupation("08:01:00", "2", 5790300.000, 7500400.000, 100.000) +
        "EP,TM08:02:00,LA52.1209614500,LN21.0000000210867,HT1.000,RH0.014142,RV0.020000,DH,DV,GM4,CL1\r\n"
        "GQ,DCROVER,SV12,PD1.600,NE5\r\nGS,PN3,N 100000000000000000000.000,E 7500000.000,EL1.000,--\r\n" +
        Occupation("08:03:00", "4", 5790200.000, 7500100.000, 100.000);
    const auto book = Prepared(text);
    ASSERT_EQ(book->Book.ProblemCount, 0);
    ASSERT_TRUE(book->HasExtent);
    EXPECT_EQ(book->MinX, 5790000.0);
    EXPECT_EQ(book->MaxX, 5790300.0);
    EXPECT_EQ(book->MaxY, 7500400.0);
    ASSERT_EQ(book->OffMap.size(), 1u);
    EXPECT_EQ(book->OffMap[0], 2);
    const QString html = SummaryHtml(*book, 100);
    EXPECT_TRUE(html.contains("Pozycje pominięte na mapie: 1")) << html.toStdString();
    EXPECT_TRUE(SummaryPlainText(*book).contains("Poza mapą 3: wiersz")) << SummaryPlainText(*book).toStdString();

    TMapView map;
    map.resize(600, 400);
    map.SetBook(book);
    QImage image(map.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    map.Paint(painter, map.size());
    EXPECT_EQ(map.VisibleCount(), 3); // the three plausible points fill the view
    EXPECT_GT(map.Scale(), 0.5);
}

// --- Checks that count what they should -------------------------------------

TEST(ViewerBook, APairWithoutHeightIsShownAsSuch) {
    const auto book = Prepared(kTwoBases);
    const TRawSummary& s = book->Summary;
    ASSERT_EQ(s.DoubleMeasurements.size(), 3u);
    EXPECT_EQ(s.DoubleWithoutHeight, 1);
    EXPECT_EQ(s.DoubleStats.H.Count, 2);
    const QString html = SummaryHtml(*book, 100);
    EXPECT_TRUE(html.contains("<td align='right'>bez wysokości</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<tr><td>bez wysokości</td><td></td><td></td><td align='right'>1</td></tr>"))
        << html.toStdString();

    TOccupationModel model;
    model.SetBook(book);
    // Rows in file order; 3 is the sixth occupation.
    EXPECT_EQ(model.data(model.index(5, TOccupationModel::cAntenna), Qt::DisplayRole).toString(),
              "99,0000 (bez wysokości)");
    EXPECT_TRUE(
        model.data(model.index(5, TOccupationModel::cAntenna), Qt::ToolTipRole).toString().contains("bez wysokości"));
    EXPECT_EQ(model.data(model.index(4, TOccupationModel::cAntenna), Qt::DisplayRole).toString(), "1,8000");
    // The file's spelling stays in the CSV.
    EXPECT_EQ(model.CellText(5, TOccupationModel::cAntenna), "99.0000");
}

// --- Tolerances -------------------------------------------------------------

// The limits flag pairs in the summary (first lines), the table (a column
// and a filter) and on the map; changing one re-flags and is remembered.
TEST_F(ViewerChecks, PairsOverTheLimitsAreFlaggedEverywhere) {
    test::WriteFile(FDir.File("bin/epokar.ini"), "[setup]\r\nLimitDoubleHorizontal=0,030\r\n");
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    window.show();
    EXPECT_EQ(window.findChild<QDoubleSpinBox*>("LimitDoubleHorizontal")->value(), 0.030);
    Open(window, Write("granice.raw", kTwoBases));
    const auto book = window.Book();
    // 2p2 − 2 is 41 mm apart: over 0.030; 1p2 − 1 (13 mm) and 3p2 − 3 (10 mm) pass;
    // K1k is 10 mm and 20 mm off its stored position: within the control defaults.
    EXPECT_EQ(book->Summary.DoubleExceeding, 1);
    EXPECT_EQ(book->Summary.ControlExceeding, 0);
    const QString text = ui.Summary->Text()->toPlainText();
    EXPECT_TRUE(text.trimmed().startsWith("Przekroczenia, podwójne pomiary:\n1 z 3 (poziomo 0,030 m, pionowo 0,080 m)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("2p2\n2\n0,000\n+0,041\n+0,070\npoziomo")) << text.toStdString();

    TOccupationTable* table = ui.Table;
    TOccupationModel* model = table->Model();
    EXPECT_EQ(model->CellText(4, TOccupationModel::cExceeds), "poziomo"); // 2p2
    EXPECT_EQ(model->CellText(3, TOccupationModel::cExceeds), "poziomo"); // 2, its pair
    EXPECT_EQ(model->CellText(2, TOccupationModel::cExceeds), "");
    table->ExceedingBox()->setChecked(true);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->OccupationOfRow(0), 3);
    EXPECT_EQ(model->OccupationOfRow(1), 4);
    EXPECT_EQ(ui.Map->FlaggedCount(), 2);

    // The vertical limit of the control points lowered under K1k's 20 mm.
    window.findChild<QDoubleSpinBox*>("LimitControlVertical")->setValue(0.015);
    EXPECT_EQ(window.Book()->Summary.ControlExceeding, 1);
    EXPECT_EQ(model->rowCount(), 3); // the filter follows
    EXPECT_EQ(ui.Map->FlaggedCount(), 3);
    EXPECT_TRUE(ui.Summary->Text()->toPlainText().contains("Przekroczenia, osnowa i repery:\n1 z 1"));
    const std::string ini = test::ReadFile(FDir.File("bin/epokar.ini"));
    EXPECT_NE(ini.find("LimitControlVertical=0.015"), std::string::npos) << ini;
    window.close();
}

// `epokar --summary` counts the pairs over the limits on its second line and
// takes the limits as options; the exit code does not depend on them.
TEST(ViewerText, LimitsAsOptionsAndTheCountOnTheSecondLine) {
    test::TempDir dir;
    const std::string path = dir.File("granice.raw");
    test::WriteFile(path, kTwoBases);
    auto second = [&](std::vector<std::string> args, int expectedExit) {
        args.push_back("--summary");
        args.push_back(path);
        std::ostringstream out, err;
        EXPECT_EQ(RunViewerText(args, out, err), expectedExit) << err.str();
        const std::string text = out.str();
        const std::size_t start = text.find('\n') + 1;
        return text.substr(start, text.find('\n', start) - start);
    };
    EXPECT_EQ(second({}, 0), "Przekroczenia: podwójne pomiary 0 z 3 (dopuszczalne: poziomo 0.050 m, pionowo 0.080 m), "
                             "osnowa i repery 0 z 1 (dopuszczalne: poziomo 0.050 m, pionowo 0.080 m)");
    EXPECT_EQ(second({"--double-horizontal=0,03", "--control-vertical", "0.015"}, 0),
              "Przekroczenia: podwójne pomiary 1 z 3 (dopuszczalne: poziomo 0.030 m, pionowo 0.080 m), "
              "osnowa i repery 1 z 1 (dopuszczalne: poziomo 0.050 m, pionowo 0.015 m)");
    for (const char* wrong : {"--double-vertical=0", "--double-vertical=abc", "--control-horizontal"}) {
        std::ostringstream out, err;
        EXPECT_EQ(RunViewerText({wrong, "--summary", path}, out, err), ViewerExitFailure) << wrong;
    }
}

// --- What a surveyor looks for ----------------------------------------------

TEST(ViewerBook, EpochCountDmsAndDecimalComma) {
    const auto book = Prepared(kTwoBases);
    TOccupationModel model;
    model.SetBook(book);
    EXPECT_EQ(model.ColumnTitle(TOccupationModel::cEpochs), "NE");
    EXPECT_EQ(model.CellText(0, TOccupationModel::cEpochs), "30"); // control
    EXPECT_EQ(model.CellText(1, TOccupationModel::cEpochs), "5");  // detail
    EXPECT_EQ(model.data(model.index(0, TOccupationModel::cLA), Qt::DisplayRole).toString(), "52°12′09,6145″");
    EXPECT_EQ(model.data(model.index(0, TOccupationModel::cLA), Qt::ToolTipRole).toString(),
              "W pliku: 52.1209614500000");
    EXPECT_EQ(model.data(model.index(0, TOccupationModel::cN), Qt::DisplayRole).toString(), "5790100,010");
    EXPECT_EQ(model.data(model.index(0, TOccupationModel::cRH), Qt::DisplayRole).toString(), "0,014142");

    const struct {
        double degrees;
        const char* text;
    } dms[] = {
        {52 + 12 / 60.0 + 9.6145 / 3600, "52°12′09,6145″"},
        {21.0, "21°00′00,0000″"},
        {52.99999999999, "53°00′00,0000″"}, // the carry reaches the degrees
        {-0.5, "-0°30′00,0000″"},
    };
    for (const auto& d : dms)
        EXPECT_EQ(DmsText(d.degrees), QString::fromUtf8(d.text)) << d.degrees;
    EXPECT_EQ(DmsText(RawMissing), "");
    EXPECT_EQ(CommaMetres(0.0126), "+0,013");
    EXPECT_EQ(CommaMetres(-0.041), "-0,041");
}

// The list of bases of a two-base file; choosing one shows it on the map and
// the timeline and selects its occupations in the table.
TEST_F(ViewerChecks, TheListOfBasesSelectsTheirOccupations) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    window.show();
    Open(window, Write("bazy.raw", kTwoBases));
    auto* bases = window.findChild<TBasesView*>("BasesView");
    ASSERT_NE(bases, nullptr);
    TBasesModel* model = bases->Model();
    ASSERT_EQ(model->rowCount(), 2);
    const struct {
        int column;
        const char* first;
        const char* second;
    } cells[] = {
        {TBasesModel::cName, "900", "901"},
        {TBasesModel::cDay, "2021-07-15", "2021-07-15"},
        {TBasesModel::cSetUp, "08:00:00", "09:00:00"},
        {TBasesModel::cLatitude, "52°15′00,0000″", "52°15′00,0000″"},
        {TBasesModel::cHeight, "80,000", "80,000"},
        {TBasesModel::cOccupations, "3", "4"},
        {TBasesModel::cFirst, "08:00:00 K1k", "09:00:00 2"},
        {TBasesModel::cLast, "08:06:00 1p2", "09:11:00 3p2"},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(model->CellText(0, c.column), QString::fromUtf8(c.first)) << c.column;
        EXPECT_EQ(model->CellText(1, c.column), QString::fromUtf8(c.second)) << c.column;
    }
    EXPECT_FALSE(model->CellText(0, TBasesModel::cN).isEmpty()); // located from its occupations

    bases->View()->selectRow(1);
    EXPECT_EQ(ui.Map->SelectedBase(), 1);
    EXPECT_EQ(ui.Timeline->SelectedBase(), 1);
    const auto rows = ui.Table->View()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 4);
    for (const QModelIndex& row : rows)
        EXPECT_EQ(window.Book()
                      ->Book.Occupations[static_cast<std::size_t>(ui.Table->Model()->OccupationOfRow(row.row()))]
                      .Base,
                  1);
    window.close();
}

// --- It knows the run's suffixes ---------------------------------------------

// A file made with the suffixes "ł2" and "ąż": opened alone (the settings
// remember "p2" and "k") the viewer finds them and says so; opened by the
// main window it uses the ones given.
TEST_F(ViewerChecks, TheRunsSuffixesAreFoundOrGiven) {
    test::SurveyEnvironment env;
    GenerationOptions o;
    o.DetailPointsFile =
        env.WritePoints("pikiety.txt", {"101 5790000.000 7500000.000 110.000 sl",
                                        "102 5790040.000 7500030.000 111.000 sl", "103 5790080.000 7500060.000 sl"});
    o.ControlPointsFile = env.WritePoints("osnowa.txt", {"K1 5790100.111 7500100.222 101.333"});
    o.RawFile = env.File("suffiksy.raw");
    o.StartDate = EncodeDate(2021, 7, 15);
    o.GridFolder = env.GridsFolder();
    o.GridName = "polska";
    o.DoubleMeasurement = true;
    o.SecondMeasurementSuffix = "ł2";
    o.ControlSuffix = "ąż";
    TRandom rng(7);
    ASSERT_TRUE(GenerateRawFile(o, {rng, env.Messages}).Written());
    SetProgramPath(FDir.File("bin/epokar"));
    test::WriteFile(FDir.File("bin/epokar.ini"), "[setup]\r\nSecondSuffix=p2\r\nControlSuffix=k\r\n");

    {
        TViewerWindow window;
        const test::ViewerWindowControls ui(window);
        window.show();
        Open(window, o.RawFile);
        const TRawSummary& s = window.Book()->Summary;
        EXPECT_EQ(s.SecondSuffix, "ł2");
        EXPECT_EQ(s.ControlSuffix, "ąż");
        EXPECT_EQ(s.DoubleMeasurements.size(), 3u);
        EXPECT_EQ(s.ControlOccupations, 1);
        EXPECT_EQ(ui.Summary->SecondSuffixEdit()->text(), "ł2");
        EXPECT_EQ(ui.Summary->ControlSuffixEdit()->text(), "ąż");
        EXPECT_TRUE(ui.Summary->SuffixSourceLabel()->text().contains("„ł2”: odczytany z numerów punktów pliku"))
            << ui.Summary->SuffixSourceLabel()->text().toStdString();
        window.close();
    }
    {
        // Given (as the main window passes the run's): used as they are.
        TViewerWindow window;
        const test::ViewerWindowControls ui(window);
        window.show();
        window.SetGivenSuffixes("ł2", "x");
        Open(window, o.RawFile);
        EXPECT_EQ(window.Book()->Summary.ControlSuffix, "x");
        EXPECT_EQ(window.Book()->Summary.ControlOccupations, 0);
        EXPECT_TRUE(ui.Summary->SuffixSourceLabel()->text().contains("„x”: podany przy uruchomieniu"));
        window.close();
    }
}

// A large regular book (every tenth occupation a second measurement) is
// sampled in runs, not at a stride that could step over every one of them.
TEST(ViewerBook, TheSuffixesOfALargeRegularBookAreFound) {
    TRawBook book;
    ParseRawBook(test::SyntheticBook(100000, 250), book); // a stride of 5 would miss them all
    const RawSuffixGuess guess = GuessRawSuffixes(book);
    EXPECT_TRUE(guess.SecondFound);
    EXPECT_EQ(guess.Second, "p2");
    EXPECT_EQ(guess.Control, "k");
}

// The window's command line: the suffixes the main window passes, the file;
// they start the window, not the text mode.
TEST(ViewerText, TheWindowTakesTheSuffixesOnItsCommandLine) {
    const std::vector<std::string> args = {"--second-suffix=ł2", "--control-suffix", "ąż", "pomiar.raw"};
    EXPECT_FALSE(IsViewerTextRequest(args));
    const ViewerWindowArgs parsed = ParseViewerWindowArgs(args);
    EXPECT_TRUE(parsed.Error.empty()) << parsed.Error;
    EXPECT_EQ(parsed.File, "pomiar.raw");
    EXPECT_EQ(parsed.SecondSuffix, "ł2");
    EXPECT_EQ(parsed.ControlSuffix, "ąż");
    // An empty control suffix is a suffix too.
    EXPECT_EQ(ParseViewerWindowArgs({"--control-suffix=", "a.raw"}).ControlSuffix, "");
    EXPECT_FALSE(ParseViewerWindowArgs({"a.raw"}).SecondSuffix.has_value());
    EXPECT_FALSE(ParseViewerWindowArgs({"a.raw", "b.raw"}).Error.empty());
    EXPECT_FALSE(ParseViewerWindowArgs({"a.raw", "--second-suffix"}).Error.empty());
    EXPECT_TRUE(IsViewerTextRequest({"--second-suffix=x", "--summary", "a.raw"}));
    EXPECT_TRUE(IsViewerTextRequest({"--nieznana"}));
}

// --- Its figures go where a surveyor takes them --------------------------------

TEST_F(ViewerChecks, SelectedRowsAndTheSummaryAreCopiedAsText) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    window.show();
    Open(window, Write("kopia.raw", kTwoBases));
    QTableView* view = ui.Table->View();
    view->setFocus();
    view->selectionModel()->setCurrentIndex(ui.Table->Model()->index(1, 0), QItemSelectionModel::NoUpdate);
    view->selectionModel()->select(ui.Table->Model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(ui.Table->Model()->index(4, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(lines[0].startsWith("Dzień\tCzas\tNr\tKod\tPrzekroczenie\tBaza\tWys. anteny\tSV\tNE\tPDOP\t"));
    EXPECT_TRUE(lines[1].startsWith("2021-07-15\t08:05:00\t1\t\t\t900\t1,8000\t8\t5\t1,600\t0,014142\t0,020000\t"
                                    "5790000,000\t7500000,000\t100,000\t52°12′09,6145″\t"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("2021-07-15\t09:01:00\t2p2\t")) << lines[2].toStdString();
    EXPECT_EQ(lines[1].count('\t'), TOccupationModel::ColumnCount - 1);

    // The summary: label and value on one line, the counts over the limits first.
    const QString summary = SummaryPlainText(*window.Book());
    const QStringList summaryLines = summary.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(summaryLines[0].startsWith("Przekroczenia, podwójne pomiary: 0 z 3")) << summary.toStdString();
    for (const QString& line : summaryLines)
        EXPECT_TRUE(line.contains(": ")) << line.toStdString();
    EXPECT_TRUE(summary.contains("Pomiary: 7\n"));
    EXPECT_TRUE(summary.contains("2p2 – 2: dN 0,000; dE +0,041; dH +0,070\n")) << summary.toStdString();
    ui.Summary->CopyText();
    EXPECT_EQ(QApplication::clipboard()->text(), summary);
    const std::string path = FDir.File("podsumowanie.txt");
    SaveViewerText(path, summary);
    const std::string saved = test::ReadFile(path);
    EXPECT_EQ(saved.substr(0, saved.find("\r\n")), Utf8ToAnsi(summaryLines[0].toStdString()));
    EXPECT_EQ(saved.find("\n"), saved.find("\r\n") + 1); // CR LF, Windows-1250
    window.close();
}

// --- Fits the screen, has help ---------------------------------------------------

// At 1024 × 768 the window opens within the available area and its docks
// fit; a remembered size larger than the screen is brought within it; the
// size and place are remembered.
TEST_F(ViewerChecks, TheWindowFitsTheScreenAndRemembersItsSize) {
    const QRect small(0, 0, 1024, 768 - 30); // less a panel
    const QRect opened = TViewerWindow::InitialGeometry(small, {});
    EXPECT_LE(opened.width() + 16, small.width());
    EXPECT_LE(opened.height() + 40, small.height());
    EXPECT_GE(opened.left(), 0);
    EXPECT_GE(opened.top(), 0);
    const QRect wide(0, 0, 1280, 800 - 30);
    const QRect atWide = TViewerWindow::InitialGeometry(wide, {});
    EXPECT_LE(atWide.bottom() + 8, wide.bottom());
    EXPECT_LE(atWide.right() + 8, wide.right());
    const QRect remembered = TViewerWindow::InitialGeometry(small, QRect(900, 500, 1280, 860));
    EXPECT_TRUE(small.contains(remembered)) << remembered.x() << " " << remembered.y();
    EXPECT_EQ(TViewerWindow::InitialGeometry(QRect(0, 0, 1920, 1050), QRect(100, 120, 900, 600)),
              QRect(100, 120, 900, 600));

    {
        TViewerWindow window;
        window.show();
        Open(window, Write("ekran.raw", test::SyntheticBook(300, 250)));
        const QSize least = window.minimumSizeHint();
        EXPECT_LE(least.width(), opened.width()) << least.width();
        EXPECT_LE(least.height(), opened.height()) << least.height();
        window.setGeometry(QRect(40, 50, 1000, 700));
        window.close();
    }
    const std::string ini = test::ReadFile(FDir.File("bin/epokar.ini"));
    EXPECT_NE(ini.find("[Window]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Width=1000"), std::string::npos) << ini;
    // Opened again: where it was, within the screen it is on.
    TViewerWindow again;
    EXPECT_EQ(again.geometry(),
              TViewerWindow::InitialGeometry(again.screen()->availableGeometry(), QRect(40, 50, 1000, 700)));
}

// The hour labels of the timeline stay whole at its ends ("13:0" was cut).
TEST_F(ViewerChecks, NoLabelIsCut) {
    TTimelineView timeline;
    timeline.resize(700, 200);
    auto book = Prepared(kTwoBases);
    timeline.SetBook(book);
    for (int width : {500, 700, 1200})
        for (int s = 6 * 3600; s <= 18 * 3600; s += 3600) {
            const QRectF r = timeline.HourLabelRect(s, width);
            EXPECT_GE(r.left(), 0) << s;
            EXPECT_LE(r.right(), width) << s;
            EXPECT_GE(r.width(), QFontMetrics(timeline.font()).horizontalAdvance("18:00")) << s;
        }
    // The plots' titles are short enough for a plot at its least width.
    for (int p = 0; p < TPlotsView::PlotCount; ++p)
        EXPECT_LE(QFontMetrics(QFont()).horizontalAdvance(TPlotsView::PlotTitle(p)), 130) << p;
}

// "Pomoc → Instrukcja" opens the manual at the viewer's chapter; shortcuts
// are named as on the keys.
TEST_F(ViewerChecks, HelpOpensTheViewersChapterAndShortcutsHaveTheirKeysNames) {
    TViewerWindow window;
    window.resize(1000, 700);
    window.show();
    QTextBrowser* manual = ShowViewerManual(&window);
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->toPlainText().contains("Epokar"));
    EXPECT_EQ(manual->textCursor().block().text(), ViewerChapterTitle());
    EXPECT_GT(manual->verticalScrollBar()->value(), 0);
    // The same window again.
    EXPECT_EQ(ShowViewerManual(&window), manual);

    QStringList texts;
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            texts << action->text();
    EXPECT_TRUE(texts.contains("&Cała mapa\tHome")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("&Instrukcja\tF1")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("&Otwórz...\tCtrl+O")) << texts.join(" | ").toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains("Katalog")) << text.toStdString();
    window.close();
}

} // namespace
} // namespace satrove
