#include "scripted_validator.h"

#include "validator_port.h"

#include "core/validator/validator_owner.h"

#include <QCoreApplication>

#include <QHttpServerRequest>
#include <QTest>

namespace zemtal::test {

void countAsOurValidator(const QString &program) {
    QStringList &standIns = ownedValidatorStandIns();
    if (!standIns.contains(program))
        standIns.append(program);
}

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    default:
        return "OTHER";
    }
}

} // namespace

ScriptedValidator::ScriptedValidator() {
    // The stand-in this program ran last may still be letting go of the port.
    const quint16 port = ownValidatorPort();
    const bool listening = QTest::qWaitFor(
        [this, port] { return listen(QHostAddress::LocalHost, port) != 0; }, 30'000);
    if (!listening)
        qFatal("the scripted validator cannot listen on 127.0.0.1:%u", unsigned(port));
    useOwnValidatorPort();
    // It listens in this test program, which stands in for this panel's validator.
    countAsOurValidator(QCoreApplication::applicationFilePath());
}

void ScriptedValidator::answer(const QByteArray &methodAndPath, const Answer &answer) {
    _answers.insert(methodAndPath, {answer});
}

void ScriptedValidator::answerInTurn(const QByteArray &methodAndPath,
                                     const QList<Answer> &answers) {
    _answers.insert(methodAndPath, answers);
}

QList<ScriptedValidator::Request> ScriptedValidator::requests(const QByteArray &method) const {
    QList<Request> matching;
    for (const Request &request : _requests) {
        if (request.method == method)
            matching.append(request);
    }
    return matching;
}

bool ScriptedValidator::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const QString path = request.url().path(QUrl::FullyEncoded);
    const QByteArray method = methodName(request.method());
    _requests.append({method, path, request.value("Content-Type"), request.body()});
    const auto scripted = _answers.find(method + ' ' + path.toUtf8());
    Answer answer = _otherwise;
    if (scripted != _answers.end() && !scripted->isEmpty())
        answer = scripted->size() > 1 ? scripted->takeFirst() : scripted->first();
    QHttpServerResponder responder = makeResponder(request, socket);
    if (answer.never) {
        _unanswered.push_back(std::move(responder));
        return true;
    }
    const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
    if (answer.location.isEmpty())
        responder.write(answer.body, answer.contentType, status);
    else
        responder.write(answer.body,
                        {{"Content-Type", answer.contentType}, {"Location", answer.location}},
                        status);
    return true;
}

void ScriptedValidator::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

} // namespace zemtal::test
