// The point grid's import as the window runs it: the fuzz input is the CSV
// file; its first byte chooses the import options and whether column 0
// shows row numbers. After the import every cell is shown as the grid shows
// it (the format characters of the titles come from the file), and the grid
// is exported and imported again.

#include "FuzzInputFile.h"
#include "pointgrid/TKvGrid.h"
#include "points/UserMessages.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Never destroyed: the process ends without tearing Qt down.
QApplication* gApplication = nullptr;

} // namespace

// Font and platform caches that Qt's libraries keep until the process ends
// are not leaks of the code under test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libQt6\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gApplication = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const std::string path = satrove::fuzz::WriteInputFile("grid.csv", data + 1, size - 1);
    const QString file = QString::fromStdString(path);

    satrove::RecordingMessages messages;
    satrove::ScopedMessages scope(messages);
    satrove::TKvGrid grid(3, 3);
    grid.SetRowIndexDisplay((options & 4) != 0);
    grid.SetCells(1, 0, QStringLiteral("X3z  X"));
    grid.SetCells(1, 1, QStringLiteral("12,5"));
    if (!grid.ReadCSV2(file, (options & 1) != 0, (options & 2) != 0)) {
        if (messages.entries.size() != 1)
            std::abort(); // a refused file is reported once
        return 0;
    }
    if (grid.rowCount() < 2 || grid.columnCount() < 1)
        std::abort();
    for (int row = 0; row < grid.rowCount() && row < 64; ++row)
        for (int col = 0; col < grid.columnCount() && col < 32; ++col)
            grid.DspStr(col, row);
    grid.ColIndexByTitle(QStringLiteral("X"));

    const QString exported = QString::fromStdString((satrove::fuzz::FuzzFolder() / "export.csv").string());
    if (!grid.WriteCSV(exported, (options & 8) != 0, (options & 16) != 0))
        std::abort();
    satrove::TKvGrid again(3, 3);
    again.SetRowIndexDisplay(grid.RowIndexDisplay());
    if (!again.ReadCSV(exported))
        std::abort();
    return 0;
}
