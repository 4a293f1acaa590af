/*
 * Draws a field book's occupations and bases as a map that can be dragged, zoomed and searched by
 * clicking. SetBook copies the drawable positions into FPoints, and the view is a scale in pixels
 * per metre plus a centre, changed through SetView, which checks the values. Painting takes a
 * painter and a size, so the routine is not tied to the widget's own surface. It first counts the
 * points in view, which decides between symbols and plain marks, then adds bases, rings, labels,
 * the selected point, and last the legend, scale bar and north arrow.
 */
#include "viewer/MapView.h"

#include "points/Numbers.h"
#include "viewer/DayColors.h"
#include "viewer/ViewerBook.h"

#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace satrove {
namespace {

constexpr int kMargin = 12; // points this far outside still count as in view (symbols reach in)
constexpr int kSymbol = 11; // side of a symbol sprite, pixels

// An upward triangle with its corners about r from c: 0.87 and 0.5 approximate the cosine and sine
// of 30 degrees.
QPolygonF Triangle(QPointF c, double r) {
    return QPolygonF({QPointF(c.x(), c.y() - r), QPointF(c.x() + r * 0.87, c.y() + r * 0.5),
                      QPointF(c.x() - r * 0.87, c.y() + r * 0.5)});
}

// The look of a day's marks: its colour and fill (-1 before the first day).
int LookOf(int day) { return day < 0 ? -1 : day % DayLookCount; }

void DrawSymbol(QPainter& p, RawPointKind kind, QPointF c, int look) {
    DrawKindSymbol(p, kind, c, DayColor(look), DayFillOf(look));
}

// Sprites of the symbols per kind and day look, for painting on images and
// the screen (many times faster than drawing each path).
const QImage& Sprite(RawPointKind kind, int look) {
    static std::array<std::array<QImage, DayLookCount + 1>, 3> sprites;
    // Slot 0 holds look -1, so the looks -1 to 35 fill the 37 slots. Each sprite is drawn at its
    // first use and kept from then on.
    QImage& image = sprites[static_cast<std::size_t>(kind)][static_cast<std::size_t>(look + 1)];
    if (image.isNull()) {
        image = QImage(kSymbol, kSymbol, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        DrawSymbol(p, kind, QPointF(kSymbol / 2.0, kSymbol / 2.0), look);
    }
    return image;
}

// A ring of the given radius and pen as an image, centred in it: a painter
// on an image sets thousands of these far faster than it draws the circles.
QImage RingSprite(double radius, const QPen& pen) {
    // Room for the circle, the pen and a little antialiasing. Radius 5 with a pen of 1.6 gives
    // ceil(13.6) = 14 pixels.
    const int side = static_cast<int>(std::ceil(2 * radius + pen.widthF() + 2));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    return image;
}

// Tells pixel targets, which take ready-made sprites, from vector ones such as SVG and PDF, where
// shapes are drawn as paths and stay sharp.
bool IsRaster(const QPainter& painter) {
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
}

// A round length for the scale bar: 1, 2 or 5 times a power of ten metres,
// at most `pixels` long.
double NiceLength(double metresPerPixel, double pixels) {
    const double most = metresPerPixel * pixels;
    // At 0.5 m per pixel and 140 pixels, most is 70 and step is 10; 5 x 10 = 50 is the first that
    // fits. The final return covers rounding that puts even one step just above most.
    double step = std::pow(10.0, std::floor(std::log10(most)));
    for (double f : {5.0, 2.0, 1.0})
        if (f * step <= most)
            return f * step;
    return step;
}

QString LengthText(double metres) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    if (metres >= 1000)
        return polish.toString(metres / 1000, 'g', 3) + " km";
    if (metres >= 1)
        return polish.toString(metres, 'g', 4) + " m";
    return polish.toString(metres * 100, 'g', 3) + " cm";
}

const QColor kFlagColour(220, 0, 0);
// One step of zooming in or out.
constexpr double kZoomStep = 1.5;

} // namespace

TMapView::TMapView(QWidget* parent) : QWidget(parent) {
    setObjectName("MapView");
    setAccessibleName(tr("Mapa"));
    setAccessibleDescription(tr("Mapa pomiarów w układzie pliku: pikiety jako kropki, punkty osnowy jako "
                                "kwadraty, repery jako romby, bazy jako trójkąty, barwa i wypełnienie według "
                                "dnia. Klawisze + i − powiększają i pomniejszają, strzałki przesuwają, Home "
                                "pokazuje całą mapę."));
    setMinimumSize(200, 150);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint event, so Paint has to cover the whole
    // area, which its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMapView::SetBook(std::shared_ptr<const TViewerBook> book) {
    FBook = std::move(book);
    FPoints.clear();
    // Both selections index the old book's arrays and would point at unrelated or absent entries
    // in the new one.
    FSelected = -1;
    FSelectedBase = -1;
    if (FBook) {
        const auto& occupations = FBook->Book.Occupations;
        FPoints.reserve(occupations.size());
        // Occupations without a finite position are left out, so an entry's place in FPoints is
        // not its occupation number; MapPoint.Occupation keeps that. Colour is the remainder by
        // twelve, with -1 for a day before the first.
        for (std::size_t i = 0; i < occupations.size(); ++i)
            if (std::isfinite(occupations[i].X) && std::isfinite(occupations[i].Y))
                FPoints.push_back({occupations[i].X, occupations[i].Y, static_cast<int>(i),
                                   occupations[i].Day < 0 ? -1 : occupations[i].Day % DayColourCount});
    }
    // Has to follow the filling of FPoints, which it goes through.
    RefreshKinds();
    FitAll();
}

// Rebuilds the list of occupations marked in Exceeds. It goes through FPoints, so the flagged ones
// have a finite position and can be ringed without a further test; the legend's count therefore
// leaves out those with no position. Occupations beyond the end of Exceeds count as not flagged.
void TMapView::RefreshKinds() {
    FFlagged.clear();
    if (FBook)
        for (const MapPoint& p : FPoints)
            if (static_cast<std::size_t>(p.Occupation) < FBook->Exceeds.size() &&
                FBook->Exceeds[static_cast<std::size_t>(p.Occupation)] != 0)
                FFlagged.push_back(p.Occupation);
    update();
}

// A negative base clears the choice, while one past the end is ignored and the previous choice
// stays.
void TMapView::ShowBase(int base) {
    if (!FBook || base >= static_cast<int>(FBook->Book.Bases.size()))
        return;
    FSelectedBase = base;
    if (base >= 0) {
        const RawBase& b = FBook->Book.Bases[static_cast<std::size_t>(base)];
        // The map moves only when the base lies outside the view or within 20 pixels of its edge,
        // and then keeps its scale. ShowOccupation does the same.
        if (std::isfinite(b.X) && std::isfinite(b.Y) &&
            !rect().adjusted(20, 20, -20, -20).contains(ScreenOf(b.X, b.Y).toPoint()))
            SetView(FScale, b.X, b.Y);
    }
    update();
}

void TMapView::SetView(double scale, double centreX, double centreY) {
    // The negated comparison also rejects NaN. A refused call leaves the previous view whole,
    // since nothing has been assigned yet.
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(centreX) || !std::isfinite(centreY))
        return;
    FScale = std::clamp(scale, 1e-6, 1e5);
    FCentreX = centreX;
    FCentreY = centreY;
    update();
}

void TMapView::FitAll() {
    if (!FBook || !FBook->HasExtent) {
        update();
        return;
    }
    // A widget that has not been laid out yet has no useful size, so the fit is put off until
    // resizeEvent finds FFitPending set.
    if (width() < 10 || height() < 10) {
        FFitPending = true;
        return;
    }
    // Leaves 40 pixels free on each side, but never works with less than 10.
    const double w = std::max(width() - 2.0 * 40, 10.0), h = std::max(height() - 2.0 * 40, 10.0);
    const double dx = FBook->MaxX - FBook->MinX, dy = FBook->MaxY - FBook->MinY;
    double scale = 1;
    if (dx > 0 || dy > 0)
        scale = std::min(dy > 0 ? w / dy : 1e9, dx > 0 ? h / dx : 1e9);
    FFitPending = false;
    // The cap of 200 pixels per metre stops points lying close together from being magnified to
    // the full view.
    SetView(std::min(scale, 200.0), (FBook->MinX + FBook->MaxX) / 2, (FBook->MinY + FBook->MaxY) / 2);
}

// Y grows to the right and X upwards, hence the minus sign. On 800 x 600 with centre X 1000, Y
// 2000 and scale 2, the point X 1010, Y 2050 lands at (500, 280).
QPointF TMapView::ScreenOf(double x, double y, const QSize& size) const {
    return {size.width() / 2.0 + (y - FCentreY) * FScale, size.height() / 2.0 - (x - FCentreX) * FScale};
}

QPointF TMapView::ScreenOf(double x, double y) const { return ScreenOf(x, y, size()); }

// Returns the occupation nearest to a widget position within the radius, or -1. Distances stay
// squared, which spares a root per point.
int TMapView::OccupationAt(const QPointF& position, double radius) const {
    int best = -1;
    double bestDistance = radius * radius;
    for (const MapPoint& p : FPoints) {
        const QPointF s = ScreenOf(p.X, p.Y);
        const double d =
            (s.x() - position.x()) * (s.x() - position.x()) + (s.y() - position.y()) * (s.y() - position.y());
        // On a tie the later occupation wins, which is also the one drawn on top.
        if (d <= bestDistance) {
            bestDistance = d;
            best = p.Occupation;
        }
    }
    return best;
}

// Selects without emitting a signal; mouseReleaseEvent emits it for a click. An occupation without
// a position can be selected too, but then nothing is drawn for it.
void TMapView::ShowOccupation(int occupation) {
    if (!FBook || occupation < 0 || occupation >= static_cast<int>(FBook->Book.Occupations.size()))
        return;
    FSelected = occupation;
    const RawOccupation& o = FBook->Book.Occupations[static_cast<std::size_t>(occupation)];
    if (std::isfinite(o.X) && std::isfinite(o.Y)) {
        const QPointF s = ScreenOf(o.X, o.Y);
        if (!rect().adjusted(20, 20, -20, -20).contains(s.toPoint()))
            SetView(FScale, o.X, o.Y);
    }
    update();
}

void TMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, size());
}

// The size is a parameter and may differ from the widget's. Scale and centre stay the same, so a
// larger size shows more ground rather than larger symbols.
void TMapView::Paint(QPainter& painter, const QSize& size) const {
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // Symbols centred up to kMargin outside are still drawn, and the clip cuts them at the edge.
    painter.setClipRect(QRect(QPoint(0, 0), size));
    if (FBook) {
        PaintPoints(painter, size);
        PaintOverlay(painter, size);
    } else {
        painter.setPen(Qt::gray);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
                         tr("Otwórz plik RAW (Plik → Otwórz...) albo upuść go tutaj."));
    }
    painter.restore();
}

void TMapView::PaintPoints(QPainter& painter, const QSize& size) const {
    const auto& book = FBook->Book;
    const double w = size.width(), h = size.height();
    auto inView = [&](const QPointF& s) {
        return s.x() >= -kMargin && s.y() >= -kMargin && s.x() <= w + kMargin && s.y() <= h + kMargin;
    };

    // How many points are in view decides how they are drawn.
    int visible = 0;
    for (const MapPoint& p : FPoints)
        visible += inView(ScreenOf(p.X, p.Y, size)) ? 1 : 0;
    // The counts are stored in the object even though painting is const; FLabelsShown is read
    // again further down.
    FVisible = visible;
    const bool symbols = FVisible <= SymbolLimit;
    FLabelsShown = FVisible <= LabelLimit;
    const bool raster = IsRaster(painter);

    // Points in view, with their screen positions (only as many as get symbols).
    struct Seen {
        float X, Y;
        int Occupation;
    };
    std::vector<Seen> seen;
    // Above the limit, seen stays empty, which also means no point numbers are drawn, since they
    // are taken from it.
    if (symbols) {
        seen.reserve(static_cast<std::size_t>(visible));
        for (const MapPoint& p : FPoints) {
            const QPointF s = ScreenOf(p.X, p.Y, size);
            if (inView(s))
                seen.push_back({static_cast<float>(s.x()), static_cast<float>(s.y()), p.Occupation});
        }
    }

    std::vector<QPointF> bases(book.Bases.size());
    std::vector<char> baseInView(book.Bases.size(), 0);
    int basesInView = 0;
    for (std::size_t b = 0; b < book.Bases.size(); ++b) {
        if (!std::isfinite(book.Bases[b].X))
            continue;
        // Positions are worked out for bases outside the view as well, because lines from visible
        // occupations run to them.
        bases[b] = ScreenOf(book.Bases[b].X, book.Bases[b].Y, size);
        if (inView(bases[b])) {
            baseInView[b] = 1;
            ++basesInView;
        }
    }

    if (symbols) {
        // A thin line from each occupation to its base.
        QVector<QLineF> lines;
        lines.reserve(static_cast<int>(seen.size()));
        for (const Seen& s : seen) {
            const int b = book.Occupations[static_cast<std::size_t>(s.Occupation)].Base;
            if (b >= 0 && std::isfinite(book.Bases[static_cast<std::size_t>(b)].X))
                lines.push_back(QLineF(QPointF(s.X, s.Y), bases[static_cast<std::size_t>(b)]));
        }
        // Width 0 is a cosmetic pen, one pixel wide at any scale.
        painter.setPen(QPen(QColor(160, 160, 160, 150), 0));
        painter.drawLines(lines);
        // Sprites already have smooth edges, so antialiasing is needed just for the vector shapes.
        painter.setRenderHint(QPainter::Antialiasing, !raster);
        for (const Seen& s : seen) {
            const RawOccupation& o = book.Occupations[static_cast<std::size_t>(s.Occupation)];
            if (raster)
                painter.drawImage(QPointF(s.X - kSymbol / 2.0, s.Y - kSymbol / 2.0), Sprite(o.Kind, LookOf(o.Day)));
            else
                DrawSymbol(painter, o.Kind, QPointF(s.X, s.Y), LookOf(o.Day));
        }
    } else {
        // Too many for symbols: one 2 x 2 pixel mark each, set directly in an image.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QRgb colours[DayColourCount + 1];
        for (int c = 0; c < DayColourCount; ++c)
            colours[c] = DayColor(c).rgba();
        // The extra last slot is black, for points whose Colour is -1. The colours are opaque, so
        // they can be written unchanged into a premultiplied image.
        colours[DayColourCount] = QColor(Qt::black).rgba();
        const int iw = image.width(), ih = image.height();
        for (const MapPoint& p : FPoints) {
            const QPointF s = ScreenOf(p.X, p.Y, size);
            // The mark also covers the next column and row, so both must exist before the raw
            // writes below. With a width of 800, 798.9 passes and fills columns 798 and 799, while
            // 799.0 is skipped.
            if (!(s.x() >= 0 && s.y() >= 0 && s.x() + 1 < iw && s.y() + 1 < ih))
                continue;
            const int x = static_cast<int>(s.x()), y = static_cast<int>(s.y());
            const QRgb c = colours[p.Colour < 0 ? DayColourCount : p.Colour];
            auto* row0 = reinterpret_cast<QRgb*>(image.scanLine(y));
            auto* row1 = reinterpret_cast<QRgb*>(image.scanLine(y + 1));
            row0[x] = row0[x + 1] = row1[x] = row1[x + 1] = c;
        }
        painter.drawImage(0, 0, image);
    }

    // Bases: triangles, or dots when there are very many in view.
    painter.setRenderHint(QPainter::Antialiasing, basesInView <= 3000);
    painter.setPen(QPen(Qt::black, basesInView <= 3000 ? 1.0 : 0.0));
    for (std::size_t b = 0; b < bases.size(); ++b) {
        if (!baseInView[b])
            continue;
        painter.setBrush(DayColor(book.Bases[b].Day).lighter(150));
        if (basesInView <= 3000)
            painter.drawPolygon(Triangle(bases[b], 6));
        else
            painter.drawRect(QRectF(bases[b].x() - 1.5, bases[b].y() - 1.5, 3, 3));
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    // Rings: the occupations of a chosen base, and those over a limit.
    QImage ringImage;
    // Draws a ring with the painter's current pen, so the pen must be set beforehand. On a pixel
    // target the first ring is rendered into ringImage and later calls reuse it, whatever radius
    // they pass; a new pen or radius therefore needs ringImage cleared first.
    auto ring = [&](int occupation, double radius) {
        const RawOccupation& o = book.Occupations[static_cast<std::size_t>(occupation)];
        const QPointF s = ScreenOf(o.X, o.Y, size);
        if (!inView(s))
            return;
        if (!raster) {
            painter.drawEllipse(s, radius, radius);
            return;
        }
        if (ringImage.isNull())
            ringImage = RingSprite(radius, painter.pen());
        painter.drawImage(s - QPointF(ringImage.width() / 2.0, ringImage.height() / 2.0), ringImage);
    };
    painter.setBrush(Qt::NoBrush);
    if (FSelectedBase >= 0) {
        const RawBase& b = book.Bases[static_cast<std::size_t>(FSelectedBase)];
        painter.setPen(QPen(QColor(255, 140, 0), 2));
        // The base's occupations lie next to each other in the book, so the range is enough to
        // find them.
        for (int i = b.FirstOccupation; i < b.EndOccupation; ++i)
            if (std::isfinite(book.Occupations[static_cast<std::size_t>(i)].X))
                ring(i, 6.5);
        if (std::isfinite(b.X) && std::isfinite(b.Y))
            painter.drawPolygon(Triangle(ScreenOf(b.X, b.Y, size), 10));
    }
    painter.setPen(QPen(kFlagColour, 1.6));
    // Drops the orange ring of the chosen base, so that the next call renders the red one with
    // radius 5.
    ringImage = QImage();
    for (const int occupation : FFlagged)
        ring(occupation, 5);

    if (FLabelsShown) {
        QFont font = painter.font();
        font.setPointSizeF(7.5);
        painter.setFont(font);
        painter.setPen(QColor(40, 40, 40));
        // One number per cell of about a label's size, so numbers never
        // pile up into an unreadable heap (the second measurement of a
        // point stands where the first does).
        QSet<qint64> taken;
        for (const Seen& s : seen) {
            // The row goes into the upper 32 bits and the column into the lower. A point at (100,
            // 50) falls in row 4, column 2, and a second one at (110, 55) falls in the same cell
            // and gets no number. The first occupation in book order keeps the place.
            const qint64 cell = (static_cast<qint64>(std::floor(s.Y / 12.0)) << 32) ^
                                static_cast<qint64>(static_cast<quint32>(std::floor(s.X / 44.0)));
            if (taken.contains(cell))
                continue;
            taken.insert(cell);
            painter.drawText(QPointF(s.X + 5, s.Y - 4),
                             QString::fromStdString(book.Occupations[static_cast<std::size_t>(s.Occupation)].Number));
        }
        if (basesInView <= LabelLimit) {
            painter.setPen(QColor(90, 90, 90));
            for (std::size_t b = 0; b < bases.size(); ++b)
                if (baseInView[b])
                    painter.drawText(bases[b] + QPointF(7, 10), QString::fromStdString(book.Bases[b].Name));
        }
    }

    // Drawn after the other points and labels, so the selection is not hidden beneath them.
    if (FSelected >= 0) {
        const RawOccupation& o = book.Occupations[static_cast<std::size_t>(FSelected)];
        if (std::isfinite(o.X) && std::isfinite(o.Y)) {
            const QPointF s = ScreenOf(o.X, o.Y, size);
            if (o.Base >= 0 && std::isfinite(book.Bases[static_cast<std::size_t>(o.Base)].X)) {
                painter.setPen(QPen(QColor(220, 0, 0), 1.2, Qt::DashLine));
                // The base may be out of view; the clip then ends the dashed line at the edge.
                painter.drawLine(s, bases[static_cast<std::size_t>(o.Base)]);
            }
            painter.setPen(QPen(QColor(220, 0, 0), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(s, 8, 8);
            QFont font = painter.font();
            font.setBold(true);
            font.setPointSizeF(9);
            painter.setFont(font);
            painter.drawText(s + QPointF(10, -8), QString::fromStdString(o.Number));
        }
    }
}

void TMapView::PaintOverlay(QPainter& painter, const QSize& size) const {
    const auto& book = FBook->Book;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    // Size and weight are set afresh because PaintPoints may leave the painter with the bold font
    // of the selected number.
    font.setPointSizeF(8);
    font.setBold(false);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 2;

    // Legend: the symbols, then the days.
    const int shownDays = LegendDayCount(size);
    const bool moreDays = static_cast<int>(book.Days.size()) > shownDays;
    // Five fixed rows: three kinds of point, the base and the flag. One more is added for the
    // total when not all days fit.
    const int rows = 5 + shownDays + (moreDays ? 1 : 0);
    const QString flagText = FFlagged.empty() ? tr("przekroczenie") : tr("przekroczenie (%1)").arg(FFlagged.size());
    QRectF box(8, 8, 150, rows * line + 10);
    // The 30 covers the 24 pixels before the text and a small gap after it. The flag text carries
    // a count, so its width varies.
    for (const QString& text : {tr("punkt osnowy"), flagText})
        box.setWidth(std::max(box.width(), 30.0 + metrics.horizontalAdvance(text)));
    painter.setPen(QColor(180, 180, 180));
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRect(box);
    // y is the middle of a row, and each text adds about half the ascent to reach its baseline.
    double y = box.top() + 5 + line / 2.0;
    const QColor grey(120, 120, 120);
    const std::pair<RawPointKind, QString> kinds[] = {{RawPointKind::rpkDetail, tr("pikieta")},
                                                      {RawPointKind::rpkControl, tr("punkt osnowy")},
                                                      {RawPointKind::rpkBenchmark, tr("reper")}};
    for (const auto& [kind, name] : kinds) {
        DrawKindSymbol(painter, kind, QPointF(box.left() + 12, y), grey);
        // DrawKindSymbol leaves its own pen behind, so the text colour is set again in each row.
        painter.setPen(Qt::black);
        painter.drawText(QPointF(box.left() + 24, y + metrics.ascent() / 2.0 - 1), name);
        y += line;
    }
    painter.setPen(Qt::black);
    painter.setBrush(grey.lighter(150));
    painter.drawPolygon(Triangle(QPointF(box.left() + 12, y), 5.5));
    painter.drawText(QPointF(box.left() + 24, y + metrics.ascent() / 2.0 - 1), tr("baza"));
    y += line;
    painter.setPen(QPen(kFlagColour, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(box.left() + 12, y), 5, 5);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(box.left() + 24, y + metrics.ascent() / 2.0 - 1), flagText);
    y += line;
    for (int d = 0; d < shownDays; ++d) {
        DrawDaySwatch(painter, QRectF(box.left() + 7, y - 4, 10, 8), d);
        painter.setPen(Qt::black);
        const RawDay& day = book.Days[static_cast<std::size_t>(d)];
        const QString text = std::isfinite(day.Date) ? QString::fromStdString(RawStampText(day.Date).substr(0, 10))
                                                     : QString::fromStdString(day.Text);
        painter.drawText(QPointF(box.left() + 24, y + metrics.ascent() / 2.0 - 1), text);
        y += line;
    }
    if (moreDays)
        painter.drawText(QPointF(box.left() + 24, y + metrics.ascent() / 2.0 - 1),
                         tr("… razem dni: %1").arg(book.Days.size()));

    // Scale bar, bottom left.
    const double length = NiceLength(1.0 / FScale, 140);
    const double pixels = length * FScale;
    const QPointF origin(16, size.height() - 18);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(origin, origin + QPointF(pixels, 0));
    painter.drawLine(origin + QPointF(0, -5), origin + QPointF(0, 3));
    painter.drawLine(origin + QPointF(pixels, -5), origin + QPointF(pixels, 3));
    painter.drawText(origin + QPointF(0, -8), LengthText(length));

    // North arrow, top right: X (northing) points up.
    const QPointF tip(size.width() - 26, 14);
    QPolygonF arrow({tip, tip + QPointF(9, 26), tip + QPointF(0, 20), tip + QPointF(-9, 26)});
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRectF(tip.x() - 10, tip.y() + 27, 20, 16), Qt::AlignCenter, "N");
}

// Uses the same 8 point size as PaintOverlay, so that both reckon with matching row heights.
int TMapView::LegendDayCount(const QSize& size) const {
    if (!FBook)
        return 0;
    QFont font;
    font.setPointSizeF(8);
    const int line = QFontMetrics(font).height() + 2;
    // Below the five rows of symbols, above the scale bar; only as many
    // days as have a look of their own.
    const int room = (size.height() - 8 - 10 - 48) / line - 5 - 1;
    return std::clamp(std::min(room, DayLookCount), 0, static_cast<int>(FBook->Book.Days.size()));
}

void TMapView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch reports 120; finer devices send fractions of it, which zoom by a
    // matching part of 1.25.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const QPointF at = event->position();
    // Keep the plane position under the cursor where it is.
    const double y = FCentreY + (at.x() - width() / 2.0) / FScale;
    const double x = FCentreX - (at.y() - height() / 2.0) / FScale;
    // Clamped here as well as in SetView, because the new centre depends on the scale really used;
    // otherwise the map would slide at the zoom limits. With width 800, scale 2, centre Y 2000 and
    // the cursor at 600, y is 2100; at 2.5 the centre becomes 2100 - 200 / 2.5 = 2020, and y is
    // still at 600.
    const double scale = std::clamp(FScale * std::pow(1.25, steps), 1e-6, 1e5);
    SetView(scale, x + (at.y() - height() / 2.0) / scale, y - (at.x() - width() / 2.0) / scale);
    event->accept();
}

void TMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // FPressPosition stays fixed to tell a click from a drag at release, while FLastDrag follows
    // the pointer.
    FPressPosition = FLastDrag = event->position().toPoint();
    FDragging = true;
}

void TMapView::mouseMoveEvent(QMouseEvent* event) {
    if (!FDragging)
        return;
    const QPoint now = event->position().toPoint();
    const QPoint delta = now - FLastDrag;
    FLastDrag = now;
    // The ground follows the pointer: moving 10 pixels down at scale 2 raises the centre's X by 5
    // m.
    SetView(FScale, FCentreX + delta.y() / FScale, FCentreY - delta.x() / FScale);
}

void TMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !FDragging)
        return;
    FDragging = false;
    // A total movement of up to 3 pixels counts as a click, so (2, 1) selects and (2, 2) does not.
    // A click on empty ground keeps the selection.
    if ((event->position().toPoint() - FPressPosition).manhattanLength() <= 3) {
        const int occupation = OccupationAt(event->position());
        if (occupation >= 0) {
            // The selection is in place before the signal goes out, so receivers find the map up
            // to date.
            ShowOccupation(occupation);
            emit OccupationChosen(occupation);
        }
    }
}

void TMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FFitPending)
        FitAll();
}

void TMapView::ZoomIn() { SetView(FScale * kZoomStep, FCentreX, FCentreY); }

void TMapView::ZoomOut() { SetView(FScale / kZoomStep, FCentreX, FCentreY); }

// The arguments are fractions of the widget's size: 0.125 to the right at 800 pixels and scale 2
// moves the centre's Y by 50 m.
void TMapView::Pan(double right, double down) {
    SetView(FScale, FCentreX - down * height() / FScale, FCentreY + right * width() / FScale);
}

void TMapView::keyPressEvent(QKeyEvent* event) {
    constexpr double kPanStep = 0.125;
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus shares this key, so zooming in works without Shift.
    case Qt::Key_Equal:
        ZoomIn();
        break;
    case Qt::Key_Minus:
        ZoomOut();
        break;
    case Qt::Key_Home:
        FitAll();
        break;
    case Qt::Key_Left:
        Pan(-kPanStep, 0);
        break;
    case Qt::Key_Right:
        Pan(kPanStep, 0);
        break;
    case Qt::Key_Up:
        Pan(0, -kPanStep);
        break;
    case Qt::Key_Down:
        Pan(0, kPanStep);
        break;
    default:
        // Passes other keys on, so that the parent widget can still handle them.
        QWidget::keyPressEvent(event);
    }
}

} // namespace satrove
