#include "validator_sim.h"

#include "scripted_validator.h"
#include "validator_port.h"

#include "core/platform/platform.h"
#include "core/support/directory_utils.h"
#include "core/validator/validator_control.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <nlohmann/json.hpp>

namespace zemtal::test {

namespace {

constexpr int startLimitMs = 30'000;
constexpr int requestLimitMs = 10'000;
const QByteArray listeningLine = QByteArrayLiteral("Stand-in validator on http://127.0.0.1:");

QString text(const nlohmann::json &object, const char *key) {
    const auto member = object.find(key);
    return member != object.end() && member->is_string()
               ? QString::fromStdString(member->get<std::string>())
               : QString();
}

QList<User> customersOf(const QByteArray &body) {
    QList<User> users;
    try {
        for (const auto &element : nlohmann::json::parse(body.begin(), body.end()))
            users.append(User::fromJson(element));
    } catch (const nlohmann::json::exception &error) {
        qWarning() << "Stand-in answered an unexpected customer list:" << error.what() << body;
    }
    return users;
}

const QString portOption = QStringLiteral("--port");

// The arguments, with this program's own port unless they name one, and the panel's address
// pointed there.
QStringList onOwnPortUnlessNamed(const QStringList &arguments) {
    if (arguments.contains(portOption))
        return arguments;
    useOwnValidatorPort();
    return QStringList{portOption, QString::number(ownValidatorPort())} + arguments;
}

} // namespace

QString simulatedValidatorPath() {
    return QStringLiteral(ZEMTAL_STAND_IN_VALIDATOR);
}

QString simulatedValidatorCopyPath() {
    return QStringLiteral(ZEMTAL_STAND_IN_VALIDATOR_COPY);
}

bool writeSimulatedValidatorArguments(const QStringList &arguments) {
    const QString argumentsFile =
        joinPath(getWorkDirectoryPath(), QStringLiteral("validator-sim/arguments.txt"));
    QDir().mkpath(QFileInfo(argumentsFile).absolutePath());
    QFile file(argumentsFile);
    const QByteArray lines = onOwnPortUnlessNamed(arguments).join(QLatin1Char('\n')).toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size();
}

bool installSimulatedValidator(const QStringList &arguments) {
    const QString target = getServerExecutablePath();
    QFile::remove(target);
    return QFile::copy(simulatedValidatorPath(), target) &&
           writeSimulatedValidatorArguments(arguments) &&
           QFile::setPermissions(target,
                                 QFile::permissions(target) | QFile::ExeOwner | QFile::ReadOwner);
}

HttpResponse validatorConfig(std::chrono::milliseconds timeLimit) {
    QNetworkAccessManager network;
    QNetworkRequest request(validatorUrl(QStringLiteral("/config")));
    return QCoro::waitFor(awaitResponse(network.get(request), timeLimit));
}

bool validatorAnswers() {
    return validatorConfig(std::chrono::seconds(2)).isSuccess();
}

void stopAnyValidator() {
    QCoro::waitFor(platform::terminateByImageName(platform::validatorExecutableName()));
    QTRY_VERIFY_WITH_TIMEOUT(!validatorAnswers(), 10'000);
}

SimulatedValidator::SimulatedValidator(const QStringList &arguments, StandInName name) {
    const QStringList withPort = onOwnPortUnlessNamed(arguments);
    _port = withPort.value(withPort.indexOf(portOption) + 1).toUShort();
    _process.setProgram(name == StandInName::Own ? simulatedValidatorCopyPath()
                                                 : simulatedValidatorPath());
    countAsOurValidator(_process.program());
    _process.setArguments(withPort);
    _process.setWorkingDirectory(getWorkDirectoryPath());
    _process.setStandardInputFile(QProcess::nullDevice());
    // A file, not a pipe: a chatty stand-in must never block on a full pipe.
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.setStandardOutputFile(_consoleDir.filePath(QStringLiteral("console.log")));
    _process.start();
    if (!_process.waitForStarted(startLimitMs)) {
        qWarning() << "Cannot start the stand-in validator" << _process.program()
                   << _process.errorString();
        return;
    }
    // Ready once it says it listens: that line comes only after the port is bound, so a
    // stray validator on the same port is never taken for this one.
    const QDeadlineTimer deadline(startLimitMs);
    while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
        if (output().toUtf8().contains(listeningLine)) {
            _listening = true;
            return;
        }
        QTest::qWait(20);
    }
    qWarning() << "The stand-in validator did not start listening:" << output();
}

SimulatedValidator::~SimulatedValidator() {
    stop();
}

void SimulatedValidator::stop() {
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.kill();
    _process.waitForFinished(startLimitMs);
}

bool SimulatedValidator::isReady() const {
    return _listening && _process.state() == QProcess::Running;
}

QString SimulatedValidator::output() const {
    QFile file(_consoleDir.filePath(QStringLiteral("console.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QUrl SimulatedValidator::url(const QString &pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(pathAndQuery));
}

QByteArray SimulatedValidator::fetch(const QByteArray &method, const QString &pathAndQuery) const {
    QNetworkAccessManager network;
    QNetworkRequest request(url(pathAndQuery));
    request.setTransferTimeout(requestLimitMs);
    QNetworkReply *reply = network.sendCustomRequest(request, method);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        qWarning() << "Stand-in request failed:" << method << pathAndQuery << reply->errorString();
    delete reply;
    return body;
}

QList<RecordedRequest> SimulatedValidator::requests() const {
    const QByteArray body = fetch("GET", QStringLiteral("/sim/requests"));
    QList<RecordedRequest> requests;
    try {
        for (const auto &entry : nlohmann::json::parse(body.begin(), body.end())) {
            RecordedRequest request;
            request.method = text(entry, "method");
            request.path = text(entry, "path");
            request.status = entry.at("status").get<int>();
            request.receivedAtMs = entry.at("receivedAtMs").get<qint64>();
            request.contentType = text(entry, "contentType");
            request.body = text(entry, "body");
            for (const auto &part : entry.at("parts")) {
                RecordedPart recorded;
                recorded.name = text(part, "name");
                recorded.filename = text(part, "filename");
                recorded.contentType = text(part, "contentType");
                recorded.size = part.at("size").get<qint64>();
                recorded.hasText = part.contains("text");
                recorded.text = text(part, "text");
                request.parts.append(recorded);
            }
            requests.append(request);
        }
    } catch (const nlohmann::json::exception &error) {
        qWarning() << "Stand-in answered an unexpected request log:" << error.what() << body;
    }
    return requests;
}

void SimulatedValidator::clearRequests() {
    fetch("DELETE", QStringLiteral("/sim/requests"));
}

QList<User> SimulatedValidator::customers() const {
    return customersOf(fetch("GET", QStringLiteral("/sim/customers")));
}

QList<User> SimulatedValidator::terminalCustomers(std::int64_t terminalId) const {
    return customersOf(fetch("GET", QStringLiteral("/sim/devices/%1/customers").arg(terminalId)));
}

} // namespace zemtal::test
