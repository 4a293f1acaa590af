// Text against its background under the program's look, with a light and a
// dark desktop palette: the surfaces a window, a dialog, a popup, a menu, a
// tooltip, a table, a calendar, a file dialog and a dock paint are drawn,
// and every text on them keeps at least 4.5:1 contrast.

#include "shell/AppStyle.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace satrove {
namespace {

// Turns an sRGB channel of 0 to 255 into linear light from 0 to 1. Values up to 10 take the
// straight part of the curve, as 10 / 255 is about 0.0392; from 11 on the power applies. 119 gives
// about 0.184.
double Channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored.
double Luminance(QRgb color) {
    return 0.2126 * Channel(qRed(color)) + 0.7152 * Channel(qGreen(color)) + 0.0722 * Channel(qBlue(color));
}

// The order of the colours does not matter. Equal colours give 1 and black on white gives 1.05 /
// 0.05 = 21. The grey #777777 on white gives about 4.48, just short of the 4.5 the tests demand.
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text drawn in `area` of `picture`: the commonest
// colour is the background, the pixel that differs most from it the core of
// the letters. Zero when the area shows no text at all.
double TextContrast(const QImage& picture, const QRect& area) {
    // Every pixel in the area counts, so a frame or an icon left inside could pass for text.
    // Callers have to crop the area to the text and its background.
    std::map<QRgb, int> counts;
    // Clipping keeps pixel() within the picture. An area wholly outside leaves an empty rectangle,
    // no colours and a result of zero.
    const QRect inside = area.intersected(picture.rect());
    // The alpha bits are set for each pixel, so that one colour with different alpha is counted
    // once.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    // Zero is below any real contrast, so a surface whose text was not drawn fails the check
    // instead of passing unseen.
    if (counts.size() < 2)
        return 0;
    QRgb background = counts.begin()->first;
    int most = 0;
    // On a tie the colour with the lower numeric value stays, since the map is sorted and only a
    // larger count replaces it.
    for (const auto& [color, count] : counts)
        if (count > most) {
            most = count;
            background = color;
        }
    // Smoothed edges of letters are blends with the background and contrast less than the core, so
    // the maximum passes over them.
    double best = 1;
    for (const auto& [color, count] : counts)
        best = std::max(best, Contrast(color, background));
    return best;
}

// A desktop's palette: the light one Fusion has, or a dark one as dark
// desktops set it.
QPalette DesktopPalette(bool dark) {
    // Taken from the style and not from the running desktop, so that the light case is the same on
    // each machine.
    QPalette palette = QStyleFactory::create("Fusion")->standardPalette();
    if (!dark)
        return palette;
    const struct {
        QPalette::ColorRole role;
        const char* color;
    } roles[] = {{QPalette::Window, "#2d2d30"},
                 {QPalette::WindowText, "#f0f0f0"},
                 {QPalette::Base, "#1e1e1e"},
                 {QPalette::AlternateBase, "#262626"},
                 {QPalette::Text, "#f0f0f0"},
                 {QPalette::Button, "#3a3a3d"},
                 {QPalette::ButtonText, "#f0f0f0"},
                 {QPalette::ToolTipBase, "#3a3a3d"},
                 {QPalette::ToolTipText, "#f0f0f0"},
                 {QPalette::Highlight, "#3d6fb4"},
                 {QPalette::HighlightedText, "#ffffff"},
                 {QPalette::Light, "#505050"},
                 {QPalette::Mid, "#404040"},
                 {QPalette::Dark, "#202020"}};
    // setColor() without a group sets the active, inactive and disabled colours together. Roles
    // that are not in the table keep their light values.
    for (const auto& [role, color] : roles)
        palette.setColor(role, QColor(color));
    return palette;
}

// Pending events are handled first, so that a window just shown is laid out and callers can ask
// for widget positions that match the picture.
QImage Picture(QWidget& window) {
    QApplication::processEvents();
    return window.grab().toImage();
}

// Where `widget` lies in the picture of its window, less a margin that
// leaves frames out.
QRect Within(const QWidget* widget, const QWidget* window, const QRect& rect, int margin = 3) {
    // The rectangle is in the widget's own coordinates, and the window has to be the widget itself
    // or an ancestor of it. With margin 3, a rectangle of 100 by 20 at offset (10, 40) becomes 94
    // by 14 at (13, 43).
    const QPoint offset = widget->mapTo(window, QPoint(0, 0));
    return rect.translated(offset).adjusted(margin, margin, -margin, -margin);
}

// The parameter is true for the dark desktop palette. Each test builds its widgets after the
// constructor has applied palette and style.
class StyleContrastTest : public ::testing::TestWithParam<bool> {
protected:
    // The palette is saved in the initializer, before the body replaces it, and the destructor
    // puts it back.
    StyleContrastTest() : FSavedPalette(QApplication::palette()) {
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setPalette(DesktopPalette(GetParam()));
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        // An ASSERT returns from its function with a value, which a constructor does not allow,
        // hence the EXPECT.
        EXPECT_TRUE(ApplyAppStyle(*app));
    }
    ~StyleContrastTest() override {
        qApp->setStyleSheet({});
        QApplication::setPalette(FSavedPalette);
    }
    // A failure does not end the test, so one run reports each surface that falls short, by its
    // name and palette.
    void Check(const char* what, const QImage& picture, const QRect& area) {
        const double contrast = TextContrast(picture, area);
        EXPECT_GE(contrast, 4.5) << what << (GetParam() ? " under a dark palette" : " under a light palette");
    }

private:
    QPalette FSavedPalette;
};

TEST_P(StyleContrastTest, DialogsMenusAndTooltips) {
    QDialog dialog;
    auto* label = new QLabel("Etykieta okna dialogowego MMM");
    auto* edit = new QLineEdit("Pole tekstowe MMM");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    dialog.show();
    const QImage dialogPicture = Picture(dialog);
    // The label is measured with no margin, while the line edit keeps the default one to leave its
    // frame out.
    Check("dialog label", dialogPicture, Within(label, &dialog, label->rect(), 0));
    Check("line edit", dialogPicture, Within(edit, &dialog, edit->rect()));

    QMessageBox box(QMessageBox::Warning, "Uwaga", "Komunikat programu MMM", QMessageBox::Ok);
    box.show();
    const QImage boxPicture = Picture(box);
    // The object name Qt gives the text label. Measuring that label alone keeps the warning icon
    // and the button out.
    auto* boxLabel = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(boxLabel, nullptr);
    Check("message box", boxPicture, Within(boxLabel, &box, boxLabel->rect(), 0));

    QMainWindow window;
    QMenu* menu = window.menuBar()->addMenu("Plik MMM");
    menu->addAction("Pozycja menu MMM");
    window.setCentralWidget(new QWidget);
    window.resize(300, 200);
    window.show();
    const QImage windowPicture = Picture(window);
    Check("menu bar", windowPicture,
          Within(window.menuBar(), &window, window.menuBar()->actionGeometry(menu->menuAction()), 2));
    // popup() returns at once, where exec() would block the test. The menu is a window of its own,
    // so it gets its own picture and its action geometry needs no shift.
    menu->popup(window.mapToGlobal(QPoint(10, 30)));
    QTest::qWait(50);
    const QImage menuPicture = Picture(*menu);
    Check("menu", menuPicture, menu->actionGeometry(menu->actions().first()).adjusted(2, 2, -2, -2));
    menu->close();

    QToolTip::showText(window.mapToGlobal(QPoint(20, 60)), "Podpowiedź MMM", &window);
    QTest::qWait(50);
    // Qt shows a tooltip in a private class, which can be found only by its class name among the
    // top-level windows. Hidden ones are passed over.
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible())
            tip = top;
    ASSERT_NE(tip, nullptr);
    Check("tooltip", Picture(*tip), tip->rect().adjusted(3, 3, -3, -3));
    QToolTip::hideText();

    QComboBox list;
    list.addItems({"Pozycja listy MMM", "Druga pozycja MMM"});
    list.show();
    list.showPopup();
    QTest::qWait(50);
    QWidget* popup = list.view()->window();
    // The second entry is measured because the first is the current one and is drawn highlighted
    // when the list opens.
    const QModelIndex second = list.model()->index(1, 0);
    Check("list popup", Picture(*popup), Within(list.view()->viewport(), popup, list.view()->visualRect(second), 2));
    list.hidePopup();
}

TEST_P(StyleContrastTest, TablesCalendarsFileDialogsAndDocks) {
    QMainWindow window;
    auto* table = new QTableWidget(3, 2);
    table->setHorizontalHeaderLabels({"Kolumna MMM", "Druga MMM"});
    table->setItem(1, 0, new QTableWidgetItem("Komórka MMM"));
    // Rows 1 and 2 both hold text, so one is checked on the alternate background and the other on
    // the plain one.
    table->setAlternatingRowColors(true);
    table->setItem(2, 0, new QTableWidgetItem("Wiersz MMM"));
    window.setCentralWidget(table);
    auto* first = new QDockWidget("Mapa MMM");
    first->setWidget(new QLabel("Mapa"));
    auto* second = new QDockWidget("Tabela MMM");
    second->setWidget(new QLabel("Tabela"));
    window.addDockWidget(Qt::RightDockWidgetArea, first);
    window.addDockWidget(Qt::RightDockWidgetArea, second);
    // Stacking the docks makes the main window create a tab bar, found below as the visible one
    // with two tabs.
    window.tabifyDockWidget(first, second);
    window.resize(640, 400);
    window.show();
    QTest::qWait(50);
    const QImage picture = Picture(window);
    QWidget* cells = table->viewport();
    Check("table cell", picture, Within(cells, &window, table->visualItemRect(table->item(1, 0)), 2));
    Check("table cell, other row", picture, Within(cells, &window, table->visualItemRect(table->item(2, 0)), 2));
    QHeaderView* header = table->horizontalHeader();
    Check("table header", picture,
          Within(header, &window,
                 QRect(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height())));
    QTabBar* tabs = nullptr;
    for (QTabBar* bar : window.findChildren<QTabBar*>())
        if (bar->isVisible() && bar->count() == 2)
            tabs = bar;
    ASSERT_NE(tabs, nullptr) << "the docks show no tabs";
    // Both tabs are checked, as the selected and the unselected one are painted differently.
    for (int i = 0; i < tabs->count(); ++i)
        Check("dock tab", picture, Within(tabs, &window, tabs->tabRect(i)));
    // The dock paints its title itself, with no label to look up, so a strip of 16 pixels at its
    // top is measured.
    Check("dock title", picture, Within(second, &window, QRect(0, 0, second->width(), 16), 1));

    QCalendarWidget calendar;
    // A fixed date keeps the result independent of today. Row 0 of the calendar's model holds the
    // day names, and row 3, column 3 falls in the middle of July 2021 whatever day the week starts
    // on.
    calendar.setSelectedDate(QDate(2021, 7, 15));
    calendar.show();
    QTest::qWait(50);
    auto* days = calendar.findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    Check("calendar day", Picture(calendar),
          Within(days->viewport(), &calendar, days->visualRect(days->model()->index(3, 3)), 1));

    // Declared before the dialog and so destroyed after it: the folder outlives the dialog that
    // lists it.
    test::TempDir folder;
    test::WriteFile(folder.File("pikiety-MMM.txt"), "1 2 3\r\n");
    QFileDialog files(nullptr, "Wybierz plik z pikietami", QString::fromStdString(folder.File("")));
    // The list view looked up below exists only in Qt's own dialog, and the list mode makes it the
    // view that is shown.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setViewMode(QFileDialog::List);
    files.show();
    auto* view = files.findChild<QListView*>("listView");
    ASSERT_NE(view, nullptr);
    QModelIndex entry;
    QElapsedTimer clock;
    clock.start();
    // The dialog's model reads the folder in the background, so the rows arrive later. The search
    // repeats every 20 ms for up to 5 seconds and asks for the root index anew each time.
    while (!entry.isValid() && clock.elapsed() < 5000) {
        QTest::qWait(20);
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            if (view->model()->index(row, 0, root).data().toString() == "pikiety-MMM.txt")
                entry = view->model()->index(row, 0, root);
    }
    ASSERT_TRUE(entry.isValid()) << "the file dialog never listed the file";
    // The entry may be in the model before the view has placed it, so wait again before taking its
    // rectangle.
    QTest::qWait(50);
    const QRect name = view->visualRect(entry);
    // The name's text, to the right of its icon.
    Check("file dialog entry", Picture(files),
          Within(view->viewport(), &files, name.adjusted(view->iconSize().width() + 4, 0, 0, 0), 1));
}

INSTANTIATE_TEST_SUITE_P(DesktopPalettes, StyleContrastTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
} // namespace satrove
