#pragma once
// A text label that acts as a hyperlink: blue and underlined, a hand cursor,
// another colour while the mouse is over it, and a click opens the address.

#include "appcore/ExecuteFile.h"

#include <QColor>
#include <QLabel>

namespace satrove {

class TRUrllabel : public QLabel {
    Q_OBJECT

public:
    enum TUrlType { Http, Mail, Ftp, Custom };

    // A click opens the address with `shell` (empty: the desktop).
    explicit TRUrllabel(QWidget* parent = nullptr, ShellAction shell = {});

    TUrlType UrlType() const { return FUrlType; }
    void SetUrlType(TUrlType type) { FUrlType = type; }

    // The address without its scheme.
    const QString& URL() const { return FURL; }
    void SetURL(const QString& url);

    // The scheme prefix used with Custom.
    const QString& CustomUrlType() const { return FCustomUrlType; }
    void SetCustomUrlType(const QString& prefix) { FCustomUrlType = prefix; }

    // Only a Mail link has a subject; setting it on another type is refused
    // with a message.
    const QString& MailSubject() const { return FMailSubject; }
    void SetMailSubject(const QString& subject);

    QColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(const QColor& color) { FActiveColor = color; }

    bool DetectMouse() const { return FDetectMouse; }
    void SetDetectMouse(bool detect) { FDetectMouse = detect; }

    // The colour the text is drawn in now.
    QColor FontColor() const { return FFontColor; }

    // The full address a click opens.
    QString Address() const;

    // Opens the address with the desktop's default program (or the label's
    // shell action).
    void Click();

    // The mouse entering or leaving, as the window system reports them.
    void CMMouseEnter();
    void CMMouseLeave();

signals:
    void OnMouseEnter(QObject* sender);
    void OnMouseLeave(QObject* sender);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetFontColor(const QColor& color);

    TUrlType FUrlType = Http;
    QString FURL;
    QString FCustomUrlType;
    QString FMailSubject;
    QColor FActiveColor = Qt::red;
    QColor FFontColor = Qt::blue;
    bool FDetectMouse = true;
    ShellAction FShell;
};

} // namespace satrove
