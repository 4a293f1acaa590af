// The viewer for every hand: the keyboard leaves the tables and moves the
// map, the map's zoom stands in the menu, a screen reader hears a name for
// every control, text stays whole under a larger font, the exports are
// proposed beside the RAW file, and the marks of the map and the timeline
// tell kinds of points and days apart without their colours.

#include "viewer/BasesView.h"
#include "viewer/DayColors.h"
#include "viewer/ImageExport.h"
#include "viewer/MapView.h"
#include "viewer/OccupationTable.h"
#include "viewer/SummaryPanel.h"
#include "viewer/TimelineView.h"
#include "viewer/ViewerBook.h"
#include "viewer/ViewerWindow.h"

#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"

#include "SyntheticBook.h"
#include "TestSupport.h"
#include "ViewerFixture.h"
#include "ViewerWindowControls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace satrove {
namespace {

// Two hours of a first day holding a detail point (the base's first
// occupation), a control point, a benchmark and another detail point half
// an hour apart, then thirteen days of two detail points each: fourteen
// days in all.
std::string KindsAndDaysBook() {
    const double x0 = 5790000, y0 = 7500000;
    auto latitude = [](double x) { return 52.0 + (x - 5790000.0) / 111267.353; };
    auto longitude = [](double y) { return 21.0 + (y - 7500000.0) / 68678.016; };
    std::string text;
    auto line = [&text](const std::string& record) { text += record + "\r\n"; };
    line(JobRecord("dni", EncodeDate(2021, 7, 1)));
    line(CoordinateSystemRecord("2000/7"));
    line(StoredControlPointRecord("K1", x0 + 50, y0 + 50, 100));
    line(StoredBenchmarkRecord("R1", 101));
    auto occupation = [&](double time, const std::string& number, double x, double y) {
        line(EpochRecord(time, latitude(x), longitude(y), 135, 0.014, 0.02));
        line(QualityRecord(12, 1.6, 5));
        line(StoredGnssPointRecord(number, x, y, 100, ""));
    };
    for (int d = 0; d < 14; ++d) {
        const double day = EncodeDate(2021, 7, 1) + d;
        line(DayRecord(day));
        line(BaseRecord(900 + d, latitude(x0 + 200), longitude(y0 + 200), 80));
        if (d == 0)
            line(AntennaRecord(1.8));
        occupation(day + 8.0 / 24, std::to_string(100 + 2 * d), x0 + 10 * d, y0);
        if (d == 0) {
            occupation(day + 8.5 / 24, "K1k", x0 + 50.01, y0 + 50);
            occupation(day + 9.0 / 24, "R1k", x0 + 80, y0 + 20);
        }
        occupation(day + 9.5 / 24, std::to_string(101 + 2 * d), x0 + 10 * d, y0 + 100);
    }
    return text;
}

class ViewerAccess : public test::ViewerFixture {
protected:
    static void Show(TViewerWindow& window, const QSize& size = QSize(1280, 860)) {
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Every widget of the window (not of its popups) the Tab key can reach,
    // now or once its dock's tab is chosen (not those the window keeps
    // hidden, as a bar of tabs it is not using).
    static QList<QWidget*> Focusable(const QWidget& window) {
        QList<QWidget*> found;
        for (QWidget* w : window.findChildren<QWidget*>())
            if (w->window() == &window && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() &&
                !w->isHidden())
                found << w;
        return found;
    }
};

QString Describe(const QWidget* w) { return QString("%1 \"%2\"").arg(w->metaObject()->className(), w->objectName()); }

// --- The keyboard ---------------------------------------------------------

// Tab and Shift+Tab leave each table for the next and the previous control
// (they moved between its cells, so only the menu led out).
TEST_F(ViewerAccess, TabLeavesEveryTable) {
    TViewerWindow window;
    Show(window);
    // A line that cannot be read, so the table of such lines has a row.
    Open(window, Write("tabela.raw", test::SyntheticBook(300) + "EP,TMxx\r\n"));
    for (const char* dockName : {"DockTable", "DockBases", "DockProblems"})
        window.findChild<QDockWidget*>(dockName)->raise();
    QApplication::processEvents();
    for (const char* name : {"TableView", "BasesTable", "ProblemsTable"}) {
        SCOPED_TRACE(name);
        auto* view = window.findChild<QAbstractItemView*>(name);
        ASSERT_NE(view, nullptr);
        ASSERT_GT(view->model()->rowCount(), 0);
        view->setCurrentIndex(view->model()->index(0, 0));
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            view->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(view->hasFocus());
            const QModelIndex before = view->currentIndex();
            QTest::keyClick(view, Qt::Key_Tab, modifiers);
            QApplication::processEvents();
            QWidget* now = QApplication::focusWidget();
            EXPECT_FALSE(now == view || view->isAncestorOf(now)) << "modifiers " << modifiers;
            EXPECT_EQ(view->currentIndex(), before);
        }
    }
}

// The arrow keys pan the map by an eighth of its view; +, − and Home stand
// in the "Widok" menu with their keys named as printed on them, and work
// while another view has the focus.
TEST_F(ViewerAccess, ArrowKeysPanTheMapAndItsZoomStandsInTheViewMenu) {
    TViewerWindow window;
    const test::ViewerWindowControls ui(window);
    Show(window);
    Open(window, Write("mapa.raw", test::SyntheticBook(600)));
    TMapView* map = ui.Map;
    map->setFocus(Qt::OtherFocusReason);
    const double scale = map->Scale(), x = map->CentreX(), y = map->CentreY();
    const double across = map->width() / 8.0 / scale, down = map->height() / 8.0 / scale;
    const struct {
        Qt::Key Key;
        double DX, DY; // the centre's move in metres: northing, easting
    } moves[] = {
        {Qt::Key_Right, 0, across}, {Qt::Key_Left, 0, -across}, {Qt::Key_Up, down, 0}, {Qt::Key_Down, -down, 0}};
    for (const auto& move : moves) {
        map->SetView(scale, x, y);
        QTest::keyClick(map, move.Key);
        EXPECT_NEAR(map->CentreX(), x + move.DX, 1e-6) << move.Key;
        EXPECT_NEAR(map->CentreY(), y + move.DY, 1e-6) << move.Key;
        EXPECT_EQ(map->Scale(), scale);
    }

    QMenu* view = nullptr;
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>())
        if (menu->title() == "&Widok")
            view = menu;
    ASSERT_NE(view, nullptr);
    QStringList texts;
    for (QAction* action : view->actions())
        texts << action->text();
    for (const char* text : {"Po&większ mapę\t+", "Po&mniejsz mapę\t-", "&Cała mapa\tHome"})
        EXPECT_TRUE(texts.contains(text)) << text << ": " << texts.join(" | ").toStdString();

    // The keys reach the map from the table.
    QTableView* table = ui.Table->View();
    table->setFocus(Qt::OtherFocusReason);
    map->SetView(scale, x, y);
    QTest::keyClick(table, Qt::Key_Plus);
    EXPECT_NEAR(map->Scale(), scale * 1.5, scale * 1e-9);
    QTest::keyClick(table, Qt::Key_Minus);
    QTest::keyClick(table, Qt::Key_Minus);
    EXPECT_NEAR(map->Scale(), scale / 1.5, scale * 1e-9);
    map->SetView(scale * 7, x + 500, y);
    view->findChild<QAction*>("ActionFitAll")->trigger();
    EXPECT_NEAR(map->Scale(), scale, scale * 1e-9);
    EXPECT_NEAR(map->CentreX(), x, 1e-6);
}

// Alt with a letter reaches one control or menu: no letter is claimed twice
// by the labels, buttons and menus of the window (a clash would make the
// key step between them).
TEST_F(ViewerAccess, MnemonicsAreUniqueInTheWindow) {
    TViewerWindow window;
    Show(window);
    QMap<QChar, QStringList> owners;
    auto claim = [&](const QString& text) {
        const int at = text.indexOf('&');
        if (at >= 0 && at + 1 < text.size() && text[at + 1] != '&')
            owners[text[at + 1].toLower()] << text;
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            claim(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            claim(button->text());
    }
    for (QAction* menu : window.menuBar()->actions())
        claim(menu->text());
    EXPECT_GE(owners.size(), 12);
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.value().join(" | ").toStdString();
}

// --- A screen reader --------------------------------------------------------

// Every control the Tab key reaches has a name a screen reader says, and
// each view says what it shows.
TEST_F(ViewerAccess, EveryFocusableControlHasAnAccessibleName) {
    TViewerWindow window;
    Show(window);
    Open(window, Write("nazwy.raw", test::SyntheticBook(300)));
    const QList<QWidget*> focusable = Focusable(window);
    EXPECT_GE(focusable.size(), 15);
    for (QWidget* w : focusable) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(accessible, nullptr) << Describe(w).toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty()) << Describe(w).toStdString();
    }
    for (const char* name : {"MapView", "TimelineView", "Plot0", "Plot1", "Plot2", "TableView", "BasesTable",
                             "SummaryText", "ProblemsTable"}) {
        auto* w = window.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << name;
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty()) << name;
    }
    // The four limits are told apart.
    std::set<QString> limits;
    for (auto* box : window.findChildren<QDoubleSpinBox*>())
        limits.insert(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name));
    EXPECT_EQ(limits.size(), 4u);
}

// --- Larger fonts -----------------------------------------------------------

// At a 14-point desktop font the table's filter keeps room for a point
// number, however narrow its dock is made (it shrank to about 30 pixels),
// and no label or button of a shown view is cut.
TEST_F(ViewerAccess, NothingIsCutUnderALargerFont) {
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(14);
    QApplication::setFont(large);
    {
        TViewerWindow window;
        const test::ViewerWindowControls ui(window);
        Show(window, QSize(1280, 720));
        Open(window, Write("duze.raw", test::SyntheticBook(300)));
        QApplication::processEvents();
        QLineEdit* filter = ui.Table->FilterEdit();
        // The table's dock narrowed as far as it goes.
        window.resizeDocks({window.findChild<QDockWidget*>("DockTable")}, {1}, Qt::Horizontal);
        QApplication::processEvents();
        EXPECT_GE(filter->width(), filter->fontMetrics().horizontalAdvance("0000000000")) << filter->width();
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!w->isVisible() || w->window() != &window)
                continue;
            auto* label = qobject_cast<QLabel*>(w);
            auto* button = qobject_cast<QAbstractButton*>(w);
            if ((label && !label->wordWrap() && !label->text().isEmpty()) || (button && !button->text().isEmpty())) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << Describe(w).toStdString();
            }
            // A list of days is as wide as its longest day ("Wszystk" was cut).
            if (auto* box = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < box->count(); ++i) {
                    EXPECT_GE(box->width() - 24, box->fontMetrics().horizontalAdvance(box->itemText(i)))
                        << Describe(w).toStdString() << " " << box->itemText(i).toStdString();
                }
            }
            // The wrapped note of the suffixes has room for all its lines.
            if (label && label->wordWrap() && !label->text().isEmpty()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << Describe(w).toStdString();
            }
        }
        window.close();
    }
    QApplication::setFont(before);
}

// --- Exports beside the RAW file ---------------------------------------------

// Each export dialog proposes the RAW file's folder and base name with an
// ending of its own.
TEST_F(ViewerAccess, ExportDialogsProposeANameBesideTheRawFile) {
    EXPECT_EQ(PathBesideRaw("/prace/pomiar.v2.raw", "_mapa.png"), "/prace/pomiar.v2_mapa.png");
    EXPECT_EQ(PathBesideRaw("", "_mapa.png"), "");

    TViewerWindow window;
    Show(window);
    std::filesystem::create_directories(FDir.File("prace"));
    const std::string raw = Write("prace/pomiar 15.raw", test::SyntheticBook(100));
    Open(window, raw);
    const QString folder = QString::fromStdString(FDir.File("prace"));
    const struct {
        const char* Name; // an action of the menu or a button
        const char* File;
    } cases[] = {{"ActionExportMap", "pomiar 15_mapa.png"},       {"ActionExportTimeline", "pomiar 15_os_czasu.png"},
                 {"ActionExportPlot0", "pomiar 15_satelity.png"}, {"ActionExportPlot2", "pomiar 15_dokladnosc.png"},
                 {"ActionExportTable", "pomiar 15_tabela.csv"},   {"SummarySave", "pomiar 15_podsumowanie.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString proposed;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog) {
                seen = true;
                proposed = dialog->selectedFiles().value(0);
                dialog->reject();
            }
        });
        if (auto* action = window.findChild<QAction*>(c.Name))
            action->trigger();
        else if (auto* button = window.findChild<QPushButton*>(c.Name))
            button->click();
        else
            FAIL() << "no " << c.Name;
        EXPECT_TRUE(seen);
        EXPECT_EQ(proposed, folder + "/" + c.File);
    }
}

// --- Not by colour alone -------------------------------------------------------

// The widths of the non-white run through a point of a picture, in a row.
int RunWidth(const QImage& image, int x, int y) {
    auto dark = [&](int at) { return qGray(image.pixel(at, y)) < 170; };
    if (!dark(x))
        return 0;
    int left = x, right = x;
    while (left > 0 && dark(left - 1))
        --left;
    while (right + 1 < image.width() && dark(right + 1))
        ++right;
    return right - left + 1;
}

// On the timeline a control point is a square and a benchmark a diamond (as
// on the map), a detail point a thin tick: told apart by shape, not only by
// red against violet.
TEST_F(ViewerAccess, TimelineMarksKindsByShapeAndHasALegend) {
    TTimelineView timeline;
    timeline.resize(760, 500);
    auto book = std::make_shared<TViewerBook>();
    ParseRawBook(KindsAndDaysBook(), book->Book);
    PrepareViewerBook(*book, {});
    timeline.SetBook(book);
    ASSERT_EQ(book->Book.Days.size(), 14u);
    ASSERT_EQ(book->Book.Occupations[1].Kind, RawPointKind::rpkControl);
    ASSERT_EQ(book->Book.Occupations[2].Kind, RawPointKind::rpkBenchmark);

    QImage image(timeline.FullSize(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        timeline.Paint(painter, image.size(), 0);
    }
    // Each mark's widest row and its row next to the top.
    struct Outline {
        int Widest = 0, NearTop = 0;
    };
    auto outline = [&](int occupation) {
        const int x = timeline.PositionOf(occupation).x();
        int first = -1, widest = 0;
        for (int y = TTimelineView::HeaderHeight; y < TTimelineView::HeaderHeight + TTimelineView::RowHeight; ++y) {
            const int width = RunWidth(image, x, y);
            if (width > 0 && first < 0)
                first = y;
            widest = std::max(widest, width);
        }
        return Outline{widest, first < 0 ? 0 : RunWidth(image, x, first + 1)};
    };
    // Detail (the last of the day, no base triangle above it): a thin tick.
    EXPECT_LE(outline(3).Widest, 2);
    // Control: a square, as wide next to its top as in its middle.
    const Outline square = outline(1);
    EXPECT_GE(square.Widest, 7);
    EXPECT_GE(square.NearTop, square.Widest - 2);
    // Benchmark: a diamond, pointed at its top.
    const Outline diamond = outline(2);
    EXPECT_GE(diamond.Widest, 7);
    EXPECT_LE(diamond.NearTop, diamond.Widest / 2);

    // The legend names each mark, in one line above the hours, none over
    // another and all within a timeline of 600 pixels.
    const std::vector<TTimelineView::LegendEntry> legend = timeline.Legend(QFontMetricsF(timeline.font()));
    QStringList texts;
    for (std::size_t i = 0; i < legend.size(); ++i) {
        texts << legend[i].Text;
        EXPECT_LE(legend[i].Rect.bottom(), TTimelineView::LegendHeight) << i;
        EXPECT_LE(legend[i].Rect.right(), 600) << i;
        if (i > 0) {
            EXPECT_GE(legend[i].Rect.left(), legend[i - 1].Rect.right()) << i;
        }
    }
    EXPECT_EQ(texts, QStringList({"pikieta", "punkt osnowy", "reper", "baza", "przerwa ponad 15 min"}));
    EXPECT_GE(timeline.HourLabelRect(9 * 3600, 760).top(), TTimelineView::LegendHeight);

    // Days twelve apart share a colour but not a swatch: the first day's and
    // the thirteenth's rows differ.
    auto swatch = [&](int day) {
        return image.copy(3, TTimelineView::HeaderHeight + day * TTimelineView::RowHeight + 6, 10, 12);
    };
    EXPECT_EQ(DayColor(0), DayColor(12));
    EXPECT_NE(swatch(0), swatch(12));
    EXPECT_NE(swatch(1), swatch(13));
}

// Every day up to 36 has a look of its own (colour and fill), and the map's
// legend lists every day that fits, not only the first twelve.
TEST_F(ViewerAccess, DaysPastTwelveLookApartOnTheMapAndInItsLegend) {
    std::set<std::pair<QRgb, int>> looks;
    for (int day = 0; day < DayLookCount; ++day)
        looks.insert({DayColor(day).rgb(), static_cast<int>(DayFillOf(day))});
    EXPECT_EQ(looks.size(), static_cast<std::size_t>(DayLookCount));
    // The fills are drawn apart too.
    std::vector<QImage> marks;
    for (int day : {0, 12, 24}) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawKindSymbol(painter, RawPointKind::rpkControl, QPointF(8, 8), DayColor(day), DayFillOf(day));
        painter.end();
        marks.push_back(image);
    }
    EXPECT_NE(marks[0], marks[1]);
    EXPECT_NE(marks[1], marks[2]);
    EXPECT_NE(marks[0], marks[2]);

    TMapView map;
    auto book = std::make_shared<TViewerBook>();
    ParseRawBook(KindsAndDaysBook(), book->Book);
    PrepareViewerBook(*book, {});
    map.resize(900, 700);
    map.SetBook(book);
    EXPECT_EQ(map.LegendDayCount(QSize(900, 700)), 14);
    EXPECT_LT(map.LegendDayCount(QSize(900, 300)), 14);
}

} // namespace
} // namespace satrove
