// The about window: its texts and the two sizes of the free-text box.

#include "app/AboutBox.h"
#include "app/LinkLabel.h"
#include "app/TUpdatesChecker.h"
#include "app/Translation.h"
#include "appcore/AppIdentity.h"
#include "appcore/AppIni.h"

#include "TestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace satrove {
namespace {

TEST(AppIdentity, NamesTheProgramAndItsVersions) {
    const TAppIdentity& id = AppIdentity();
    EXPECT_EQ(id.ProductLine(), "Satrove 2021");
    EXPECT_EQ(id.AppInternalName, "pikometr1");
    EXPECT_EQ(id.AppInternalVersion, 2021.0);
    // The value counts days from 30 December 1899: 1 January 2021 is 44197, and 17 days less gives
    // 44180.
    EXPECT_EQ(id.AppReleaseDate, 44180); // 15 December 2020
}

TEST(TAboutBox, ShowsTheProductLineCopyrightAndWebAddress) {
    TAboutBox box;
    box.show();
    EXPECT_EQ(box.windowTitle(), "O programie...");
    EXPECT_EQ(box.ProductName->text(), "Satrove 2021");
    EXPECT_TRUE(box.Copyright->text().contains(QStringLiteral("© 2020")));
    const QString address = QString::fromStdString(MakerWebAddress());
    EXPECT_EQ(box.RUrllabel1->text(), address);
    EXPECT_EQ(box.RUrllabel1->URL(), address);
    EXPECT_EQ(box.RUrllabel1->UrlType(), TRUrllabel::Custom);
    // An address that the desktop can open as it stands.
    EXPECT_EQ(box.RUrllabel1->Address(), address);
    EXPECT_TRUE(address.startsWith("https://"));
    EXPECT_TRUE(box.OKButton->isDefault());
    // This must come after show(): Qt reports a child of a hidden window as not visible, so before
    // it the check would pass whatever state the box was in.
    EXPECT_FALSE(box.InfoBox->isVisible());
}

// A deployment names its own maker's address in the settings file: the about
// window links it and the update check asks its host; blank or absent, the
// built-in address serves both.
TEST(TAboutBox, TheMakersAddressIsASetting) {
    test::TempDir dir;
    SetProgramPath(dir.File("satrove"));
    const struct {
        std::string setting;
        std::string address;
    } cases[] = {
        {"", DefaultMakerWebAddress},
        {"[setup]\r\nMakerWebAddress=   \r\n", DefaultMakerWebAddress},
        {"[setup]\r\nMakerWebAddress=https://geodezja.example.pl\r\n", "https://geodezja.example.pl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Each pass replaces the whole settings file before the address is read and the window
        // built, so no key carries over from the previous case.
        test::WriteFile(dir.File("satrove.ini"), c.setting);
        EXPECT_EQ(MakerWebAddress(), c.address);
        TAboutBox box;
        box.show();
        EXPECT_EQ(box.RUrllabel1->text().toStdString(), c.address);
        EXPECT_EQ(box.RUrllabel1->Address().toStdString(), c.address);
        const std::string host = c.address.substr(c.address.find("://") + 3);
        EXPECT_EQ(TUpdatesChecker::DefaultUpdateBaseAddress(), "https://" + host + "/download/upd/");
    }
    // The update folder set of its own still wins over the maker's host.
    test::WriteFile(dir.File("satrove.ini"), "[setup]\r\nMakerWebAddress=https://geodezja.example.pl\r\n"
                                             "[Updates]\r\nUpdateBaseAddress=https://aktualizacje.example/upd/\r\n");
    // The checker is created after the file is written, and the configured folder is expected
    // unchanged, with no "/download/upd/" added.
    EXPECT_EQ(TUpdatesChecker(nullptr).UpdateBaseAddress, "https://aktualizacje.example/upd/");
    // The program path outlives this test, so it is reset for those that follow. A failed EXPECT
    // does not end the test, so this line is still reached.
    SetProgramPath("");
}

TEST(TAboutBox, KeepsItsPolishTextsWithTheProgramsTranslationComponent) {
    CreateLanguage();
    {
        TAboutBox box;
        box.show();
        EXPECT_EQ(box.windowTitle(), "O programie...");
        EXPECT_EQ(box.ProductName->text(), "Satrove 2021");
    }
    // The inner block has already destroyed the window, so it never outlives the translation
    // component.
    DestroyLanguage();
}

TEST(TAboutBox, InfoBoxVisibleResizesTheWindow) {
    TAboutBox box;
    EXPECT_EQ(box.size(), QSize(387, 223));
    box.SetInfoBoxVisible(true);
    box.show();
    EXPECT_TRUE(box.InfoBox->isVisible());
    // Opening the box adds 100 pixels of height, 223 to 323; the panel grows and the button moves
    // down by the same 100.
    EXPECT_EQ(box.size(), QSize(387, 323));
    EXPECT_EQ(box.Panel1->height(), 263);
    EXPECT_EQ(box.OKButton->y(), 282);
    box.SetInfoBoxVisible(false);
    EXPECT_FALSE(box.InfoBox->isVisible());
    EXPECT_EQ(box.size(), QSize(387, 223));
    EXPECT_EQ(box.Panel1->height(), 163);
    EXPECT_EQ(box.OKButton->y(), 182);
}

TEST(TAboutBox, OkClosesTheModalWindow) {
    TAboutBox box;
    // The click is queued before exec() blocks and is delivered by the dialog's own event loop;
    // without it exec() would wait for a user.
    QTimer::singleShot(0, &box, [&box] { box.OKButton->click(); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

} // namespace
} // namespace satrove
