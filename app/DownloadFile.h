#pragma once
// Fetching one small file from a web address into a local file, for the
// update check.
//
// Only "http://" and "https://" addresses are fetched. TLS certificates are
// always verified against the trusted authorities and only TLS 1.2 or newer
// is spoken. A response other than 200, a body larger than the size limit,
// or no answer within the timeout is a failed download.
//
// The local file must exist already (a temporary file created exclusively,
// see MakeTempFileName); it is overwritten in place and never created, so a
// name planted by someone else is never followed.

#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace satrove {

struct DownloadOptions {
    // The longest wait for the whole transfer of one address, redirects included.
    std::chrono::milliseconds Timeout{10000};
    // Larger responses are refused: an update information file is a few lines.
    std::int64_t MaxSize = 64 * 1024;
    // Authorities trusted for "https://" instead of the system's ones; empty
    // means the system's (tests trust a certificate authority of their own).
    QList<QSslCertificate> TrustedAuthorities;
};

// Which way of downloading DownloadFile tries first, for the whole process.
// It only moves up, when a system download reports success but leaves no
// file behind:
//   dmUrlCache   the system's URL cache download, then as dmUrlDirect
//   dmUrlDirect  the system's direct URL download, then the HTTP client
//   dmHttpClient only the program's own HTTP client
// This platform offers no system download service, so every download is
// made by the HTTP client whatever the value.
enum TDownloadMethod : int { dmUrlCache = 0, dmUrlDirect = 1, dmHttpClient = 2 };
int DownloadMethod();
// Tests only (the value otherwise only moves up by itself).
void SetDownloadMethod(int method);

// Stores the file at `address` in the existing file `path`, replacing its
// content; answers whether that succeeded. Never throws: every failure of
// the network or of writing the file answers false (and leaves `path` empty
// or as it was). Runs a local event loop that repaints windows but takes no
// user input, so the caller waits without re-entering itself.
bool DownloadFile(const std::string& address, const std::string& path, const DownloadOptions& options = {});

// The result of one system download service.
enum class TSystemDownloadResult { sdUnavailable, sdFailed, sdSucceeded };
// A system download service: fetches `address` into a new file of its own
// choosing and reports that file's path in `storedPath` (empty when it left
// none). A platform that has such services installs them here; tests install
// fakes. An empty function means the platform has no such service.
using SystemDownloadService =
    std::function<TSystemDownloadResult(int method, const std::string& address, std::string& storedPath)>;
// Answers the previous service.
SystemDownloadService SetSystemDownloadService(SystemDownloadService service);

// The HTTP client alone: a GET of `address` into `path` under `options`.
bool HttpDownloadFile(const std::string& address, const std::string& path, const DownloadOptions& options = {});

// Applies the rules above to a request: TLS 1.2 or newer, peer verified,
// `options.TrustedAuthorities` when given, safe redirects only, and the
// transfer timeout. Shared with the asynchronous check.
QNetworkRequest MakeDownloadRequest(const std::string& address, const DownloadOptions& options);

} // namespace satrove
