#pragma once
// The viewer window's views, each found by the object name the window gives
// it.

#include "viewer/MapView.h"
#include "viewer/OccupationTable.h"
#include "viewer/PlotsView.h"
#include "viewer/SummaryPanel.h"
#include "viewer/TimelineView.h"
#include "viewer/ViewerWindow.h"

#include "gui/WindowControls.h"

#include <QMenu>
#include <QProgressDialog>
#include <QTableWidget>

namespace satrove::test {

struct ViewerWindowControls {
    explicit ViewerWindowControls(const TViewerWindow& window) : window(window) {}

    const TViewerWindow& window;
    TMapView* Map = Control<TMapView>(window, "MapView");
    TTimelineView* Timeline = Control<TTimelineView>(window, "TimelineView");
    TPlotsView* Plots = Control<TPlotsView>(window, "PlotsView");
    TOccupationTable* Table = Control<TOccupationTable>(window, "OccupationTable");
    TSummaryPanel* Summary = Control<TSummaryPanel>(window, "SummaryPanel");
    QTableWidget* Problems = Control<QTableWidget>(window, "ProblemsTable");
    QMenu* RecentMenu = Control<QMenu>(window, "RecentMenu");
};

// The progress dialog of the file being opened, or null. A dialog of an
// earlier opening may wait for its deletion until the events are next
// processed: the newest one is the current one.
inline QProgressDialog* OpenProgress(const TViewerWindow& window) {
    const auto dialogs = window.findChildren<QProgressDialog*>("OpenProgress", Qt::FindDirectChildrenOnly);
    return dialogs.isEmpty() ? nullptr : dialogs.back();
}

} // namespace satrove::test
