#include "sim_server.h"

#include "console.h"
#include "customer_store.h"
#include "face_image.h"
#include "multipart_form.h"
#include "web_pages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QImage>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace zemtal::sim {

namespace {

// Captures kept on disk; older ones are deleted (the panel reads a capture at once).
constexpr qsizetype capturesKept = 20;
constexpr int captureSide = 480;
// A request held unanswered is dropped after this long at the latest, if its client has not
// gone first, so held requests never pile up.
constexpr int heldRequestLimitMs = 5 * 60'000;

using Answer = SimServer::Answer;

Answer jsonAnswer(int status, const nlohmann::ordered_json &body, QString note = {}) {
    Answer answer;
    answer.status = status;
    answer.body = QByteArray::fromStdString(body.dump());
    answer.note = std::move(note);
    return answer;
}

Answer message(int status, const QString &text) {
    return jsonAnswer(status, {{"message", text.toStdString()}}, text);
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 415:
        return "Unsupported Media Type";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QString methodName(QHttpServerRequest::Method method) {
    const char *key =
        QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name) {
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool isJsonContentType(const QByteArray &contentType) {
    return contentType.trimmed().toLower().startsWith("application/json");
}

// Decodes {"id","name"} text; nothing when it is not such an object.
std::optional<User> decodeCustomer(const QByteArray &text) {
    try {
        return User::fromJson(nlohmann::json::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

const FormPart *findPart(const QList<FormPart> &parts, const QByteArray &name) {
    for (const FormPart &part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

Answer withheld(QString note) {
    Answer answer;
    answer.delivery = Answer::Delivery::Withhold;
    answer.note = std::move(note);
    return answer;
}

Answer silence(std::int64_t terminalId) {
    return withheld(QStringLiteral("terminal %1 is silent").arg(terminalId));
}

// What tells one request from another for the faults: its method, path and content (a
// form's "data" field rather than the whole form, whose boundary is new each time).
QByteArray identityOf(const SimServer::Incoming &incoming) {
    QByteArray content = incoming.body;
    if (const auto boundary = formBoundary(incoming.contentType))
        if (const auto parts = parseMultipartForm(*boundary, incoming.body))
            if (const FormPart *data = findPart(*parts, "data"))
                content = data->data;
    return incoming.method.toUtf8() + ' ' + incoming.path.toUtf8() + '\n' + content;
}

} // namespace

SimServer::SimServer(SimOptions options, QString workDirectory, CustomerStore &store,
                     QObject *parent)
    : QAbstractHttpServer(parent)
    , _options(std::move(options))
    , _workDirectory(std::move(workDirectory))
    , _store(store) {
    const QString any = QStringLiteral("*");
    _routes = {
        {"GET", {"config"}, &SimServer::getConfig},
        {"GET", {"hikvision", "customer"}, &SimServer::listCustomers},
        {"POST", {"hikvision", "customer"}, &SimServer::createCustomer, RequestKind::Change},
        {"DELETE", {"hikvision", "customer", any}, &SimServer::deleteCustomer, RequestKind::Change},
        {"POST", {"hikvision", "devices", any, "face-capture"}, &SimServer::captureFace},
        {"POST",
         {"hikvision", "devices", any, "customer"},
         &SimServer::addToTerminal,
         RequestKind::TerminalChange},
        {"DELETE",
         {"hikvision", "devices", any, "customer", any},
         &SimServer::deleteFromTerminal,
         RequestKind::TerminalChange},
        {"GET", {"clients"}, &SimServer::clientsView},
        {"GET", {"admin"}, &SimServer::adminView},
        {"GET", {"sim", "customers"}, &SimServer::simCustomers},
        {"GET", {"sim", "devices", any, "customers"}, &SimServer::simTerminalCustomers},
        {"GET", {"sim", "requests"}, &SimServer::simRequests},
        {"DELETE", {"sim", "requests"}, &SimServer::simClearRequests},
    };
    if (_options.faultRates.any())
        _faults.emplace(_options.faultSeed, _options.faultRates);
}

bool SimServer::openEventLog() {
    return _events.open(_options.eventLog);
}

bool SimServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const qint64 receivedAtMs = QDateTime::currentMSecsSinceEpoch();
    Incoming incoming;
    incoming.method = methodName(request.method());
    incoming.path = request.url().path(QUrl::FullyEncoded);
    incoming.query = request.url().query(QUrl::FullyEncoded);
    for (const QString &segment : incoming.path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        incoming.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    incoming.contentType = headerValue(request, "content-type");
    incoming.body = request.body();

    // The stand-in's own endpoints stay out of the log they serve.
    qsizetype logNumber = -1;
    if (incoming.segments.value(0) != QLatin1String("sim")) {
        LoggedRequest logged{incoming.method,
                             incoming.path,
                             incoming.query,
                             0,
                             receivedAtMs,
                             incoming.contentType,
                             {},
                             {}};
        const auto boundary = formBoundary(incoming.contentType);
        const auto parts = boundary ? parseMultipartForm(*boundary, incoming.body) : std::nullopt;
        if (parts)
            logged.parts = *parts;
        else
            logged.body = incoming.body;
        logNumber = _log.append(std::move(logged));
    }
    finish(QPointer<QTcpSocket>(socket), incoming, logNumber, dispatch(incoming, logNumber < 0),
           receivedAtMs);
    return true;
}

void SimServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {
    // Every request is handled by handleRequest.
}

SimServer::Answer SimServer::dispatch(const Incoming &incoming, bool tooling) {
    bool pathKnown = false;
    for (const Route &route : _routes) {
        if (route.pattern.size() != incoming.segments.size())
            continue;
        QStringList captures;
        bool matches = true;
        for (qsizetype i = 0; i < route.pattern.size() && matches; ++i) {
            if (route.pattern[i] == QLatin1String("*"))
                captures.append(incoming.segments[i]);
            else
                matches = route.pattern[i] == incoming.segments[i];
        }
        if (!matches)
            continue;
        pathKnown = true;
        if (route.method != incoming.method)
            continue;
        if (tooling || !_faults)
            return (this->*route.handler)(incoming, captures);
        return withFault(route, incoming, captures);
    }
    return pathKnown ? message(405, QStringLiteral("Method not allowed"))
                     : message(404, QStringLiteral("Not found"));
}

SimServer::Answer SimServer::withFault(const Route &route, const Incoming &incoming,
                                       const QStringList &captures) {
    const FaultDecision decision = _faults->decide(identityOf(incoming), route.kind);
    if (decision.fault == Fault::None)
        return (this->*route.handler)(incoming, captures);
    _events.fault(faultName(decision.fault), decision.tookEffect,
                  incoming.method + QLatin1Char(' ') + incoming.path);
    const QString note = QStringLiteral("injected fault: %1").arg(faultName(decision.fault));
    switch (decision.fault) {
    case Fault::None:
    case Fault::Error:
        return message(500, QStringLiteral("Injected fault"));
    case Fault::Refuse:
        return message(500, QStringLiteral("Terminal did not answer"));
    case Fault::Silent:
        return withheld(note);
    case Fault::Slow: {
        // Held up (a switched-off terminal): made well after any client gave up, unanswered.
        Answer answer = withheld(note + QStringLiteral(", made late"));
        answer.laterDelayMs = 2 * _options.faultLateMs;
        answer.later = [this, route, incoming, captures] {
            return (this->*route.handler)(incoming, captures);
        };
        return answer;
    }
    case Fault::Late:
    case Fault::Reset:
        break;
    }
    // A change whose answer is lost was either made first, or never reached its handler.
    const bool handled = route.kind == RequestKind::Read || decision.tookEffect;
    if (decision.fault == Fault::Late && !handled)
        return withheld(note + QStringLiteral(", nothing made"));
    Answer answer = handled ? (this->*route.handler)(incoming, captures) : Answer{};
    if (decision.fault == Fault::Late)
        answer.delayMs += _options.faultLateMs;
    else
        answer.delivery = Answer::Delivery::Cut;
    answer.note = note + (handled ? QStringLiteral(" after: ") + answer.note
                                  : QStringLiteral(", nothing made"));
    return answer;
}

void SimServer::finish(QPointer<QTcpSocket> socket, const Incoming &incoming, qsizetype logNumber,
                       const Answer &answer, qint64 receivedAtMs) {
    if (answer.later) {
        QTimer::singleShot(answer.laterDelayMs, this,
                           [this, socket, incoming, logNumber, answer, receivedAtMs] {
                               // What a fault made of the request holds for its answer too.
                               Answer made = answer.later();
                               made.delayMs += answer.delayMs;
                               if (answer.delivery != Answer::Delivery::Send)
                                   made.delivery = answer.delivery;
                               finish(socket, incoming, logNumber, made, receivedAtMs);
                           });
        return;
    }
    switch (answer.delivery) {
    case Answer::Delivery::Withhold:
        withhold(socket, incoming, answer);
        return;
    case Answer::Delivery::Cut:
        cut(socket, incoming, answer);
        return;
    case Answer::Delivery::Send:
        break;
    }
    if (logNumber >= 0)
        _log.setStatus(logNumber, answer.status);
    const bool tooling = logNumber < 0;
    const int delayMs = (tooling ? 0 : _options.latencyMs) + answer.delayMs;
    if (delayMs == 0) {
        write(socket, incoming, answer, receivedAtMs);
        return;
    }
    QTimer::singleShot(delayMs, this, [this, socket, incoming, answer, receivedAtMs] {
        write(socket, incoming, answer, receivedAtMs);
    });
}

void SimServer::withhold(QPointer<QTcpSocket> socket, const Incoming &incoming,
                         const Answer &answer) {
    consoleLine(
        QStringLiteral("%1 %2 -> no answer (%3)").arg(incoming.method, incoming.path, answer.note));
    if (!socket)
        return;
    // The server deletes a socket once its client disconnects, and the timer with it.
    QTimer::singleShot(heldRequestLimitMs, socket.data(), [socket] { socket->abort(); });
}

void SimServer::cut(QPointer<QTcpSocket> socket, const Incoming &incoming, const Answer &answer) {
    consoleLine(QStringLiteral("%1 %2 -> connection closed (%3)")
                    .arg(incoming.method, incoming.path, answer.note));
    // Once the server is done with the request that is being handled on it.
    if (socket)
        QTimer::singleShot(0, socket.data(), [socket] { socket->abort(); });
}

void SimServer::write(QPointer<QTcpSocket> socket, const Incoming &incoming, const Answer &answer,
                      qint64 receivedAtMs) {
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - receivedAtMs;
    QString line =
        QStringLiteral("%1 %2 -> %3").arg(incoming.method, incoming.path).arg(answer.status);
    if (!answer.note.isEmpty())
        line += QStringLiteral(" ") + answer.note;
    line += QStringLiteral(" (%1 ms)").arg(elapsed);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        consoleLine(line + QStringLiteral(" [client gone]"));
        return;
    }
    consoleLine(line);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      reasonPhrase(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    socket->write(head + answer.body);
}

SimConfig SimServer::config() {
    SimConfig read = readSimConfig(_workDirectory);
    if (read.problem != _lastConfigProblem && !read.problem.isEmpty())
        consoleLine(read.problem);
    _lastConfigProblem = read.problem;
    return read;
}

std::optional<Device> SimServer::knownTerminal(const QString &segment) {
    bool ok = false;
    const qlonglong id = segment.toLongLong(&ok);
    return ok ? config().terminal(id) : std::nullopt;
}

Answer SimServer::getConfig(const Incoming &, const QStringList &) {
    const SimConfig read = config();
    if (_options.configStatus < 200 || _options.configStatus > 299)
        return message(_options.configStatus, QStringLiteral("Configured to fail"));
    return jsonAnswer(_options.configStatus, {{"gymUrl", read.gymUrl.toStdString()},
                                              {"simulated", true},
                                              {"terminals", read.terminals.size()},
                                              {"doors", read.doors.size()}});
}

Answer SimServer::listCustomers(const Incoming &, const QStringList &) {
    Answer answer;
    answer.body = _store.listingJson();
    answer.note = QStringLiteral("%1 customers").arg(_store.customers().size());
    if (_options.customersAsText)
        answer.contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    return answer;
}

Answer SimServer::createCustomer(const Incoming &incoming, const QStringList &) {
    const auto boundary = formBoundary(incoming.contentType);
    if (!boundary)
        return message(400,
                       QStringLiteral("Expected a multipart form with \"data\" and \"image\""));
    const auto parts = parseMultipartForm(*boundary, incoming.body);
    if (!parts)
        return message(400, QStringLiteral("Malformed multipart form"));
    const FormPart *data = findPart(*parts, "data");
    const FormPart *image = findPart(*parts, "image");
    if (!data)
        return message(400, QStringLiteral("Missing \"data\""));
    const auto user = decodeCustomer(data->data);
    if (!user)
        return message(
            400, QStringLiteral("\"data\" must be a JSON object with text \"id\" and \"name\""));
    if (!isSafeCustomerId(user->id))
        return message(400, QStringLiteral("Customer id cannot be used: \"%1\"").arg(user->id));
    if (user->name.trimmed().isEmpty())
        return message(400, QStringLiteral("Customer name is empty"));
    if (_store.contains(user->id))
        return message(400, QStringLiteral("Customer already exists"));
    if (!image)
        return message(400, QStringLiteral("Missing \"image\""));
    if (QImage::fromData(image->data).isNull())
        return message(400, QStringLiteral("\"image\" is not a picture"));
    try {
        _store.addCustomer(*user, image->data);
    } catch (const StoreError &error) {
        return message(500, QString::fromUtf8(error.what()));
    }
    _events.change(QStringLiteral("add"), user->id);
    Answer answer =
        jsonAnswer(201, user->toJson(), QStringLiteral("created customer %1").arg(user->id));
    answer.delayMs = _options.lateChangesMs;
    return answer;
}

Answer SimServer::deleteCustomer(const Incoming &, const QStringList &captures) {
    try {
        if (!_store.removeCustomer(captures[0]))
            return message(404, QStringLiteral("Customer not found"));
    } catch (const StoreError &error) {
        return message(500, QString::fromUtf8(error.what()));
    }
    _events.change(QStringLiteral("delete"), captures[0]);
    Answer answer = message(200, QStringLiteral("Customer deleted"));
    answer.delayMs = _options.lateChangesMs;
    return answer;
}

Answer SimServer::captureFace(const Incoming &, const QStringList &captures) {
    const auto terminal = knownTerminal(captures[0]);
    if (!terminal)
        return message(404, QStringLiteral("Terminal not found"));
    Answer answer;
    answer.laterDelayMs = _options.captureDelayMs;
    answer.later = [this, id = terminal->id] { return capturedFace(id); };
    return answer;
}

Answer SimServer::capturedFace(std::int64_t terminalId) {
    if (_options.failCapture)
        return message(500, QStringLiteral("Face capture failed"));
    const QString folder = _workDirectory + QStringLiteral("/validator-sim/captures");
    const QString path = QDir(folder).absoluteFilePath(
        QStringLiteral("capture-%1-%2.jpg").arg(terminalId).arg(++_captureCount));
    QFile file(path);
    const QByteArray jpeg = drawFaceJpeg(QRandomGenerator::global()->generate(), captureSide);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(jpeg) != jpeg.size())
        return message(500, QStringLiteral("Cannot write the capture: ") + file.errorString());
    file.close();
    _captures.append(path);
    while (_captures.size() > capturesKept)
        QFile::remove(_captures.takeFirst());
    return jsonAnswer(200, {{"imagePath", path.toStdString()}}, path);
}

Answer SimServer::addToTerminal(const Incoming &incoming, const QStringList &captures) {
    const auto terminal = knownTerminal(captures[0]);
    if (!terminal)
        return message(404, QStringLiteral("Terminal not found"));
    if (_options.silentTerminals.contains(terminal->id))
        return silence(terminal->id);
    if (_options.failingTerminals.contains(terminal->id))
        return message(500, QStringLiteral("Terminal did not answer"));
    if (!isJsonContentType(incoming.contentType))
        return message(415, QStringLiteral("Content-Type must be application/json"));
    const auto user = decodeCustomer(incoming.body);
    if (!user)
        return message(400,
                       QStringLiteral("Body must be a JSON object with text \"id\" and \"name\""));
    if (_options.terminalAddNeedsCustomer && !_store.contains(user->id)) {
        _events.refusal(QStringLiteral("add"), user->id, terminal->id);
        return message(404, QStringLiteral("Customer not found"));
    }
    try {
        _store.addToTerminal(terminal->id, *user);
    } catch (const StoreError &error) {
        return message(500, QString::fromUtf8(error.what()));
    }
    _events.change(QStringLiteral("add"), user->id, terminal->id);
    return message(
        200, QStringLiteral("Customer %1 added to terminal %2").arg(user->id).arg(terminal->id));
}

Answer SimServer::deleteFromTerminal(const Incoming &, const QStringList &captures) {
    const auto terminal = knownTerminal(captures[0]);
    if (!terminal)
        return message(404, QStringLiteral("Terminal not found"));
    if (_options.silentTerminals.contains(terminal->id))
        return silence(terminal->id);
    if (_options.failingTerminals.contains(terminal->id))
        return message(500, QStringLiteral("Terminal did not answer"));
    if (_options.terminalDeleteNeedsCustomer && !_store.terminalHolds(terminal->id, captures[1])) {
        _events.refusal(QStringLiteral("delete"), captures[1], terminal->id);
        return message(404, QStringLiteral("Customer not found"));
    }
    try {
        _store.removeFromTerminal(terminal->id, captures[1]);
    } catch (const StoreError &error) {
        return message(500, QString::fromUtf8(error.what()));
    }
    _events.change(QStringLiteral("delete"), captures[1], terminal->id);
    return message(
        200,
        QStringLiteral("Customer %1 removed from terminal %2").arg(captures[1]).arg(terminal->id));
}

Answer SimServer::clientsView(const Incoming &incoming, const QStringList &) {
    Answer answer;
    answer.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    answer.body = clientsPage(
        _store,
        QUrlQuery(incoming.query).queryItemValue(QStringLiteral("gym"), QUrl::FullyDecoded));
    return answer;
}

Answer SimServer::adminView(const Incoming &incoming, const QStringList &) {
    Answer answer;
    answer.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    answer.body = adminPage(
        _store, config(),
        QUrlQuery(incoming.query).queryItemValue(QStringLiteral("gym"), QUrl::FullyDecoded));
    return answer;
}

Answer SimServer::simCustomers(const Incoming &, const QStringList &) {
    Answer answer;
    answer.body = _store.listingJson();
    return answer;
}

Answer SimServer::simTerminalCustomers(const Incoming &, const QStringList &captures) {
    bool ok = false;
    const qlonglong id = captures[0].toLongLong(&ok);
    if (!ok)
        return message(400, QStringLiteral("Terminal ids are whole numbers"));
    return jsonAnswer(200, customersJson(_store.terminalCustomers(id)));
}

Answer SimServer::simRequests(const Incoming &, const QStringList &) {
    return jsonAnswer(200, _log.toJson());
}

Answer SimServer::simClearRequests(const Incoming &, const QStringList &) {
    _log.clear();
    return message(200, QStringLiteral("Request log cleared"));
}

} // namespace zemtal::sim
