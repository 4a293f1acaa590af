#pragma once
// The about window: the product line, the copyright, the maker's web address
// as a link, an optional box of free text and an OK button.

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace satrove {

class TRUrllabel;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    bool InfoBoxVisible() const { return FInfoBoxVisible; }
    // Shows or hides the free-text box and resizes the window to suit.
    void SetInfoBoxVisible(bool visible);

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* Copyright;
    TRUrllabel* RUrllabel1;
    QPlainTextEdit* InfoBox;
    QPushButton* OKButton;

    // Fills the texts; runs when the window is shown.
    void FormShow();
    void OKButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool FInfoBoxVisible = false;
};

// Creates the about window, shows it modally and frees it.
void ShowAboutBox(QWidget* parent = nullptr);

} // namespace satrove
