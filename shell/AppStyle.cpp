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

QPalette AppPalette() {
    // The style sheet's colours; every role a widget may paint text or a
    // surface with is set, so none is left to the desktop.
    const QColor text("#1b2a41");
    const QColor disabledText("#7d889b");
    QPalette palette;
    const struct {
        QPalette::ColorRole role;
        QColor color;
    } roles[] = {{QPalette::Window, QColor("#eaf0f8")},
                 {QPalette::WindowText, text},
                 {QPalette::Base, QColor("#ffffff")},
                 {QPalette::AlternateBase, QColor("#f4f7fc")},
                 {QPalette::Text, text},
                 {QPalette::PlaceholderText, QColor("#5a6880")},
                 {QPalette::Button, QColor("#e3ebf6")},
                 {QPalette::ButtonText, text},
                 {QPalette::BrightText, QColor("#ffffff")},
                 {QPalette::ToolTipBase, QColor("#fbfcfe")},
                 {QPalette::ToolTipText, text},
                 {QPalette::Light, QColor("#ffffff")},
                 {QPalette::Midlight, QColor("#dce6f3")},
                 {QPalette::Mid, QColor("#a9bcd8")},
                 {QPalette::Dark, QColor("#6f8bb8")},
                 {QPalette::Shadow, QColor("#3a4a66")},
                 {QPalette::Highlight, QColor("#2f5ea8")},
                 {QPalette::HighlightedText, QColor("#ffffff")},
                 {QPalette::Link, QColor("#1f4f9e")},
                 {QPalette::LinkVisited, QColor("#5b3a99")}};
    for (const auto& [role, color] : roles)
        palette.setColor(role, color);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor("#eef1f6"));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor("#a9bad4"));
    return palette;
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
    // The sheet sets the text colour; the palette sets the surfaces behind
    // it everywhere the sheet does not, whatever the desktop's palette.
    QApplication::setPalette(AppPalette());
    application.setStyleSheet(styleSheet);
    return true;
}

bool ApplyAppStyle(QApplication& application) { return ApplyStyleSheet(application, AppStyleSheet()); }

} // namespace satrove
