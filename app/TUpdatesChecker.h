#pragma once
// The update check: asks the maker's web server whether a newer version of
// the program exists and tells the user.
//
// The server holds a small update information file (see UpdateInfo.h) under
// the update folder, setting "UpdateBaseAddress" of section "Updates" (built
// in: the host of the maker's web address, setting "MakerWebAddress" of
// section "setup", and "/download/upd/"). The addresses tried are
// <folder>pikometr1.upd, then <folder>pikometr1.Polski.upd. The version in
// the file is compared with the program's internal version number:
//   equal        "updmsg1", the newest version is installed
//   lower        "updmsg2", this build is newer than anything published
//   higher       the offer, with Yes opening the page of line 2 (only an
//                http or https address is ever opened)
//   no answer    "updmsg6"
//
// Three ways to check:
//   RunUpdateCheck / CheckForUpdates  the user waits for the answer (the
//       window repaints meanwhile but takes no input);
//   CheckForUpdatesAsync              returns at once; the checker frees
//       itself when the check has ended;
//   CheckForUpdatesInBackground       only when the last check is more than
//       7 days old and the computer is online; silent unless an update is
//       offered, and the user may ignore the offered version for good.
// Every check moves "RecentCheckAge" of section "Updates" to now plus a
// random 0 to 2 days, so background checks come 7 to 9 days apart.

#include "app/DownloadFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

namespace satrove {

// What the check needs from the desktop: message boxes, opening a web page
// and the connection state. The defaults show modal boxes over `parent`,
// open pages with the desktop's default program and ask Qt's network
// information; tests answer instead.
class UpdateCheckerUi {
public:
    enum class TAnswer { Yes, No, Ignore };

    explicit UpdateCheckerUi(QWidget* parent = nullptr);
    virtual ~UpdateCheckerUi();

    // Information icon, OK.
    virtual void ShowInformation(const std::string& text);
    // Error icon, OK.
    virtual void ShowError(const std::string& text);
    // Information icon, Yes and No, and Ignore when `offerIgnore`.
    virtual TAnswer Ask(const std::string& text, bool offerIgnore);
    // Opens a web page; true when the desktop's opener could be started.
    virtual bool OpenAddress(const std::string& address);
    // False only when the system knows that no network connection is up.
    virtual bool IsOnline();

private:
    QPointer<QWidget> FParent;
};

class TUpdatesChecker : public QObject {
    Q_OBJECT

public:
    // Reads "UpdateBaseAddress", "RecentCheckAge" and "IgnoredVersion" of
    // section "Updates" (defaults: built-in address, 0, 0). A null `ui`
    // means the desktop's own UpdateCheckerUi without a parent window.
    explicit TUpdatesChecker(std::shared_ptr<UpdateCheckerUi> ui = nullptr, QObject* parent = nullptr);
    // Removes a downloaded file still present.
    ~TUpdatesChecker() override;
    TUpdatesChecker(const TUpdatesChecker&) = delete;
    TUpdatesChecker& operator=(const TUpdatesChecker&) = delete;

    // The synchronous check; returns when the user has answered. True when
    // an update information file was received. A settings file that cannot be
    // written throws IoError.
    bool CheckForUpdates();
    // Starts the check and returns at once. From this call on the checker
    // owns itself (it must have been created with new and no parent) and is
    // deleted when the check has ended; the caller must not use it again.
    // A settings file that cannot be written throws IoError (the checker is
    // freed then as well).
    void CheckForUpdatesAsync();
    // Checks only when more than 7 days have passed since RecentCheckAge and
    // the computer is online; answers whether a check ran (or started). With
    // `async`, the checker owns itself from this call on as above, also when
    // no check was due.
    bool CheckForUpdatesInBackground(bool async);

    // The steps of a check, public for the tests.
    void PrepareCheck();
    void ProcessUpdateInfo();
    void ReportConnectionFailure();

    // Where update information files are looked for, already normalised
    // (a scheme and the final "/").
    std::string UpdateBaseAddress;
    // The local copy of the update information file of the current check
    // (a temporary file created exclusively, removed once read).
    std::string UpdateInfoFilePath;
    // Addresses still to be tried, first one next.
    std::deque<std::string> URLs;
    // A background check: no message unless an update is offered.
    bool InBackgroundMode = false;
    // Date-time (days since 30 December 1899) of the last check, moved
    // forward by a random 0 to 2 days.
    double RecentCheckAge = 0;
    // The version the user asked not to be told about again; 0 when none.
    double IgnoredVersion = 0;
    // Limits and trusted authorities of the downloads.
    DownloadOptions Options;

    // The setting that holds the update folder, and its built-in value.
    static constexpr const char* SettingsSection = "Updates";
    static constexpr const char* BaseAddressKey = "UpdateBaseAddress";
    static std::string DefaultUpdateBaseAddress();

    // The current local date-time as a day number.
    static double Now();

private:
    void StartNextDownload();
    void StartGet(const std::string& address);
    void DoEndDownload();
    void TryNextOrFail();
    void EndAsyncCheck();
    void RemoveUpdateInfoFile();

    std::shared_ptr<UpdateCheckerUi> FUi;
    QNetworkAccessManager* FClient;
    QElapsedTimer FGlobalStart;
    QPointer<QNetworkReply> FAsyncResult;
    std::unique_ptr<QFile> FDownloadStream;
    qint64 FDownloadedSize = 0;
    bool FDownloadTooLarge = false;
    bool FEnded = false;
};

// The help menu's check: a TUpdatesChecker used once, its boxes over `parent`.
void RunUpdateCheck(QWidget* parent);

} // namespace satrove
