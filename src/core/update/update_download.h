#pragma once

// Fetching a validator build and its signature from the update server. Only HTTPS: a plain
// address, or a redirect to one, is refused. Failures write a console line and give the
// failure result; nothing throws.

#include <QByteArray>
#include <QCoroTask>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zemtal {

// Why a download from the update server did not arrive.
struct DownloadFailure {
    enum class Kind {
        Unreachable, // no answer: the host not found, the connection refused or silent, TLS
        Status,      // the server answered with `status`, outside 200 to 299
        Cut,         // the transfer broke off once begun
        Insecure,    // an address, or a redirect, that is not HTTPS: nothing was fetched
        TooLarge,    // the body grew beyond what was allowed
        CannotWrite, // the file it goes into could not be written
    };
    Kind kind = Kind::Unreachable;
    int status = 0;
};

// A download's result: nothing on success.
using DownloadResult = std::optional<DownloadFailure>;

// Bytes received so far, and the answer's announced length: -1 when the answer has no
// length header or comes compressed (its length then says nothing about what we receive).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// Streams the body of a successful answer into the file (created or emptied) as it
// arrives, reporting each piece. On any failure (a status outside 200 to 299, no answer,
// a transfer cut short, a write error) the file is removed and the result says why.
QCoro::Task<DownloadResult> downloadToFile(QUrl url, QString path,
                                           std::optional<QSslConfiguration> ssl,
                                           DownloadProgress onProgress);

// The body of a successful answer, kept in memory, or why there is none (also when the body
// grows beyond maxBytes).
struct SmallDownload {
    std::optional<QByteArray> body;
    DownloadResult failure;
};
QCoro::Task<SmallDownload> downloadSmall(QUrl url, std::optional<QSslConfiguration> ssl,
                                         qint64 maxBytes);

} // namespace zemtal
