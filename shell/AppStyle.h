#pragma once
// The program's look: a calm sapphire style sheet held in the program's own
// resources, applied to the whole application at start-up with a palette of
// the same colours, so that text keeps its contrast whatever palette the
// desktop sets (a dark one included).

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace satrove {

// Tahoma 8 points where it exists, else a sans-serif of about its width.
QFont AppFont();

// The colours of the look as a whole palette: dark navy text on pale
// blue-grey and white surfaces, for windows, dialogs, popups, menus,
// tooltips, tables and docks alike.
QPalette AppPalette();

// The style sheet from the resources; empty when it is missing.
QString AppStyleSheet();

// Applies the look: the style sheet over the Fusion style, AppPalette() in
// place of the desktop's palette, and AppFont()
// as the font of every window (a style sheet does not pass a window's own
// font on to its controls). When it cannot be applied (missing or unreadable style
// sheet), says so in an error box and leaves the default look; answers
// whether the look was applied.
bool ApplyAppStyle(QApplication& application);

// Applies `styleSheet` the same way (tests give broken sheets).
bool ApplyStyleSheet(QApplication& application, const QString& styleSheet);

} // namespace satrove
