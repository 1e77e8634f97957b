#include "request_log.h"

#include <QStringDecoder>

namespace zemtal::sim {

namespace {

// The bytes as text when they are valid UTF-8 without NUL; otherwise an empty text.
std::string textOf(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar(0)))
        return {};
    return text.toStdString();
}

} // namespace

qsizetype RequestLog::append(LoggedRequest request) {
    _entries.append(std::move(request));
    return _cleared + _entries.size() - 1;
}

void RequestLog::setStatus(qsizetype number, int status) {
    const qsizetype index = number - _cleared;
    if (index >= 0 && index < _entries.size())
        _entries[index].status = status;
}

void RequestLog::clear() {
    _cleared += _entries.size();
    _entries.clear();
}

nlohmann::ordered_json RequestLog::toJson() const {
    auto entries = nlohmann::ordered_json::array();
    for (const LoggedRequest &request : _entries) {
        auto parts = nlohmann::ordered_json::array();
        for (const FormPart &part : request.parts) {
            nlohmann::ordered_json entry{{"name", textOf(part.name)},
                                         {"filename", textOf(part.filename)},
                                         {"contentType", textOf(part.contentType)},
                                         {"size", part.data.size()}};
            if (!part.hasFilename)
                entry["text"] = textOf(part.data);
            parts.push_back(std::move(entry));
        }
        entries.push_back({{"method", request.method.toStdString()},
                           {"path", request.path.toStdString()},
                           {"query", request.query.toStdString()},
                           {"status", request.status},
                           {"receivedAtMs", request.receivedAtMs},
                           {"contentType", textOf(request.contentType)},
                           {"body", textOf(request.body)},
                           {"parts", std::move(parts)}});
    }
    return entries;
}

} // namespace zemtal::sim
