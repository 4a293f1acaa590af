/*
 * Fetches a small update file from a queue of addresses, compares its version with the program's
 * own and offers a newer one. PrepareCheck fills the queue, records the check and makes a
 * temporary file. The synchronous check then downloads in a loop, while the asynchronous one goes
 * through a HEAD and a GET for each address on the event loop. Both hand the file to
 * ProcessUpdateInfo. The asynchronous path ends in EndAsyncCheck, which schedules the object's
 * deletion, so such a checker must live on the heap.
 */
#include "app/TUpdatesChecker.h"

#include "appcore/AppIdentity.h"
#include "appcore/AppIni.h"
#include "appcore/DiagnosticLog.h"
#include "appcore/ExecuteFile.h"
#include "appcore/GeneralErrorHandler.h"
#include "appcore/UpdateInfo.h"
#include "platform/Random.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"
#include "shell/MessageBoxSink.h"

#include <QDateTime>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <string>

namespace satrove {

namespace {

// The value stored is the day number of the last check as Now counts it, possibly up to two days
// ahead, and not an age.
constexpr const char* kRecentCheckAgeKey = "RecentCheckAge";
constexpr const char* kIgnoredVersionKey = "IgnoredVersion";
// Background checks wait this many days after the last check.
constexpr double kCheckIntervalDays = 7.0;

double ReadUpdatesFloat(const char* key) {
    ScopedAppIni ini;
    return ini->ReadFloat(TUpdatesChecker::SettingsSection, key, 0.0);
}

// A stored value outside `minimum`..`maximum` (or not finite) is not taken:
// the default 0 is used instead (for the last check: a check is due), and
// the diagnostic log says so.
double ReadUpdatesFloatWithin(const char* key, double minimum, double maximum) {
    const double stored = ReadUpdatesFloat(key);
    if (std::isfinite(stored) && stored >= minimum && stored <= maximum)
        return stored;
    WriteLogLine(std::string("Ustawienie ") + TUpdatesChecker::SettingsSection + "/" + key + "=" +
                 (std::isfinite(stored) ? FormatFixed(6, stored) : std::string("nieskończone")) + " poza zakresem " +
                 FormatFixed(0, minimum) + ".." + FormatFixed(0, maximum) + "; użyto wartości domyślnej 0");
    return 0.0;
}

void WriteUpdatesFloat(const char* key, double value) {
    ScopedAppIni ini;
    ini->WriteFloat(TUpdatesChecker::SettingsSection, key, value);
}

std::string ReadConfiguredBaseAddress() {
    ScopedAppIni ini;
    return ini->ReadString(TUpdatesChecker::SettingsSection, TUpdatesChecker::BaseAddressKey, "");
}

// A reply that ended this way never reached the server (a refused or
// unresolvable connection, a timeout, a failed TLS handshake, a proxy
// failure); HTTP errors such as 404 come from the server itself.
bool ServerUnreachable(const QNetworkReply& reply) {
    // Qt numbers network and proxy errors below ContentAccessDenied, and content and server errors
    // from there up. A request aborted by the timeout reports OperationCanceledError, which falls
    // in the lower group.
    const int code = reply.error();
    return code != QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied;
}

} // namespace

// ---------------------------------------------------------------- the desktop

namespace {

// The texts hold lines from the server: they are shown as typed, never as
// a page (no markup rendered, no link to follow, no image loaded), and
// their line breaks stay.
void ShowAsPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
}

} // namespace

UpdateCheckerUi::UpdateCheckerUi(QWidget* parent) : FParent(parent) {}

UpdateCheckerUi::~UpdateCheckerUi() = default;

void UpdateCheckerUi::ShowInformation(const std::string& text) {
    QMessageBox box(QMessageBox::Information, MessageBoxSink::TitleOf(MessageKind::Information),
                    QString::fromStdString(text), QMessageBox::Ok, FParent.data());
    ShowAsPlainText(box);
    box.exec();
}

void UpdateCheckerUi::ShowError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, MessageBoxSink::TitleOf(MessageKind::Error), QString::fromStdString(text),
                    QMessageBox::Ok, FParent.data());
    ShowAsPlainText(box);
    box.exec();
}

UpdateCheckerUi::TAnswer UpdateCheckerUi::Ask(const std::string& text, bool offerIgnore) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (offerIgnore)
        buttons |= QMessageBox::Ignore;
    QMessageBox box(QMessageBox::Information, MessageBoxSink::TitleOf(MessageKind::Information),
                    QString::fromStdString(text), buttons, FParent.data());
    ShowAsPlainText(box);
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box without a choice counts as No, which stores nothing, so the offer can come
    // again.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::Ignore:
        return TAnswer::Ignore;
    default:
        return TAnswer::No;
    }
}

bool UpdateCheckerUi::OpenAddress(const std::string& address) { return ExecuteFile(address); }

bool UpdateCheckerUi::IsOnline() {
    // The backend is loaded once for the process; later calls find the instance and skip the
    // loading.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true; // the system cannot tell: the download itself will
    // Local and Site mean that the network ends short of the internet, so they count as offline.
    // Unknown counts as online and leaves the verdict to the download.
    switch (QNetworkInformation::instance()->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return false;
    case QNetworkInformation::Reachability::Unknown:
    case QNetworkInformation::Reachability::Online:
        break;
    }
    return true;
}

// ---------------------------------------------------------------- the checker

TUpdatesChecker::TUpdatesChecker(std::shared_ptr<UpdateCheckerUi> ui, QObject* parent)
    : QObject(parent), FUi(ui ? std::move(ui) : std::make_shared<UpdateCheckerUi>()),
      FClient(new QNetworkAccessManager(this)) {
    UpdateBaseAddress = NormalizeUpdateBaseAddress(ReadConfiguredBaseAddress(), DefaultUpdateBaseAddress());
    // The last check lies between the day-number origin and today plus the
    // at most two days a check moves it forward; a version is a number
    // 0..1000000000 as the update file's first line gives it.
    RecentCheckAge = ReadUpdatesFloatWithin(kRecentCheckAgeKey, 0.0, std::floor(Now()) + 4.0);
    IgnoredVersion = ReadUpdatesFloatWithin(kIgnoredVersionKey, 0.0, 1e9);
}

TUpdatesChecker::~TUpdatesChecker() {
    if (FAsyncResult) {
        // Disconnecting comes first because abort emits finished at once, which would otherwise
        // call back into an object being destroyed.
        FAsyncResult->disconnect(this);
        FAsyncResult->abort();
    }
    // The stream is closed before the removal, as Windows does not delete a file that is still
    // open.
    FDownloadStream.reset();
    RemoveUpdateInfoFile();
}

std::string TUpdatesChecker::DefaultUpdateBaseAddress() {
    // The maker's host, always over https whatever scheme the about window shows.
    std::string host = MakerWebAddress();
    // Cutting the scheme and the trailing slashes leaves the bare host, so the result has one
    // scheme and one slash before the path.
    if (const auto scheme = host.find("://"); scheme != std::string::npos)
        host.erase(0, scheme + 3);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return "https://" + host + "/download/upd/";
}

// Days since 30 December 1899 in local time, with the time of day as the fraction: 1 January 1900
// at 18:00 gives 2.75.
double TUpdatesChecker::Now() {
    const QDateTime now = QDateTime::currentDateTime();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) +
           now.time().msecsSinceStartOfDay() / (86400.0 * 1000.0);
}

void TUpdatesChecker::RemoveUpdateInfoFile() {
    if (UpdateInfoFilePath.empty())
        return;
    // The error code form keeps a failed removal from throwing, which matters in the destructor.
    // Clearing the path makes a repeated call do nothing.
    std::error_code ec;
    std::filesystem::remove(UpdateInfoFilePath, ec);
    UpdateInfoFilePath.clear();
}

// The check is recorded before anything is downloaded, so a failed one also counts and the next
// background check waits its full interval.
void TUpdatesChecker::PrepareCheck() {
    const std::vector<std::string> addresses = UpdateInfoAddresses(UpdateBaseAddress, AppIdentity().AppInternalName);
    URLs.assign(addresses.begin(), addresses.end());
    // Adds 0 to 2 days, so the wait lasts between seven and nine. A check at 45000.5 with 2 extra
    // days stores 45002.5 and the next is due after 45009.5; the value stays below the
    // constructor's limit of 45000 + 4.
    const std::uint32_t extraDays = Random(3);
    RecentCheckAge = Now() + extraDays;
    WriteUpdatesFloat(kRecentCheckAgeKey, RecentCheckAge);
    // The previous file has to go before its path is overwritten, or nothing would remove it
    // later.
    RemoveUpdateInfoFile();
    UpdateInfoFilePath = MakeTempFileName();
}

// The result says whether an update file was received, not whether a newer version exists.
// Addresses are tried in order until the first success.
bool TUpdatesChecker::CheckForUpdates() {
    PrepareCheck();
    bool received = false;
    while (!URLs.empty() && !received) {
        received = DownloadFile(URLs.front(), UpdateInfoFilePath, Options);
        URLs.pop_front();
    }
    if (received)
        ProcessUpdateInfo();
    else
        ReportConnectionFailure();
    RemoveUpdateInfoFile();
    return received;
}

void TUpdatesChecker::ProcessUpdateInfo() {
    std::string content;
    try {
        content = ReadFileBytes(UpdateInfoFilePath);
    } catch (...) {
        // Removed here as well, because the exception skips the clean-up at the end of
        // CheckForUpdates.
        RemoveUpdateInfoFile();
        throw;
    }
    // The content is in memory now, so no temporary file lies about while a dialog waits for the
    // user.
    RemoveUpdateInfoFile();

    const UpdateInfo info = ParseUpdateInfo(content);
    const double offered = info.Version();
    // In background mode only an offer is shown; the other two verdicts are told only in a check
    // the user asked for.
    switch (CompareVersions(offered, AppIdentity().AppInternalVersion)) {
    case TVersionVerdict::vvUpToDate:
        if (!InBackgroundMode)
            FUi->ShowInformation(Localized(msg::UpToDate));
        return;
    case TVersionVerdict::vvUnpublished:
        if (!InBackgroundMode)
            FUi->ShowInformation(Localized(msg::UnpublishedVersion));
        return;
    case TVersionVerdict::vvUpdateAvailable:
        break;
    }
    // Only this very version is held back: with 120 ignored, 121 is offered again. Outside
    // background mode an ignored version is offered too.
    if (InBackgroundMode && offered == IgnoredVersion)
        return;
    const UpdateCheckerUi::TAnswer answer = FUi->Ask(UpdateOfferText(info), InBackgroundMode);
    if (answer == UpdateCheckerUi::TAnswer::Yes) {
        // The file comes from the network: only a web page is ever opened,
        // never a local file, a program or another kind of address.
        if (IsWebAddress(info.Address))
            FUi->OpenAddress(info.Address);
    } else if (answer == UpdateCheckerUi::TAnswer::Ignore && InBackgroundMode) {
        IgnoredVersion = offered;
        WriteUpdatesFloat(kIgnoredVersionKey, IgnoredVersion);
    }
}

void TUpdatesChecker::ReportConnectionFailure() {
    if (!InBackgroundMode)
        FUi->ShowError(Localized(msg::UpdateServerUnreachable));
}

bool TUpdatesChecker::CheckForUpdatesInBackground(bool async) {
    // The network is asked only once the interval has passed. A last check of 0, the default, is
    // far more than seven days back, so a check is due.
    const bool due = Now() - RecentCheckAge > kCheckIntervalDays && FUi->IsOnline();
    if (!due) {
        // An asynchronous checker ends itself even when nothing is due, so the caller need not
        // delete it in either case.
        if (async)
            EndAsyncCheck();
        return false;
    }
    // Set before the check starts, since the verdicts, the offer and the failure report all depend
    // on it. The true returned below means a check was begun, not that it succeeded.
    InBackgroundMode = true;
    if (async)
        CheckForUpdatesAsync();
    else
        CheckForUpdates();
    return true;
}

// ------------------------------------------------------- the asynchronous check

void TUpdatesChecker::CheckForUpdatesAsync() {
    try {
        PrepareCheck();
    } catch (...) {
        // Without this the object would stay alive after a failed preparation, as no reply would
        // ever arrive to end it.
        EndAsyncCheck();
        throw;
    }
    StartNextDownload();
}

// Each pass takes one address off the queue, and each failure comes back here through
// TryNextOrFail, so the chain ends when the queue is empty.
void TUpdatesChecker::StartNextDownload() {
    if (FAsyncResult) {
        FAsyncResult->disconnect(this);
        FAsyncResult->deleteLater();
        FAsyncResult = nullptr;
    }
    if (URLs.empty()) {
        TryNextOrFail();
        return;
    }
    const std::string address = URLs.front();
    URLs.pop_front();
    if (!IsWebAddress(address)) {
        TryNextOrFail();
        return;
    }
    // A HEAD request first: a server that cannot be reached fails it quickly,
    // before the file is touched. Its answer is not examined otherwise.
    QNetworkReply* head = FClient->head(MakeDownloadRequest(address, Options));
    FAsyncResult = head;
    // The reply is the timer's context, so the timer dies with it. The abort emits finished, and a
    // timeout thus takes the same route as any unreachable server.
    QTimer::singleShot(Options.Timeout, head, [head] { head->abort(); });
    connect(head, &QNetworkReply::finished, this, [this, head, address] {
        FAsyncResult = nullptr;
        // The reply is freed only once control is back in the event loop, so its error can still
        // be read below.
        head->deleteLater();
        if (ServerUnreachable(*head))
            TryNextOrFail();
        else
            StartGet(address);
    });
}

void TUpdatesChecker::StartGet(const std::string& address) {
    FDownloadStream = std::make_unique<QFile>(QString::fromStdString(UpdateInfoFilePath));
    // ExistingOnly makes the opening fail when the temporary file has gone, instead of creating a
    // new one under its name.
    if (!FDownloadStream->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly)) {
        FDownloadStream.reset();
        TryNextOrFail();
        return;
    }
    // Reset for each address, so that an oversized reply from one does not count against the next.
    FDownloadedSize = 0;
    FDownloadTooLarge = false;
    FGlobalStart.start();
    QNetworkReply* reply = FClient->get(MakeDownloadRequest(address, Options));
    FAsyncResult = reply;
    QTimer::singleShot(Options.Timeout, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the transfer before the body is read. The header
        // may be absent, so the bytes received are counted as well.
        if (length.isValid() && length.toLongLong() > Options.MaxSize) {
            // Set before the abort, which emits finished at once and so runs DoEndDownload, where
            // the flag is read.
            FDownloadTooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        const QByteArray data = reply->readAll();
        FDownloadedSize += data.size();
        if (FDownloadedSize > Options.MaxSize) {
            FDownloadTooLarge = true;
            reply->abort();
        } else if (FDownloadStream && FDownloadStream->write(data) != data.size()) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &TUpdatesChecker::DoEndDownload);
}

// Success, timeout, abort and network error all end here, and only a complete file goes on to be
// processed.
void TUpdatesChecker::DoEndDownload() {
    QNetworkReply* reply = FAsyncResult.data();
    FAsyncResult = nullptr;
    bool succeeded = false;
    if (reply) {
        if (!FDownloadTooLarge && reply->error() == QNetworkReply::NoError) {
            // Bytes may still be unread when finished arrives; they count towards the same limit.
            const QByteArray rest = reply->readAll();
            FDownloadedSize += rest.size();
            succeeded =
                FDownloadedSize <= Options.MaxSize && FDownloadStream && FDownloadStream->write(rest) == rest.size();
        }
        // A reply without an error may still carry another status, such as 204, which brings no
        // update file.
        succeeded = succeeded && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        reply->disconnect(this);
        reply->deleteLater();
    }
    if (FDownloadStream) {
        // Buffered bytes may reach the disk only at flush or close, so a full disk can show up
        // this late. The flush stands first in the condition so that it runs even after a failure.
        succeeded = FDownloadStream->flush() && succeeded;
        FDownloadStream->close();
        succeeded = succeeded && FDownloadStream->error() == QFileDevice::NoError;
        FDownloadStream.reset();
    }
    std::error_code ec;
    succeeded = succeeded && std::filesystem::exists(UpdateInfoFilePath, ec);
    if (!succeeded) {
        TryNextOrFail();
        return;
    }
    // This runs inside a Qt signal handler, which no exception may leave, hence the guarded call;
    // the check has to be ended in any case.
    Guarded([this] { ProcessUpdateInfo(); });
    EndAsyncCheck();
}

// A failure is reported only after the last address, so one dead server goes unmentioned when
// another answers.
void TUpdatesChecker::TryNextOrFail() {
    if (!URLs.empty()) {
        StartNextDownload();
        return;
    }
    Guarded([this] { ReportConnectionFailure(); });
    EndAsyncCheck();
}

void TUpdatesChecker::EndAsyncCheck() {
    if (FEnded)
        return;
    // The flag keeps the ending to one time. Deletion is deferred because this is reached from the
    // object's own slots, which still have to return.
    FEnded = true;
    RemoveUpdateInfoFile();
    deleteLater();
}

// ---------------------------------------------------------------- the menu

void RunUpdateCheck(QWidget* parent) {
    // The checker can live on the stack because the synchronous check finishes before returning
    // and never reaches EndAsyncCheck.
    TUpdatesChecker checker(std::make_shared<UpdateCheckerUi>(parent));
    checker.CheckForUpdates();
}

} // namespace satrove
