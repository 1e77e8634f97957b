#pragma once

// The stand-in's HTTP interface: the validator's endpoints, its two web views, and a few
// endpoints of its own under /sim for tests and the demo.

#include "customer_store.h"
#include "event_log.h"
#include "fault_plan.h"
#include "request_log.h"
#include "sim_config.h"
#include "sim_options.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

#include <functional>

namespace zemtal::sim {

class SimServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    SimServer(SimOptions options, QString workDirectory, CustomerStore &store,
              QObject *parent = nullptr);

    // Opens the event log of the options, if any; false when it cannot be.
    bool openEventLog();

    struct Incoming {
        QString method; // "GET", "POST", ...
        QString path;   // as sent
        QString query;
        QStringList segments; // the path's segments, decoded
        QByteArray contentType;
        QByteArray body;
    };

    struct Answer {
        int status = 200;
        QByteArray contentType = QByteArrayLiteral("application/json");
        QByteArray body;
        QString note;    // shown on the console
        int delayMs = 0; // added to --latency-ms before this answer is sent
        enum class Delivery {
            Send,
            Withhold, // never sent: the request is held open, as by a terminal that does not answer
            Cut,      // the connection is closed instead
        };
        Delivery delivery = Delivery::Send;
        // When set, the answer is only made after `laterDelayMs` (a face capture).
        std::function<Answer()> later;
        int laterDelayMs = 0;
    };

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    using Handler = Answer (SimServer::*)(const Incoming &, const QStringList &captures);
    struct Route {
        QString method;
        QStringList pattern; // "*" captures one segment
        Handler handler;
        RequestKind kind = RequestKind::Read;
    };

    Answer dispatch(const Incoming &incoming, bool tooling);
    Answer withFault(const Route &route, const Incoming &incoming, const QStringList &captures);
    void finish(QPointer<QTcpSocket> socket, const Incoming &incoming, qsizetype logNumber,
                const Answer &answer, qint64 receivedAtMs);
    void withhold(QPointer<QTcpSocket> socket, const Incoming &incoming, const Answer &answer);
    void cut(QPointer<QTcpSocket> socket, const Incoming &incoming, const Answer &answer);
    void write(QPointer<QTcpSocket> socket, const Incoming &incoming, const Answer &answer,
               qint64 receivedAtMs);
    SimConfig config();
    std::optional<Device> knownTerminal(const QString &segment);

    Answer getConfig(const Incoming &, const QStringList &);
    Answer listCustomers(const Incoming &, const QStringList &);
    Answer createCustomer(const Incoming &, const QStringList &);
    Answer deleteCustomer(const Incoming &, const QStringList &);
    Answer captureFace(const Incoming &, const QStringList &);
    Answer addToTerminal(const Incoming &, const QStringList &);
    Answer deleteFromTerminal(const Incoming &, const QStringList &);
    Answer clientsView(const Incoming &, const QStringList &);
    Answer adminView(const Incoming &, const QStringList &);
    Answer simCustomers(const Incoming &, const QStringList &);
    Answer simTerminalCustomers(const Incoming &, const QStringList &);
    Answer simRequests(const Incoming &, const QStringList &);
    Answer simClearRequests(const Incoming &, const QStringList &);

    Answer capturedFace(std::int64_t terminalId);

    SimOptions _options;
    QString _workDirectory;
    CustomerStore &_store;
    RequestLog _log;
    EventLog _events;
    std::optional<FaultPlan> _faults; // only when faults were asked for
    QList<Route> _routes;
    QString _lastConfigProblem;
    QStringList _captures; // newest last
    quint32 _captureCount = 0;
};

} // namespace zemtal::sim
