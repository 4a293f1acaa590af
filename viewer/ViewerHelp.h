#pragma once
// "Pomoc → Instrukcja": the user manual, carried in the program, shown in a
// window of its own and opened at the viewer's chapter.

#include <QString>

class QTextBrowser;
class QWidget;

namespace satrove {

// The heading of the viewer's chapter in the manual.
QString ViewerChapterTitle();

// Shows the manual (a window owned by `parent`, reused when already open)
// with the viewer's chapter at the top; answers its text browser.
QTextBrowser* ShowViewerManual(QWidget* parent);

} // namespace satrove
