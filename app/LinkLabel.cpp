/*
 * Turns a label into a link by joining a scheme prefix to the stored address at each click and
 * handing the result to the shell action. Qt's release, enter and leave events feed the public
 * handlers, which callers can also invoke directly. Hovering recolours the text through the style
 * sheet.
 */
#include "app/LinkLabel.h"

#include "appcore/ExecuteFile.h"
#include "points/MessageTexts.h"
#include "points/UserMessages.h"

#include <QMouseEvent>

#include <utility>

namespace satrove {

TRUrllabel::TRUrllabel(QWidget* parent, ShellAction shell) : QLabel(parent), FShell(std::move(shell)) {
    setCursor(Qt::PointingHandCursor);
    SetFontColor(Qt::blue);
}

void TRUrllabel::SetURL(const QString& url) {
    if (url != FURL)
        FURL = url;
}

void TRUrllabel::SetMailSubject(const QString& subject) {
    // The type must be Mail before a subject is set; otherwise the old subject stays.
    if (FUrlType != Mail) {
        Messages().Information(Fill(msg::MailSubjectOnly));
        return;
    }
    FMailSubject = subject;
}

QString TRUrllabel::Address() const {
    switch (FUrlType) {
    case Http:
        return "http://" + FURL;
    case Mail:
        return "mailto:" + FURL + "?Subject=" + FMailSubject;
    case Ftp:
        return "ftp://" + FURL;
    case Custom:
        break;
    }
    // The custom prefix is used as given, so it must carry its own separator: "tel:" and "123"
    // give "tel:123".
    return FCustomUrlType + FURL;
}

void TRUrllabel::Click() { ExecuteFile(Address().toStdString(), {}, {}, ShowCommand::ShowNormal, FShell); }

void TRUrllabel::CMMouseEnter() {
    if (FDetectMouse)
        SetFontColor(FActiveColor);
    // The signal goes out even when hover colouring is off.
    emit OnMouseEnter(this);
}

void TRUrllabel::CMMouseLeave() {
    if (FDetectMouse)
        SetFontColor(Qt::blue);
    emit OnMouseLeave(this);
}

void TRUrllabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label before release opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

void TRUrllabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    CMMouseEnter();
}

void TRUrllabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    CMMouseLeave();
}

void TRUrllabel::SetFontColor(const QColor& color) {
    FFontColor = color;
    // The label's own style sheet wins over the application's, so the link
    // keeps its colours under any look.
    setStyleSheet(QString("QLabel { color: %1; text-decoration: underline; }").arg(color.name()));
}

} // namespace satrove
