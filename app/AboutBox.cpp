/*
 * Builds and runs the about dialog with fixed pixel geometry instead of layouts. ShowAboutBox
 * creates the dialog and enters a modal loop; the constructor has by then made the widgets and
 * ended in SetInfoBoxVisible(false), which fixes the window size. The show event then calls
 * FormShow to fill in the language-dependent texts and centres the window. OKButtonClick accepts
 * the dialog, which ends the modal loop.
 */
#include "app/AboutBox.h"

#include "app/LinkLabel.h"
#include "app/Translation.h"
#include "appcore/AppIdentity.h"
#include "appcore/GeneralErrorHandler.h"
#include "points/UserMessages.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace satrove {

namespace {
constexpr int kClientWidth = 387;
constexpr int kClientHeightWithInfo = 323;
constexpr int kClientHeightWithoutInfo = 223;
constexpr int kPanelHeightWithInfo = 263;
constexpr int kPanelHeightWithoutInfo = 163;
// The OK button sits this far below the panel's top edge plus its height.
constexpr int kButtonGap = 19;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font;
    font.setFamilies({"MS Sans Serif", "Tahoma", "Liberation Sans", "DejaVu Sans"});
    font.setPointSize(8);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 371, 161);

    ProductName = new QLabel(Panel1);
    ProductName->setObjectName("ProductName");
    ProductName->setAlignment(Qt::AlignCenter);
    // Copying the dialog font keeps its family list; the pixel size set next replaces the copied
    // point size.
    QFont productFont = font;
    productFont.setPixelSize(16);
    productFont.setBold(true);
    ProductName->setFont(productFont);
    ProductName->setGeometry(8, 8, 353, 24);

    Copyright = new QLabel(Panel1);
    Copyright->setObjectName("Copyright");
    Copyright->setAlignment(Qt::AlignCenter);
    Copyright->setGeometry(8, 64, 353, 18);

    RUrllabel1 = new TRUrllabel(Panel1);
    RUrllabel1->setObjectName("RUrllabel1");
    RUrllabel1->setAlignment(Qt::AlignCenter);
    RUrllabel1->SetUrlType(TRUrllabel::Custom);
    RUrllabel1->SetCustomUrlType(QString());
    // Taller than the design's 13 pixels: fonts standing in for the
    // design's font need the room for their descenders.
    RUrllabel1->setGeometry(8, 134, 353, 18);

    InfoBox = new QPlainTextEdit(Panel1);
    InfoBox->setObjectName("InfoBox");
    InfoBox->setReadOnly(true);
    InfoBox->setFrameStyle(QFrame::NoFrame);
    InfoBox->setBackgroundRole(QPalette::Window);
    InfoBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoBox->setGeometry(8, 155, 345, 90);
    InfoBox->hide();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    OKButton->setGeometry(136, 183, 113, 34);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    // Must stay last: it uses Panel1, InfoBox and OKButton, and it is the only step that gives the
    // window its size. It also changes the panel's height from 161 to 163.
    SetInfoBoxVisible(false);
}

// With the box shown, the panel is 263 high and the button moves to 263 + 19 = 282; being 34 high
// it ends at 316, inside the 323 of the window. Without the box the same sum gives 182 and 216
// inside 223.
void TAboutBox::SetInfoBoxVisible(bool visible) {
    FInfoBoxVisible = visible;
    InfoBox->setVisible(visible);
    const int panelHeight = visible ? kPanelHeightWithInfo : kPanelHeightWithoutInfo;
    Panel1->resize(Panel1->width(), panelHeight);
    OKButton->move(OKButton->x(), panelHeight + kButtonGap);
    setFixedSize(kClientWidth, visible ? kClientHeightWithInfo : kClientHeightWithoutInfo);
}

void TAboutBox::FormShow() {
    // Translation comes first, so the texts assigned below are the ones that remain; without a
    // language object they are still set.
    if (TLanguage* language = Language())
        language->Translate();
    setWindowTitle(FromUtf8(LocalizedMessage("About...", "O programie...")));
    ProductName->setText(FromUtf8(AppIdentity().ProductLine()));
    Copyright->setText(QStringLiteral("© 2020 Halvane"));
    const QString address = FromUtf8(MakerWebAddress());
    RUrllabel1->setText(address);
    RUrllabel1->SetURL(address);
}

void TAboutBox::OKButtonClick() { accept(); }

void TAboutBox::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not refill the texts or move a window the user has placed.
    if (!event->spontaneous()) {
        Guarded([this] { FormShow(); });
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void ShowAboutBox(QWidget* parent) {
    TAboutBox box(parent);
    box.exec();
}

} // namespace satrove
