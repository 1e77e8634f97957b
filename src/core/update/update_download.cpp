#include "core/update/update_download.h"

#include "core/support/console_report.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace zemtal {

namespace {

// A server that stops sending would otherwise hold the update, and its page, forever.
// This bounds the silence between two pieces, not the length of the download.
constexpr int stallTimeoutMs = 120'000;

// Receives each piece of a successful answer with the announced total; false stops the transfer.
using PieceSink = std::function<bool(const QByteArray &piece, qint64 total)>;

struct Transfer {
    bool ok = false;
    QString failure;          // why it failed, for the console
    DownloadFailure why = {}; // and for the staff, unless the receiver stopped it
    bool stoppedByReceiver = false;
};

bool isSuccessStatus(const QNetworkReply &reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

// What went wrong with an answer that did not arrive whole.
DownloadFailure failureOf(const QNetworkReply &reply, bool anyReceived) {
    using Kind = DownloadFailure::Kind;
    // A redirect refused as less safe keeps its 3xx status.
    if (reply.error() == QNetworkReply::InsecureRedirectError)
        return {Kind::Insecure};
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 0 && !isSuccessStatus(reply))
        return {Kind::Status, status};
    return {anyReceived ? Kind::Cut : Kind::Unreachable};
}

// The length header, unless the body is compressed: the client then hands over more
// bytes than announced, so the announcement cannot measure progress.
qint64 announcedLength(const QNetworkReply &reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding == "gzip" || encoding == "deflate" || encoding == "compress")
        return -1;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

QNetworkRequest updateRequest(const QUrl &url, const std::optional<QSslConfiguration> &ssl) {
    QNetworkRequest request(url);
    // Follow redirects, but never from HTTPS down to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(stallTimeoutMs);
    if (ssl)
        request.setSslConfiguration(*ssl);
    return request;
}

QCoro::Task<Transfer> transfer(QUrl url, std::optional<QSslConfiguration> ssl, PieceSink sink) {
    if (url.scheme() != QStringLiteral("https"))
        co_return Transfer{false,
                           QStringLiteral("refusing an address that is not HTTPS: ") +
                               url.toString(),
                           {DownloadFailure::Kind::Insecure}};
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(updateRequest(url, ssl)));
    bool refused = false;
    bool anyReceived = false;
    const auto drain = [&] {
        // The body of a failed answer (an error page) is not ours to keep.
        if (refused || !reply->isReadable() || !isSuccessStatus(*reply))
            return;
        const QByteArray piece = reply->readAll();
        anyReceived = anyReceived || !piece.isEmpty();
        if (!piece.isEmpty() && !sink(piece, announcedLength(*reply))) {
            refused = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, drain);
    co_await qCoro(reply.get()).waitForFinished();
    drain();
    if (refused)
        co_return Transfer{
            false, QStringLiteral("the transfer was stopped by the receiver"), {}, true};
    if (reply->error() != QNetworkReply::NoError)
        co_return Transfer{false, reply->errorString(), failureOf(*reply, anyReceived)};
    if (!isSuccessStatus(*reply))
        co_return Transfer{
            false,
            QStringLiteral("HTTP status %1")
                .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()),
            failureOf(*reply, anyReceived)};
    co_return Transfer{true, {}};
}

} // namespace

QCoro::Task<DownloadResult> downloadToFile(QUrl url, QString path,
                                           std::optional<QSslConfiguration> ssl,
                                           DownloadProgress onProgress) {
    const DownloadFailure cannotWrite{DownloadFailure::Kind::CannotWrite};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reportFailure(QStringLiteral("Error downloading update ") + url.toString(),
                      {QStringLiteral("cannot write %1 %2").arg(path, file.errorString())});
        co_return cannotWrite;
    }
    qint64 received = 0;
    Transfer result = co_await transfer(url, ssl, [&](const QByteArray &piece, qint64 total) {
        if (file.write(piece) != piece.size())
            return false;
        received += piece.size();
        onProgress(received, total);
        return true;
    });
    if (result.ok && !file.flush())
        result = Transfer{false, file.errorString(), cannotWrite};
    file.close();
    if (result.ok)
        co_return std::nullopt;
    if (result.stoppedByReceiver)
        result.why = cannotWrite; // a piece could not be written
    if (file.error() != QFileDevice::NoError)
        result.failure += QStringLiteral(" (") + file.errorString() + QLatin1Char(')');
    file.remove();
    reportFailure(QStringLiteral("Error downloading update ") + url.toString(), {result.failure});
    co_return result.why;
}

QCoro::Task<SmallDownload> downloadSmall(QUrl url, std::optional<QSslConfiguration> ssl,
                                         qint64 maxBytes) {
    QByteArray body;
    const Transfer result = co_await transfer(url, ssl, [&](const QByteArray &piece, qint64) {
        body += piece;
        return body.size() <= maxBytes;
    });
    if (!result.ok) {
        reportFailure(QStringLiteral("Error downloading ") + url.toString(), {result.failure});
        co_return SmallDownload{std::nullopt, result.stoppedByReceiver
                                                  ? DownloadFailure{DownloadFailure::Kind::TooLarge}
                                                  : result.why};
    }
    co_return SmallDownload{body, std::nullopt};
}

} // namespace zemtal
