#pragma once
// The map of a field book in the plane coordinates of the file (X northing
// up, Y easting right): detail points as dots, control points as squares,
// benchmarks as diamonds, bases as triangles, a thin line from each
// occupation to its base; coloured and filled by working day with a legend
// of every day that fits (36 days look apart); wheel zoom,
// drag pan, fit all, a scale bar and a north arrow. From the keyboard, + and
// − zoom about the centre, the arrow keys pan by an eighth of the view and
// Home fits the whole map. An occupation of a pair
// over a limit is ringed in red; the occupations of a chosen base are
// ringed too. The view is fitted to the plausible positions (a position far
// from all others is left out and listed in the summary).
//
// Level of detail keeps a redraw short at any zoom: with many points in
// view they are set as pixels of an image (no symbols, no base lines), and
// point numbers are drawn only when few enough points are in view to read
// them.

#include <QWidget>

#include <memory>
#include <vector>

namespace satrove {

struct TViewerBook;

class TMapView : public QWidget {
    Q_OBJECT
public:
    explicit TMapView(QWidget* parent = nullptr);

    void SetBook(std::shared_ptr<const TViewerBook> book);
    // The kinds of the points and the flags of the pairs changed (other
    // suffixes or limits).
    void RefreshKinds();
    // Occupations ringed as over a limit.
    int FlaggedCount() const { return static_cast<int>(FFlagged.size()); }

    // Paints the whole map into any painter (screen, image, SVG, PDF).
    void Paint(QPainter& painter, const QSize& size) const;

    // The view: pixels per metre and the plane position at the centre.
    double Scale() const { return FScale; }
    void SetView(double scale, double centreX, double centreY);
    double CentreX() const { return FCentreX; }
    double CentreY() const { return FCentreY; }

    // Points in view at the last paint, and whether their numbers were drawn.
    int VisibleCount() const { return FVisible; }
    bool LabelsShown() const { return FLabelsShown; }

    // How many days the legend lists in a picture of a size (every day that
    // fits, up to the number of distinct looks).
    int LegendDayCount(const QSize& size) const;

    // The occupation nearest to a widget position within `radius` pixels, or -1.
    int OccupationAt(const QPointF& position, double radius = 8) const;
    QPointF ScreenOf(double x, double y) const;

    int Selected() const { return FSelected; }
    int SelectedBase() const { return FSelectedBase; }

    // Above this many points in view: pixels instead of symbols.
    static constexpr int SymbolLimit = 20000;
    // At most this many point numbers are written.
    static constexpr int LabelLimit = 600;

public slots:
    void FitAll();
    void ZoomIn();
    void ZoomOut();
    // Moves the view by a fraction of its width and height (positive: the
    // map moves left and up under the window, showing more east and south).
    void Pan(double right, double down);
    // Shows an occupation: marks it and brings it into view.
    void ShowOccupation(int occupation);
    // Shows a base and rings its occupations (-1: none).
    void ShowBase(int base);

signals:
    void OccupationChosen(int occupation);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct MapPoint {
        double X, Y;
        int Occupation;
        int Colour; // day colour index, or -1 before the first day
    };
    void PaintPoints(QPainter& painter, const QSize& size) const;
    void PaintOverlay(QPainter& painter, const QSize& size) const;
    QPointF ScreenOf(double x, double y, const QSize& size) const;

    std::shared_ptr<const TViewerBook> FBook;
    std::vector<MapPoint> FPoints;
    std::vector<int> FFlagged; // occupations over a limit with a position
    double FScale = 1;
    double FCentreX = 0;
    double FCentreY = 0;
    int FSelected = -1;
    int FSelectedBase = -1;
    bool FFitPending = false;
    QPoint FPressPosition;
    QPoint FLastDrag;
    bool FDragging = false;
    mutable int FVisible = 0;
    mutable bool FLabelsShown = false;
};

} // namespace satrove
