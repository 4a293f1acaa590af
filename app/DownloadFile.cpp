/*
 * Downloads a small file into a local file that already exists. DownloadFile tries an installed
 * system service first, by the method remembered for the whole process, and then decides from the
 * result and the time taken whether the program's own HTTP client should try as well.
 * HttpDownloadFile collects the body in memory while a local event loop runs, and touches the
 * target file only after a complete, accepted response.
 */
#include "app/DownloadFile.h"

#include "appcore/UpdateInfo.h"
#include "points/TextFiles.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <utility>

namespace satrove {

namespace {

int gDownloadMethod = dmUrlCache;

SystemDownloadService& Service() {
    static SystemDownloadService service;
    return service;
}

// A server that does not answer a plain-HTTP system download for this long
// is taken to be unreachable; a quicker failure may be the system service's
// own fault, so the HTTP client tries again.
constexpr std::chrono::seconds kUnreachableAfter{2};

// ExistingOnly makes opening fail if the file is missing, so none is created. The explicit flush
// matters because QFile buffers writes and an error such as a full disk may only show there.
bool WriteExistingFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

int DownloadMethod() { return gDownloadMethod; }

void SetDownloadMethod(int method) { gDownloadMethod = method; }

// Hands back the service that was installed, so a caller can put it back later.
SystemDownloadService SetSystemDownloadService(SystemDownloadService service) {
    return std::exchange(Service(), std::move(service));
}

QNetworkRequest MakeDownloadRequest(const std::string& address, const DownloadOptions& options) {
    QNetworkRequest request(QUrl(QString::fromStdString(address), QUrl::StrictMode));
    // Never follow a redirect from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // AlwaysNetwork keeps a cached copy from being taken for the server's current answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(options.Timeout.count()));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!options.TrustedAuthorities.isEmpty())
        tls.setCaCertificates(options.TrustedAuthorities);
    request.setSslConfiguration(tls);
    return request;
}

bool HttpDownloadFile(const std::string& address, const std::string& path, const DownloadOptions& options) {
    if (!IsWebAddress(address))
        return false;
    try {
        QNetworkAccessManager client;
        QNetworkReply* reply = client.get(MakeDownloadRequest(address, options));
        QByteArray body;
        bool tooLarge = false;
        // Refuses by the announced length before the body arrives. A server may omit the length,
        // so the readyRead handler also counts the bytes received: with the default limit 65536
        // bytes pass and 65537 abort.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > options.MaxSize) {
                tooLarge = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            body += reply->readAll();
            if (body.size() > options.MaxSize) {
                tooLarge = true;
                reply->abort();
            }
        });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The request's transfer timeout only runs out while no data moves, so a server sending
        // slowly could go on for long. This timer limits the whole transfer; its abort makes the
        // reply finish, which ends the loop.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        deadline.start(options.Timeout);
        // If the reply had already finished, its signal would be past and the loop would never be
        // told to quit.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!tooLarge)
            body += reply->readAll();
        // Without an HTTP response the attribute is invalid and converts to 0, which fails the
        // comparison with 200.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool received =
            reply->error() == QNetworkReply::NoError && status == 200 && !tooLarge && body.size() <= options.MaxSize;
        delete reply;
        return received && WriteExistingFile(path, body);
    } catch (...) {
        return false;
    }
}

bool DownloadFile(const std::string& address, const std::string& path, const DownloadOptions& options) {
    if (!IsWebAddress(address))
        return false;
    const SystemDownloadService& service = Service();
    auto result = TSystemDownloadResult::sdUnavailable;
    bool stored = false;
    auto started = std::chrono::steady_clock::now();
    // Restarts the clock on each attempt, so the time check further down measures only the last
    // one. A delivered file is copied to the target and then removed, whether or not the copy
    // succeeded.
    const auto trySystemDownload = [&](int method) {
        started = std::chrono::steady_clock::now();
        std::string storedPath;
        result = service(method, address, storedPath);
        if (result != TSystemDownloadResult::sdSucceeded)
            return;
        std::error_code ec;
        if (!storedPath.empty() && std::filesystem::exists(storedPath, ec)) {
            stored = CopyFileChecked(storedPath, path);
            std::filesystem::remove(storedPath, ec);
        } else {
            // This service claims success without delivering: never use it again.
            gDownloadMethod = method + 1;
        }
    };
    // The two checks are separate on purpose: if the cache method reports success without a file,
    // the method moves from 0 to 1 and the direct download runs in the same call. If that does the
    // same, the method becomes 2 and the HTTP client takes over.
    if (service && gDownloadMethod == dmUrlCache)
        trySystemDownload(dmUrlCache);
    if (service && gDownloadMethod == dmUrlDirect)
        trySystemDownload(dmUrlDirect);

    // A file that was delivered settles the outcome, even if copying it failed. The method is
    // checked too because a success without a file has moved it to dmHttpClient.
    if (result == TSystemDownloadResult::sdSucceeded && gDownloadMethod != dmHttpClient)
        return stored;
    const bool secure = address.rfind("https:/", 0) == 0;
    // A plain HTTP attempt that failed after 3 seconds ends here, while one that failed after half
    // a second goes on to the HTTP client. Failed "https:" downloads go on however long they took.
    if (result == TSystemDownloadResult::sdFailed && !secure && gDownloadMethod != dmHttpClient &&
        std::chrono::steady_clock::now() - started >= kUnreachableAfter)
        return false;
    return HttpDownloadFile(address, path, options);
}

} // namespace satrove
