// The update check against real web servers on 127.0.0.1: plain HTTP and
// HTTPS with a certificate authority made by the test (trusted by the test
// alone), and a self-signed server that must be refused.

#include "TestSupport.h"
#include "app/DownloadFile.h"
#include "app/TUpdatesChecker.h"
#include "appcore/AppIdentity.h"
#include "appcore/AppIni.h"
#include "appcore/UpdateInfo.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ the web server

std::string MakeTempFileNameIn(const test::TempDir& dir) { return CreateUniqueFile(dir.Path().string(), "upd-"); }

// One prepared answer. All constructor arguments have defaults because FPages[path] creates an
// empty Page before the real one is assigned to it.
struct Page {
    Page(int status_ = 200, QByteArray body_ = {}, bool sendLength_ = true, QByteArray location_ = {})
        : status(status_), body(std::move(body_)), sendLength(sendLength_), location(std::move(location_)) {}
    int status;
    QByteArray body;
    bool sendLength;     // without it the body ends when the connection closes
    QByteArray location; // a redirect's target
};

// A small HTTP/1.1 server: one request per connection, answered from a table
// of pages; every request line is recorded.
class TestWebServer {
public:
    // Plain HTTP without `tls`; HTTPS with it.
    explicit TestWebServer(const std::optional<QSslConfiguration>& tls = std::nullopt) {
        // QSslServer derives from QTcpServer, so both kinds fit the same pointer and the rest of
        // the class need not know which one it has.
        if (tls) {
            auto* server = new QSslServer;
            // Set before listen(), so no connection can arrive while the server has no
            // certificate.
            server->setSslConfiguration(*tls);
            FServer.reset(server);
        } else {
            FServer = std::make_unique<QTcpServer>();
        }
        // With TLS this signal comes after the handshake has succeeded. A client that refuses the
        // certificate therefore never gets as far as Accept, and Requests stays empty.
        QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, FServer.get(), [this] {
            // One signal may stand for several waiting connections, so the queue is emptied until
            // it gives null.
            while (QTcpSocket* socket = FServer->nextPendingConnection())
                Accept(socket);
        });
        // No port is given, so the system picks a free one and several servers can run side by
        // side. ADD_FAILURE is used because the ASSERT macros cannot be used in a constructor.
        if (!FServer->listen(QHostAddress::LocalHost))
            ADD_FAILURE() << "cannot listen: " << FServer->errorString().toStdString();
    }

    // Serving a path again replaces its page, so a test can publish a newer version while the
    // server runs.
    void Serve(const QByteArray& path, Page page) { FPages[path] = std::move(page); }

    std::string Url(const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(FServer->serverPort()) + "/download/upd/";
    }

    // "GET /download/upd/pikometr1.upd", in order of arrival.
    QStringList Requests;

private:
    // The server lives in the test's own thread and works through signals, so it answers only
    // while that thread runs its event loop. A client call that blocked the thread without
    // processing events would wait for an answer that cannot come.
    void Accept(QTcpSocket* socket) {
        socket->setParent(FServer.get());
        // A request may arrive in several pieces, so they are gathered here. The lambda shares
        // ownership of the buffer, which goes away together with the socket's connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // The blank line ends the header. Requests with a body are not expected, so nothing
            // after it is looked at.
            const auto end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // "GET /download/upd/x.upd HTTP/1.1" gives the method in words[0] and the path in
            // words[1].
            const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
            // The words are copies, so the buffer can be emptied; data that still arrives is then
            // not taken for the same request again.
            buffer->clear();
            if (words.size() < 2)
                return socket->disconnectFromHost();
            // Recorded before the page is looked up, so requests for missing pages are listed too.
            Requests << QString::fromLatin1(words[0] + ' ' + words[1]);
            Answer(socket, words[0], words[1]);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void Answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& path) {
        // A path without a page gets a 404, which is how the tests make an address "missing"
        // simply by not serving it.
        const Page page = FPages.value(path, Page{404, "nie ma", true});
        QByteArray response = "HTTP/1.1 " + QByteArray::number(page.status) + (page.status == 200 ? " OK" : " Error") +
                              "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        if (!page.location.isEmpty())
            response += "Location: " + page.location + "\r\n";
        // Left out, the client cannot know the size in advance and has to count the bytes as they
        // come.
        if (page.sendLength)
            response += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
        response += "\r\n";
        // HEAD gets the same header, including the length of the body, but not the body itself.
        if (method != "HEAD")
            response += page.body;
        socket->write(response);
        // Qt closes the connection after the pending bytes are written, so the answer is not cut
        // short. The closing also marks the end of a body sent without a length.
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> FServer;
    QMap<QByteArray, Page> FPages;
};

// ------------------------------------------------------------ certificates

// A certificate authority, a server certificate it signed for 127.0.0.1, and
// a self-signed server certificate, all made by openssl for this run only.
class TestCertificates {
public:
    // Makes all files at once. A failure is kept in FError instead of being reported here; the
    // fixture's SetUp checks it, so each HTTPS test then fails with the message of the openssl
    // command.
    TestCertificates() {
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty()) {
            FError = "the openssl command is missing (scripts/install-deps.sh installs it)";
            return;
        }
        const auto run = [&](const QStringList& arguments) {
            QProcess process;
            process.setWorkingDirectory(QString::fromStdString(FDir.Path().string()));
            process.start(openssl, arguments);
            // A command that runs longer than a minute counts as failed, just like one with a
            // non-zero exit code.
            if (!process.waitForFinished(60000) || process.exitCode() != 0) {
                FError = "openssl " + arguments.join(' ').toStdString() + ": " +
                         process.readAllStandardError().toStdString();
                return false;
            }
            return true;
        };
        test::WriteFile(FDir.File("server.ext"), "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                                 "extendedKeyUsage=serverAuth\n"
                                                 "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        // "-nodes" leaves the private keys unencrypted, so ServerConfiguration can load them
        // without a passphrase.
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // The order matters: the authority's key and certificate must exist before the server's
        // request can be signed with them. The && chain stops at the first failure, so FError
        // keeps the message of the command that caused it.
        run(QStringList{"req", "-x509"} + ec +
            QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Satrove test authority",
                        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}) &&
            run(QStringList{"req"} + ec +
                QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
            run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                 "server.pem", "-days", "2", "-extfile", "server.ext"}) &&
            run(QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
                            "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    }

    const std::string& Error() const { return FError; }

    QSslCertificate Authority() const { return Certificate("ca.pem"); }

    // The server side of a TLS connection with the named certificate ("server" or "self").
    QSslConfiguration ServerConfiguration(const std::string& name) const {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(Certificate(name + ".pem"));
        // QSslKey has to be told the algorithm; Ec matches the "ec" keys requested above. The key
        // must also belong to the certificate, hence the shared base name.
        tls.setPrivateKey(QSslKey(QByteArray::fromStdString(test::ReadFile(FDir.File(name + ".key"))), QSsl::Ec));
        // Concerns the clients of this server: they are not asked for a certificate. Whether the
        // server's own certificate is accepted is up to the client.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        return tls;
    }

private:
    QSslCertificate Certificate(const std::string& file) const {
        const auto list = QSslCertificate::fromPath(QString::fromStdString(FDir.File(file)));
        // An unreadable file gives an empty list; a null certificate is returned then, since
        // first() must not be called on an empty list.
        return list.isEmpty() ? QSslCertificate() : list.first();
    }

    test::TempDir FDir;
    std::string FError;
};

// ------------------------------------------------------------ the desktop, answered

struct Shown {
    std::string kind; // "information", "error", "ask", "ask+ignore"
    std::string text;
};

// The test and the checker share this object, so what was shown and opened can still be read after
// an asynchronous checker has deleted itself.
class AnsweringUi : public UpdateCheckerUi {
public:
    void ShowInformation(const std::string& text) override { shown.push_back({"information", text}); }
    void ShowError(const std::string& text) override { shown.push_back({"error", text}); }
    TAnswer Ask(const std::string& text, bool offerIgnore) override {
        // The kind also records whether ignoring was offered, which is what tells a background
        // question from a manual one.
        shown.push_back({offerIgnore ? "ask+ignore" : "ask", text});
        return answer;
    }
    bool OpenAddress(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    bool IsOnline() override { return online; }

    std::vector<Shown> shown;
    std::vector<std::string> opened;
    // No is the default, so a test that expects a page to be opened has to ask for it explicitly.
    TAnswer answer = TAnswer::No;
    bool online = true;
};

const std::string kUpToDate = "Masz zainstalowaną najnowszą wersję programu.";
const std::string kUnpublished = "Używasz najnowszej, jeszcze niepublikowanej wersji!";
const std::string kNoServer = "Nie mogę połączyć się z serwerem";

// Every test has its own settings file beside a pretend program, its own
// temporary folder (to prove the downloaded file is removed) and a user
// interface that answers and records instead of showing or opening anything.
class UpdatesCheckerTest : public testing::Test {
protected:
    // The settings file is looked for beside the program path, so the path must be set before any
    // checker or ScopedAppIni is created.
    void SetUp() override {
        SetProgramPath(FDir.File("satrove"));
        fs::create_directory(FDir.Path() / "tmp");
        // The text is copied, because the pointer from getenv may not survive the setenv below. An
        // unset variable leaves FOldTmp empty, so TearDown can unset it again instead of leaving
        // an empty value.
        if (const char* old = std::getenv("TMPDIR"))
            FOldTmp = old;
        setenv("TMPDIR", (FDir.Path() / "tmp").c_str(), 1);
        // The method belongs to the whole process and downloads can change it, so TearDown puts it
        // back for the tests that follow.
        FOldMethod = DownloadMethod();
        ui = std::make_shared<AnsweringUi>();
    }

    void TearDown() override {
        SetDownloadMethod(FOldMethod);
        if (FOldTmp)
            setenv("TMPDIR", FOldTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        SetProgramPath("");
    }

    // Replaces the whole file. What an earlier checker of the same test stored, such as
    // RecentCheckAge or IgnoredVersion, is gone afterwards.
    void WriteSettings(const std::string& updatesSection) {
        test::WriteFile(FDir.File("satrove.ini"), "[Updates]\r\n" + updatesSection);
    }

    // Call it before creating the checker, whose constructor already reads the settings.
    // `moreSettings` holds complete lines, each with its own line ending.
    void UseServer(const TestWebServer& server, const std::string& scheme = "http",
                   const std::string& moreSettings = "") {
        WriteSettings("UpdateBaseAddress=" + server.Url(scheme) + "\r\n" + moreSettings);
    }

    std::string Setting(const char* key) {
        ScopedAppIni ini;
        return ini->ReadString("Updates", key, "<none>");
    }

    bool TempFolderEmpty() const { return fs::is_empty(FDir.Path() / "tmp"); }

    static Page Info(const std::string& lines) { return Page{200, QByteArray::fromStdString(lines), true}; }

    // Runs an asynchronous check to its end (the checker deletes itself).
    static bool WaitForEnd(TUpdatesChecker* checker) {
        // The QPointer turns null when the checker is deleted, so it can be watched without
        // touching freed memory. Waiting also runs the event loop, which both the download and the
        // test's server need. False means it was still alive after 20 seconds; after true the
        // caller's pointer must not be used.
        QPointer<TUpdatesChecker> alive(checker);
        return QTest::qWaitFor([&alive] { return alive.isNull(); }, 20000);
    }

    test::TempDir FDir;
    std::shared_ptr<AnsweringUi> ui;

private:
    std::optional<std::string> FOldTmp;
    int FOldMethod = dmUrlCache;
};

// ------------------------------------------------------------ the outcomes

struct VersionCase {
    // Plain pointers: they refer to literals or to the constants above, which exist for the whole
    // run.
    const char* line1;
    const char* kind;
    const char* text;
    // GoogleTest finds this function by argument lookup and prints the version line for a case.
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.line1; }
};

class UpdatesCheckerVersionTest : public UpdatesCheckerTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(UpdatesCheckerVersionTest, ManualCheckTellsTheOutcome) {
    TestWebServer server;
    // The layout of the information file: version, page to open, description, one to a line. #13
    // inside the description becomes a line break when shown.
    server.Serve("/download/upd/pikometr1.upd",
                 Info(std::string(GetParam().line1) + "\r\nhttps://www.halvane.example/nowa\r\n"
                                                      "Nowa siatka geoidy#13Szybsze generowanie\r\n"));
    UseServer(server);

    TUpdatesChecker checker(ui);
    // True means that the information was fetched; it is also the result when there is nothing
    // newer.
    EXPECT_TRUE(checker.CheckForUpdates());

    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].kind, GetParam().kind);
    EXPECT_EQ(ui->shown[0].text, GetParam().text);
    EXPECT_TRUE(ui->opened.empty()); // the user answered No
    // A single request: once the first address has answered, the second is not tried.
    EXPECT_EQ(server.Requests, QStringList{"GET /download/upd/pikometr1.upd"});
    EXPECT_TRUE(TempFolderEmpty());
}

// These cases place the running program at version 2021: "2021.0" and "2021" equal it, 2020.9 is
// older than what the user has, and "2021,10", with a decimal comma, is newer. The question
// repeats the version as it was typed, comma included.
INSTANTIATE_TEST_SUITE_P(Versions, UpdatesCheckerVersionTest,
                         testing::Values(VersionCase{"2021.0", "information", kUpToDate.c_str()},
                                         VersionCase{"2021", "information", kUpToDate.c_str()},
                                         VersionCase{"2020.9", "information", kUnpublished.c_str()},
                                         VersionCase{"2021,10", "ask",
                                                     "Jest dostępna aktualizacja programu do wersji 2021,10\n\n"
                                                     "Nowa siatka geoidy\nSzybsze generowanie\n\n"
                                                     "Czy chcesz dowiedzieć się więcej?"}));

TEST_F(UpdatesCheckerTest, YesOpensTheOfferedPage) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2022.1\r\nhttps://www.halvane.example/nowa\r\n"));
    UseServer(server);
    ui->answer = UpdateCheckerUi::TAnswer::Yes;

    TUpdatesChecker checker(ui);
    checker.CheckForUpdates();

    ASSERT_EQ(ui->shown.size(), 1u);
    // The file has no description line, so that paragraph is left out together with its blank
    // line.
    EXPECT_EQ(ui->shown[0].text,
              "Jest dostępna aktualizacja programu do wersji 2022.1\n\nCzy chcesz dowiedzieć się więcej?");
    EXPECT_EQ(ui->opened, std::vector<std::string>{"https://www.halvane.example/nowa"});
}

TEST_F(UpdatesCheckerTest, OnlyWebPagesAreEverOpened) {
    // A local file, a program path, a command line, a network share, a script and an empty line.
    // The update is still offered each time, but answering Yes must open nothing.
    for (const char* line2 : {"file:///etc/passwd", "/usr/bin/xterm", "xterm -e sh", "smb://host/share/setup.exe",
                              "javascript:alert(1)", ""}) {
        TestWebServer server;
        server.Serve("/download/upd/pikometr1.upd", Info(std::string("2030\r\n") + line2 + "\r\nOpis\r\n"));
        UseServer(server);
        // A new recorder for each round, so that a count of one refers to this round alone.
        ui = std::make_shared<AnsweringUi>();
        ui->answer = UpdateCheckerUi::TAnswer::Yes;

        TUpdatesChecker checker(ui);
        checker.CheckForUpdates();
        ASSERT_EQ(ui->shown.size(), 1u) << line2;
        EXPECT_EQ(ui->shown[0].kind, "ask");
        EXPECT_TRUE(ui->opened.empty()) << line2;
    }
}

TEST_F(UpdatesCheckerTest, SecondAddressServesWhenTheFirstIsMissing) {
    TestWebServer server;
    // The first address has no page and answers 404, which makes the check go on to the second
    // one.
    server.Serve("/download/upd/pikometr1.Polski.upd", Info("2021.0\r\n"));
    UseServer(server);

    TUpdatesChecker checker(ui);
    EXPECT_TRUE(checker.CheckForUpdates());

    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].text, kUpToDate);
    EXPECT_EQ(server.Requests,
              (QStringList{"GET /download/upd/pikometr1.upd", "GET /download/upd/pikometr1.Polski.upd"}));
}

TEST_F(UpdatesCheckerTest, NoServerIsAConnectionFailure) {
    quint16 port = 0;
    {
        QTcpServer probe; // a port that was free a moment ago and is closed now
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    WriteSettings("UpdateBaseAddress=http://127.0.0.1:" + std::to_string(port) + "/download/upd/\r\n");

    TUpdatesChecker checker(ui);
    // Nothing listens on that port any more, so no connection can be made to either address and
    // the check reports one error, not one for each address.
    EXPECT_FALSE(checker.CheckForUpdates());

    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].kind, "error");
    EXPECT_EQ(ui->shown[0].text, kNoServer);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(UpdatesCheckerTest, OversizedOrFailingResponsesAreFailedDownloads) {
    // The first two lines are a valid offer, so if the body were cut at the limit instead of
    // refused, version 2030 would be offered. One page announces the size, the other shows it only
    // as the bytes arrive; the page with status 500 has a valid version line that must not be
    // read.
    const QByteArray huge = "2030\r\nhttps://a.example\r\n" + QByteArray(100 * 1024, 'x') + "\r\n";
    for (const Page& page : {Page{200, huge, true}, Page{200, huge, false}, Page{500, "2030\r\n", true}}) {
        TestWebServer server;
        server.Serve("/download/upd/pikometr1.upd", page);
        // Both addresses get the bad page, so that the second cannot rescue the check.
        server.Serve("/download/upd/pikometr1.Polski.upd", page);
        UseServer(server);
        ui = std::make_shared<AnsweringUi>();

        TUpdatesChecker checker(ui);
        EXPECT_FALSE(checker.CheckForUpdates());
        ASSERT_EQ(ui->shown.size(), 1u);
        EXPECT_EQ(ui->shown[0].text, kNoServer);
        EXPECT_TRUE(TempFolderEmpty());
    }
}

TEST_F(UpdatesCheckerTest, ManualCheckOffersEvenAnIgnoredVersion) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2022.5\r\nhttps://a.example\r\n"));
    UseServer(server, "http", "IgnoredVersion=2022.5\r\n");

    TUpdatesChecker checker(ui);
    // The value is there right after construction, which shows that the settings are read by the
    // constructor and not by the check.
    EXPECT_EQ(checker.IgnoredVersion, 2022.5);
    checker.CheckForUpdates();
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].kind, "ask"); // Yes and No only: ignoring is for background checks
}

TEST_F(UpdatesCheckerTest, WithoutTheSettingTheMakersServerIsAskedOverHttps) {
    WriteSettings("");
    const std::string address = TUpdatesChecker(ui).UpdateBaseAddress;
    EXPECT_EQ(address, TUpdatesChecker::DefaultUpdateBaseAddress());
    // rfind with position 0 can match just at the start, so this is a "begins with" test.
    EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
    // First and last "://" are the same one, so the address has a single scheme.
    EXPECT_EQ(address.find("://"), address.rfind("://")) << address;
    EXPECT_TRUE(IsWebAddress(address)) << address;
    // 14 is the length of "/download/upd/".
    EXPECT_EQ(address.substr(address.size() - 14), "/download/upd/") << address;

    WriteSettings("UpdateBaseAddress=serwer.example/upd\r\n");
    EXPECT_EQ(TUpdatesChecker(ui).UpdateBaseAddress, "https://serwer.example/upd/");
}

TEST_F(UpdatesCheckerTest, EveryCheckMovesTheRecentCheckAgeZeroToTwoDaysAhead) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2021\r\n"));
    UseServer(server);

    TUpdatesChecker checker(ui);
    // Now() counts in days with a fraction. The two readings around the check bound the moment the
    // checker used, which the test cannot see itself.
    const double before = TUpdatesChecker::Now();
    checker.CheckForUpdates();
    const double after = TUpdatesChecker::Now();

    // A second checker reads the value back from the settings file; exact equality means that no
    // digits were lost in writing it.
    TUpdatesChecker reread(ui);
    EXPECT_EQ(reread.RecentCheckAge, checker.RecentCheckAge);
    const double extra = checker.RecentCheckAge - before;
    EXPECT_GE(extra, 0.0);
    // Measured from `after`, because the checker may have taken the time as late as that.
    EXPECT_LE(checker.RecentCheckAge - after, 2.0 + 1e-9);
    // The stored time is the moment of the check plus 0, 1 or 2 whole days. If the check took its
    // time 0.00001 day after `before` and added one day, `extra` is 1.00001, which rounds to 1,
    // and the remaining 0.00001 cannot exceed the time the check lasted.
    const double wholeDays = std::round(extra);
    EXPECT_NEAR(extra, wholeDays, (after - before) + 1e-6);
}

// ------------------------------------------------------------ background checks

TEST_F(UpdatesCheckerTest, BackgroundCheckWithinSevenDaysSendsNothing) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2030\r\nhttps://a.example\r\n"));
    // Dropping the fraction of today moves the time back by up to a day: at noon, minus 6 means
    // 6.5 days ago. It stays below seven at any hour.
    const std::string recent = std::to_string(static_cast<long long>(TUpdatesChecker::Now()) - 6);
    UseServer(server, "http", "RecentCheckAge=" + recent + "\r\n");

    TUpdatesChecker checker(ui);
    EXPECT_FALSE(checker.CheckForUpdatesInBackground(false));
    EXPECT_TRUE(server.Requests.isEmpty());
    EXPECT_TRUE(ui->shown.empty());
    // A check that was not due leaves the stored time alone; otherwise each program start would
    // push the next check further away.
    EXPECT_EQ(Setting("RecentCheckAge"), recent);

    // Asynchronously as well; the checker frees itself all the same.
    auto* async = new TUpdatesChecker(ui);
    // With true the checker deletes itself even when it has nothing to do and returns false, so
    // the caller must not delete it.
    EXPECT_FALSE(async->CheckForUpdatesInBackground(true));
    EXPECT_TRUE(WaitForEnd(async));
    EXPECT_TRUE(server.Requests.isEmpty());
}

// A background check is due once more than seven days have passed since the
// recent check age: six days wait, eight days (and a month) ask the server.
TEST_F(UpdatesCheckerTest, BackgroundCheckIsDueAfterSevenDays) {
    const struct {
        long long daysAgo;
        bool due;
    } cases[] = {{6, false}, {8, true}, {30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        TestWebServer server;
        server.Serve("/download/upd/pikometr1.upd", Info("2021.0\r\n"));
        // The dropped fraction adds less than one day, so 6 stays under seven days and 8 stays
        // over it.
        const std::string recent = std::to_string(static_cast<long long>(TUpdatesChecker::Now()) - c.daysAgo);
        UseServer(server, "http", "RecentCheckAge=" + recent + "\r\n");
        TUpdatesChecker checker(ui);
        EXPECT_EQ(checker.CheckForUpdatesInBackground(false), c.due);
        EXPECT_EQ(server.Requests.size(), c.due ? 1 : 0);
        if (c.due)
            EXPECT_NE(Setting("RecentCheckAge"), recent); // moved on by the check
        else
            EXPECT_EQ(Setting("RecentCheckAge"), recent);
    }
    EXPECT_TRUE(ui->shown.empty());
}

// A last-check time no check could have written (far ahead, before the day
// numbers begin, not a number) would hold the background check back for good:
// it is taken as "never checked".
TEST_F(UpdatesCheckerTest, StoredLastCheckOutsideItsRangeCountsAsNeverChecked) {
    const long long today = static_cast<long long>(TUpdatesChecker::Now());
    const struct {
        // Two days ahead is the furthest that a check itself can write, so that value is valid and
        // holds the next check back. The others lie outside the range. NaN needs its own case
        // because every ordered comparison with it is false, so a plain "more than seven days"
        // test would never come true.
        std::string stored;
        bool due;
    } cases[] = {{std::to_string(today + 2), false},
                 {std::to_string(today + 1000), true},
                 {"-5", true},
                 {"nan", true},
                 {"1e308", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TestWebServer server;
        server.Serve("/download/upd/pikometr1.upd", Info("2021.0\r\n"));
        UseServer(server, "http", "RecentCheckAge=" + c.stored + "\r\n");
        TUpdatesChecker checker(ui);
        EXPECT_EQ(checker.CheckForUpdatesInBackground(false), c.due);
        EXPECT_EQ(server.Requests.size(), c.due ? 1 : 0);
    }
}

TEST_F(UpdatesCheckerTest, BackgroundCheckWaitsWhileOffline) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2030\r\n"));
    UseServer(server);
    // No last check is stored, so the check would be due; being offline is all that holds it back.
    ui->online = false;

    TUpdatesChecker checker(ui);
    EXPECT_FALSE(checker.CheckForUpdatesInBackground(false));
    EXPECT_TRUE(server.Requests.isEmpty());
}

TEST_F(UpdatesCheckerTest, BackgroundCheckIsSilentUnlessAnUpdateIsOffered) {
    // The same version and an older one. A manual check shows a message for either, a background
    // check shows none.
    for (const char* body : {"2021.0\r\n", "2000\r\n"}) {
        TestWebServer server;
        server.Serve("/download/upd/pikometr1.upd", Info(body));
        // Writing the settings anew also removes the RecentCheckAge stored by the round before.
        // Without that the second check would fall within seven days and would not run.
        UseServer(server);
        TUpdatesChecker checker(ui);
        EXPECT_TRUE(checker.CheckForUpdatesInBackground(false));
        EXPECT_EQ(server.Requests.size(), 1);
    }
    {
        TestWebServer nothing; // every address missing
        UseServer(nothing);
        TUpdatesChecker checker(ui);
        // Here true means that the check was made, not that it succeeded: both addresses answered
        // 404. A manual check returns false for a failed download.
        EXPECT_TRUE(checker.CheckForUpdatesInBackground(false));
    }
    EXPECT_TRUE(ui->shown.empty());
}

TEST_F(UpdatesCheckerTest, IgnoreInABackgroundCheckSilencesThatVersionOnly) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2022.5\r\nhttps://a.example\r\n"));
    UseServer(server);
    ui->answer = UpdateCheckerUi::TAnswer::Ignore;
    {
        TUpdatesChecker checker(ui);
        EXPECT_TRUE(checker.CheckForUpdatesInBackground(false));
        ASSERT_EQ(ui->shown.size(), 1u);
        EXPECT_EQ(ui->shown[0].kind, "ask+ignore");
        EXPECT_EQ(checker.IgnoredVersion, 2022.5);
    }
    EXPECT_TRUE(ui->opened.empty());
    // A new checker reads the version back, so Ignore was also written to the settings and not
    // just kept in the first object.
    EXPECT_EQ(TUpdatesChecker(ui).IgnoredVersion, 2022.5);

    // The same version again, in the background: nothing is shown.
    ui->shown.clear();
    {
        TUpdatesChecker checker(ui);
        // The constructor loaded the time stored by the check above, which would make this one not
        // due. Zero makes it due, so the silence below comes from the ignored version and not from
        // the seven days.
        checker.RecentCheckAge = 0;
        EXPECT_TRUE(checker.CheckForUpdatesInBackground(false));
        EXPECT_TRUE(ui->shown.empty());
    }
    // A newer one is offered again.
    server.Serve("/download/upd/pikometr1.upd", Info("2023\r\nhttps://a.example\r\n"));
    ui->answer = UpdateCheckerUi::TAnswer::Yes;
    {
        TUpdatesChecker checker(ui);
        // Again moves the last check far into the past, since the check before this one stored a
        // new time.
        checker.RecentCheckAge = 0;
        EXPECT_TRUE(checker.CheckForUpdatesInBackground(false));
        ASSERT_EQ(ui->shown.size(), 1u);
        EXPECT_EQ(ui->opened, std::vector<std::string>{"https://a.example"});
    }
}

// ------------------------------------------------------------ the desktop's own box

// Records every address the desktop is asked to open, in place of the
// desktop's programs.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Qt calls the handler through its slot name, "Open", which is why the class needs Q_OBJECT
    // and the file includes its own .moc at the end.
    OpenedUrls() {
        for (const char* scheme : {"file", "http", "https", "ftp", "mailto"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // The handlers are registered for the whole process and point to this object, so they must be
    // removed before it is gone.
    ~OpenedUrls() override {
        for (const char* scheme : {"file", "http", "https", "ftp", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QStringList urls;

public slots:
    void Open(const QUrl& url) { urls << url.toString(); }
};

// The real message box; only opening the offered page is recorded.
class DesktopBoxUi : public UpdateCheckerUi {
public:
    bool OpenAddress(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

// A version line and a description that would make a page of the box:
// markup, links to a local file and to any address, an embedded image.
TEST_F(UpdatesCheckerTest, TheOfferIsShownAsTypedAndOpensNothingButItsOwnPage) {
    // The version number is taken from the start of the line; the markup after it stays part of
    // the text that is shown.
    const std::string version = "2099 <a href=\"file:///etc/passwd\"><img src=\"/usr/share/icons/x.png\" width=\"900\" "
                                "height=\"300\">KLIKNIJ TUTAJ</a> <b>teraz</b>";
    const std::string description = "<h1>Opis</h1><br>drugi &lt;wiersz&gt;#13<a href=\"http://evil.example/\">"
                                    "trzeci</a> & <script>x</script>";
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd",
                 Info(version + "\r\nhttps://www.halvane.example/nowa\r\n" + description + "\r\n"));
    // The one change to the typed text is #13 becoming a newline. Tags stay visible, and "&lt;" is
    // not turned into "<".
    const std::string shownText = "Jest dostępna aktualizacja programu do wersji " + version + "\n\n" +
                                  "<h1>Opis</h1><br>drugi &lt;wiersz&gt;\n<a href=\"http://evil.example/\">trzeci</a> "
                                  "& <script>x</script>\n\nCzy chcesz dowiedzieć się więcej?";

    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        UseServer(server);
        const OpenedUrls desktop;
        auto desktopUi = std::make_shared<DesktopBoxUi>();
        bool seen = false;
        // While the box is up: what it shows, then a click on every spot of
        // its text, then the answer.
        QTimer poll;
        // The box runs its own event loop inside CheckForUpdates, so the test cannot act after
        // that call; a timer that fires within the loop does the work instead.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || seen)
                return;
            // Set before the clicks, so that a further timeout during them does not start the work
            // a second time.
            seen = true;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            // This object name is Qt's own for the label of a message box. If it were different,
            // the branch below reports it and the box is still closed.
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            if (label) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                EXPECT_EQ(label->text().toStdString(), shownText);
                // Clicks on a grid of 6 pixels, close enough to hit any piece of text that had
                // become a link.
                for (int y = 2; y < label->height(); y += 6)
                    for (int x = 2; x < label->width(); x += 6)
                        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
            } else {
                ADD_FAILURE() << "the box has no text label";
            }
            // Must be reached on every path through this function: without an answer the box stays
            // open and CheckForUpdates does not return.
            box->button(answer)->click();
        });
        poll.start(20);

        TUpdatesChecker checker(desktopUi);
        EXPECT_TRUE(checker.CheckForUpdates());
        EXPECT_TRUE(seen);
        // Stays empty for Yes as well, because the offered page goes through OpenAddress and not
        // to the desktop.
        EXPECT_EQ(desktop.urls, QStringList{});
        if (answer == QMessageBox::Yes)
            EXPECT_EQ(desktopUi->opened, std::vector<std::string>{"https://www.halvane.example/nowa"});
        else
            EXPECT_TRUE(desktopUi->opened.empty());
    }
}

// ------------------------------------------------------------ asynchronous checks

TEST_F(UpdatesCheckerTest, AsynchronousCheckOffersTheUpdateAndFreesItself) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.Polski.upd", Info("2024\r\nhttps://a.example/x\r\nOpis\r\n"));
    UseServer(server);
    ui->answer = UpdateCheckerUi::TAnswer::Yes;

    // Created with new because an asynchronous checker deletes itself at the end; one on the stack
    // would be destroyed twice.
    auto* checker = new TUpdatesChecker(ui);
    checker->CheckForUpdatesAsync();
    EXPECT_TRUE(ui->shown.empty()); // it returned before the answer
    ASSERT_TRUE(WaitForEnd(checker));

    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].text,
              "Jest dostępna aktualizacja programu do wersji 2024\n\nOpis\n\nCzy chcesz dowiedzieć się więcej?");
    EXPECT_EQ(ui->opened, std::vector<std::string>{"https://a.example/x"});
    EXPECT_EQ(server.Requests.filter("GET ").size(), 2); // the first address was missing
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(UpdatesCheckerTest, AsynchronousCheckReportsAConnectionFailure) {
    // Nothing but digits, so a body that was cut at the limit would still read as a huge version
    // number and be offered as an update.
    const QByteArray huge(100 * 1024, '9');
    TestWebServer server;
    // Sent without a length, so the excess is noticed only while reading. The second address is
    // not served and answers 404, which leaves the check with nothing.
    server.Serve("/download/upd/pikometr1.upd", Page{200, huge, false});
    UseServer(server);

    auto* checker = new TUpdatesChecker(ui);
    checker->CheckForUpdatesAsync();
    ASSERT_TRUE(WaitForEnd(checker));
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].kind, "error");
    EXPECT_EQ(ui->shown[0].text, kNoServer);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(UpdatesCheckerTest, AsynchronousBackgroundCheckIgnoresAVersion) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2025.5\r\n"));
    UseServer(server);
    ui->answer = UpdateCheckerUi::TAnswer::Ignore;

    auto* checker = new TUpdatesChecker(ui);
    // True tells that the check was due and has started; its result arrives later, through the
    // user interface.
    EXPECT_TRUE(checker->CheckForUpdatesInBackground(true));
    ASSERT_TRUE(WaitForEnd(checker));
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].kind, "ask+ignore");
    EXPECT_EQ(TUpdatesChecker(ui).IgnoredVersion, 2025.5);
}

// ------------------------------------------------------------ HTTPS

class UpdatesCheckerTlsTest : public UpdatesCheckerTest {
protected:
    // The certificates take several runs of openssl, so they are made once and shared by all tests
    // of this class.
    static void SetUpTestSuite() { FCertificates = new TestCertificates; }
    static void TearDownTestSuite() {
        delete FCertificates;
        FCertificates = nullptr;
    }
    void SetUp() override {
        UpdatesCheckerTest::SetUp();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // with certificates that were not made.
        ASSERT_EQ(FCertificates->Error(), "");
    }
    static TestCertificates* FCertificates;
};

TestCertificates* UpdatesCheckerTlsTest::FCertificates = nullptr;

TEST_F(UpdatesCheckerTlsTest, ServerCertifiedByATrustedAuthorityAnswers) {
    TestWebServer server(FCertificates->ServerConfiguration("server"));
    server.Serve("/download/upd/pikometr1.upd", Info("2021.0\r\n"));
    UseServer(server, "https");

    TUpdatesChecker checker(ui);
    // Must be set before the check starts. It holds for this checker alone, which is why the
    // asynchronous one below is given the authority again.
    checker.Options.TrustedAuthorities = {FCertificates->Authority()};
    EXPECT_TRUE(checker.CheckForUpdates());
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].text, kUpToDate);

    // Asynchronously as well.
    auto* async = new TUpdatesChecker(ui);
    async->Options.TrustedAuthorities = {FCertificates->Authority()};
    async->CheckForUpdatesAsync();
    ASSERT_TRUE(WaitForEnd(async));
    // Two, because the recorder also holds the message of the first check.
    ASSERT_EQ(ui->shown.size(), 2u);
    EXPECT_EQ(ui->shown[1].text, kUpToDate);
}

TEST_F(UpdatesCheckerTlsTest, UntrustedCertificatesAreRefused) {
    // Trusting the test's authority must not help the "self" certificate, which that authority did
    // not sign; the "server" one fails because its authority is not trusted here.
    struct Case {
        const char* certificate;
        bool trustTestAuthority;
    };
    // A self-signed server; and the properly signed one while only the
    // system's authorities are trusted.
    for (const Case c : {Case{"self", true}, Case{"self", false}, Case{"server", false}}) {
        TestWebServer server(FCertificates->ServerConfiguration(c.certificate));
        server.Serve("/download/upd/pikometr1.upd", Info("2030\r\nhttps://a.example\r\n"));
        // Served at both addresses, so a missing page cannot be the reason for the failure.
        server.Serve("/download/upd/pikometr1.Polski.upd", Info("2030\r\nhttps://a.example\r\n"));
        UseServer(server, "https");
        for (const bool async : {false, true}) {
            ui = std::make_shared<AnsweringUi>();
            // Created with new for both ways: the asynchronous checker deletes itself, the other
            // is deleted below after its check.
            auto* checker = new TUpdatesChecker(ui);
            if (c.trustTestAuthority)
                checker->Options.TrustedAuthorities = {FCertificates->Authority()};
            if (async) {
                checker->CheckForUpdatesAsync();
                ASSERT_TRUE(WaitForEnd(checker));
            } else {
                EXPECT_FALSE(checker->CheckForUpdates());
                delete checker;
            }
            ASSERT_EQ(ui->shown.size(), 1u) << c.certificate;
            EXPECT_EQ(ui->shown[0].text, kNoServer) << c.certificate << (async ? " async" : "");
        }
        // The connection ends during the handshake, before the client has sent any request line.
        EXPECT_TRUE(server.Requests.isEmpty()) << c.certificate;
    }
}

TEST_F(UpdatesCheckerTlsTest, RedirectsAreFollowedButNeverFromHttpsToHttp) {
    TestWebServer plain;
    // The target is a valid page. If the redirect were followed, the check would succeed with the
    // up-to-date message instead of failing.
    plain.Serve("/download/upd/pikometr1.upd", Info("2021.0\r\n"));
    const QByteArray plainTarget = QByteArray::fromStdString(plain.Url() + "pikometr1.upd");
    TestWebServer secure(FCertificates->ServerConfiguration("server"));
    secure.Serve("/download/upd/pikometr1.upd", Page{302, "", true, plainTarget});
    // Both addresses redirect, with 302 and 301, so that both kinds are refused and the second
    // address offers no way round.
    secure.Serve("/download/upd/pikometr1.Polski.upd", Page{301, "", true, plainTarget});
    UseServer(secure, "https");

    TUpdatesChecker checker(ui);
    checker.Options.TrustedAuthorities = {FCertificates->Authority()};
    EXPECT_FALSE(checker.CheckForUpdates());
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].text, kNoServer);
    // The refusal comes before the plain server is asked, not after its answer was read.
    EXPECT_TRUE(plain.Requests.isEmpty());

    // From one plain server to another, and from http up to https.
    TestWebServer moved;
    moved.Serve("/download/upd/pikometr1.upd", Page{301, "", true, plainTarget});
    // DownloadFile writes only into a file that already exists, so an empty one is made first.
    const std::string target = MakeTempFileNameIn(FDir);
    EXPECT_TRUE(DownloadFile(moved.Url() + "pikometr1.upd", target));
    EXPECT_EQ(test::ReadFile(target), "2021.0\r\n");
    secure.Serve("/download/upd/x.upd", Info("2022\r\n"));
    moved.Serve("/download/upd/up.upd", Page{302, "", true, QByteArray::fromStdString(secure.Url("https") + "x.upd")});
    // The first server needs no trust, but the redirect ends at the HTTPS one, so the test's
    // authority must be given for the whole download.
    DownloadOptions trusting;
    trusting.TrustedAuthorities = {FCertificates->Authority()};
    EXPECT_TRUE(DownloadFile(moved.Url() + "up.upd", target, trusting));
    // The target held "2021.0" from the download before; the new text has replaced it completely,
    // with nothing left over.
    EXPECT_EQ(test::ReadFile(target), "2022\r\n");
}

// ------------------------------------------------------------ the desktop

TEST(UpdateCheckerUiTest, AnswersWhetherOnlineWithoutWaiting) {
    // Uses the real class, not the recorder, so just the time is checked.
    UpdateCheckerUi desktop;
    const auto start = std::chrono::steady_clock::now();
    desktop.IsOnline(); // the answer depends on the machine
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ------------------------------------------------------------ download methods

TEST_F(UpdatesCheckerTest, SystemDownloadThatLeavesNoFileIsNotUsedAgain) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2021.0\r\n"));
    int calls = 0;
    const auto previous = SetSystemDownloadService([&calls](int, const std::string&, std::string& storedPath) {
        ++calls;
        // Claims success but names no stored file, the case in which the result alone cannot be
        // relied on.
        storedPath.clear();
        return TSystemDownloadResult::sdSucceeded;
    });
    SetDownloadMethod(dmUrlCache);
    const std::string target = MakeTempFileNameIn(FDir);

    EXPECT_TRUE(DownloadFile(server.Url() + "pikometr1.upd", target));
    EXPECT_EQ(calls, 2); // the cache service, then the direct one: both left nothing
    // The change outlasts this download: the next one goes straight to the HTTP client. The
    // fixture's TearDown restores the old method.
    EXPECT_EQ(DownloadMethod(), dmHttpClient);
    EXPECT_EQ(test::ReadFile(target), "2021.0\r\n");

    EXPECT_TRUE(DownloadFile(server.Url() + "pikometr1.upd", target));
    EXPECT_EQ(calls, 2);
    // The service refers to the local `calls`, so it must be replaced before this function
    // returns.
    SetSystemDownloadService(previous);
}

TEST_F(UpdatesCheckerTest, SlowFailingSystemDownloadOfPlainHttpIsNotRetried) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2021.0\r\n"));
    auto delay = std::chrono::milliseconds(0);
    // `delay` is captured by reference, so changing it below turns the same service from a quick
    // failure into a slow one.
    const auto previous = SetSystemDownloadService([&delay](int, const std::string&, std::string&) {
        std::this_thread::sleep_for(delay);
        return TSystemDownloadResult::sdFailed;
    });
    SetDownloadMethod(dmUrlCache);
    const std::string target = MakeTempFileNameIn(FDir);

    // A quick failure may be the service's own: the HTTP client tries.
    EXPECT_TRUE(DownloadFile(server.Url() + "pikometr1.upd", target));
    // The replaced service contacts no server, so this one request was made by the HTTP client.
    EXPECT_EQ(server.Requests.size(), 1);
    // After two seconds the server counts as unreachable.
    delay = std::chrono::milliseconds(2100);
    // 2100 ms is just over the two-second limit, so the failure is final for this plain HTTP
    // address.
    EXPECT_FALSE(DownloadFile(server.Url() + "pikometr1.upd", target));
    // Still one request: the HTTP client was not tried this time.
    EXPECT_EQ(server.Requests.size(), 1);
    // A reported failure leaves the method as it was, unlike a success without a file, which
    // switches to the HTTP client.
    EXPECT_EQ(DownloadMethod(), dmUrlCache);
    SetSystemDownloadService(previous);
}

TEST_F(UpdatesCheckerTest, DownloadNeverCreatesItsTargetNorFetchesOtherSchemes) {
    TestWebServer server;
    server.Serve("/download/upd/pikometr1.upd", Info("2021.0\r\n"));
    const std::string missing = FDir.File("nowy.upd");
    EXPECT_FALSE(DownloadFile(server.Url() + "pikometr1.upd", missing));
    EXPECT_FALSE(fs::exists(missing));

    // The local file exists and has valid content, so the scheme is the only reason left for the
    // refusal.
    test::WriteFile(FDir.File("local.upd"), "2030\r\n");
    const std::string target = MakeTempFileNameIn(FDir);
    // The path starts with a slash, so this makes a complete address with three slashes.
    EXPECT_FALSE(DownloadFile("file://" + FDir.File("local.upd"), target));
    // The target, made empty above, must still be empty: a refused download writes nothing into
    // it.
    EXPECT_EQ(test::ReadFile(target), "");
}

} // namespace
} // namespace satrove

#include "UpdatesCheckerTest.moc"
