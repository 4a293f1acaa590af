#include "shell/AppStyle.h"

#include "points/MessageTexts.h"
#include "points/UserMessages.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QStyleFactory>
#include <QWidget>

// The resources live in a static library; they must be registered by name.
static void InitSatroveResources() { Q_INIT_RESOURCE(satrove); }

namespace satrove {

namespace {
const char* const kStyleSheetPath = ":/satrove/sapphire.qss";

// Qt reports a style sheet it cannot parse only as a warning on its log;
// the warning is caught while the sheet is tried on a scratch widget.
bool gParseFailed = false;
QtMessageHandler gPreviousHandler = nullptr;

void CatchParseWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains("Could not parse"))
        gParseFailed = true;
    else if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

bool StyleSheetParses(const QString& styleSheet) {
    gParseFailed = false;
    gPreviousHandler = qInstallMessageHandler(CatchParseWarning);
    {
        QWidget probe;
        probe.setStyleSheet(styleSheet);
        probe.ensurePolished();
    }
    qInstallMessageHandler(gPreviousHandler);
    gPreviousHandler = nullptr;
    return !gParseFailed;
}
} // namespace

QFont AppFont() {
    QFont font;
    font.setPointSize(8);
    // A wider face (DejaVu Sans, the usual Linux default) is taken in its
    // condensed cut, so that every caption fits the fixed-size window.
    for (const char* family : {"Tahoma", "Liberation Sans", "Arimo", "Arial", "DejaVu Sans Condensed"}) {
        if (QFontDatabase::hasFamily(family)) {
            font.setFamily(family);
            return font;
        }
    }
    font.setStretch(QFont::SemiCondensed);
    return font;
}

QString AppStyleSheet() {
    InitSatroveResources();
    QFile file(kStyleSheetPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool ApplyStyleSheet(QApplication& application, const QString& styleSheet) {
    if (styleSheet.trimmed().isEmpty() || !StyleSheetParses(styleSheet)) {
        Messages().Error(Fill(msg::StyleFailed));
        return false;
    }
    // The sheet is drawn over Fusion, which looks the same on every desktop.
    if (QStyle* fusion = QStyleFactory::create("Fusion"))
        application.setStyle(fusion);
    QApplication::setFont(AppFont());
    application.setStyleSheet(styleSheet);
    return true;
}

bool ApplyAppStyle(QApplication& application) { return ApplyStyleSheet(application, AppStyleSheet()); }

} // namespace satrove
