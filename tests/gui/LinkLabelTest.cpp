// The link label: the address of each link type, the mail-subject rule and
// the colours while the mouse is over it.

#include "app/LinkLabel.h"
#include "appcore/ExecuteFile.h"
#include "points/UserMessages.h"

#include "RecordingShell.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace satrove {
namespace {

using test::RecordingShell;

// One label is taken through the types in turn, so each address must be rebuilt from the current
// type and not kept from an earlier one. An empty custom prefix leaves the URL as it was given.
TEST(TRUrllabel, BuildsTheAddressOfEachLinkType) {
    TRUrllabel label;
    label.SetURL("www.halvane.pl");
    EXPECT_EQ(label.UrlType(), TRUrllabel::Http);
    EXPECT_EQ(label.Address(), "http://www.halvane.pl");
    label.SetUrlType(TRUrllabel::Ftp);
    EXPECT_EQ(label.Address(), "ftp://www.halvane.pl");
    label.SetUrlType(TRUrllabel::Custom);
    label.SetCustomUrlType("https://");
    EXPECT_EQ(label.Address(), "https://www.halvane.pl");
    label.SetCustomUrlType("");
    EXPECT_EQ(label.Address(), "www.halvane.pl");
    label.SetUrlType(TRUrllabel::Mail);
    label.SetURL("biuro@halvane.pl");
    // The subject can be set only after the type is Mail, otherwise it is refused. Its space goes
    // into the address unescaped.
    label.SetMailSubject("Pikometr 2021");
    EXPECT_EQ(label.Address(), "mailto:biuro@halvane.pl?Subject=Pikometr 2021");
}

TEST(TRUrllabel, MailSubjectOnAnotherTypeIsRefusedWithAMessage) {
    RecordingMessages messages;
    // While this object lives, messages go to the recorder, so the test can read the refusal.
    ScopedMessages scope(messages);
    TRUrllabel label;
    label.SetMailSubject("Temat");
    EXPECT_TRUE(label.MailSubject().isEmpty());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Must be only on MAIL type");
}

TEST(TRUrllabel, ClickOpensTheAddressWithTheDesktop) {
    RecordingShell shell;
    TRUrllabel label(nullptr, shell.Action());
    label.setText("www.halvane.pl");
    label.SetURL("www.halvane.pl");
    label.resize(200, 20);
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].file, "http://www.halvane.pl");
    EXPECT_TRUE(shell.requests[0].arguments.empty());
    // A right click must not open anything, so the count stays at the one request made by the left
    // click.
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(shell.requests.size(), 1u);
}

TEST(TRUrllabel, ColoursFollowTheMouseAndNotify) {
    TRUrllabel label;
    EXPECT_EQ(label.FontColor(), QColor(Qt::blue));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    int entered = 0;
    int left = 0;
    // The comparison adds 1 only when the sender is this label, so the counter checks the argument
    // as well as the number of signals.
    QObject::connect(&label, &TRUrllabel::OnMouseEnter, [&](QObject* sender) { entered += sender == &label; });
    QObject::connect(&label, &TRUrllabel::OnMouseLeave, [&](QObject* sender) { left += sender == &label; });
    label.SetActiveColor(Qt::darkGreen);
    label.CMMouseEnter();
    EXPECT_EQ(label.FontColor(), QColor(Qt::darkGreen));
    label.CMMouseLeave();
    EXPECT_EQ(label.FontColor(), QColor(Qt::blue));
    // Turning detection off stops the colour change but not the signal: the second entry leaves
    // the text blue, yet the count rises to 2. The label was left only once, so that count stays
    // at 1.
    label.SetDetectMouse(false);
    label.CMMouseEnter();
    EXPECT_EQ(label.FontColor(), QColor(Qt::blue));
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(left, 1);
}

} // namespace
} // namespace satrove
