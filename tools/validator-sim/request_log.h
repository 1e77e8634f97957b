#pragma once

// Every request the stand-in received, for tests and the demo to read back.

#include "multipart_form.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace zemtal::sim {

struct LoggedRequest {
    QString method;
    QString path;            // as sent, percent-encoding kept
    QString query;           // as sent, without "?"
    int status = 0;          // 0 while the answer is still being prepared (a capture in progress)
    qint64 receivedAtMs = 0; // milliseconds since the epoch
    QByteArray contentType;
    QByteArray body;       // kept only when the body is not a multipart form
    QList<FormPart> parts; // the form's parts when it is one
};

class RequestLog {
public:
    // Appends an entry and gives its number, for setStatus.
    qsizetype append(LoggedRequest request);
    void setStatus(qsizetype number, int status);
    void clear();
    // [{"method","path","query","status","receivedAtMs","contentType","body","parts":[...]}]
    nlohmann::ordered_json toJson() const;

private:
    QList<LoggedRequest> _entries;
    qsizetype _cleared = 0; // entries numbered before the last clear
};

} // namespace zemtal::sim
