#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHttpServerResponder>
#include <QList>
#include <QMap>
#include <QString>

#include <vector>

namespace zemtal::test {

// A program of the build folder that the panel is to take for this work directory's validator
// when it listens on the validator's port (the panel's own check would call it another's).
void countAsOurValidator(const QString &program);

// A validator on 127.0.0.1, at this program's own port (the panel's address is pointed there),
// whose every answer the test chooses, for answers the stand-in validator never gives (a
// number as an id, a 404 on deletion, a capture without "imagePath"). It records every request.
class ScriptedValidator : public QAbstractHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        bool never = false;       // keep the connection open without answering
        QByteArray location = {}; // sent as "Location" when set, for redirects
    };
    struct Request {
        QByteArray method; // "GET", "POST", "DELETE"
        QString path;      // as sent, percent-encoding kept
        QByteArray contentType;
        QByteArray body;
    };

    ScriptedValidator();

    // The answer to "<METHOD> <path>", e.g. "DELETE /hikvision/customer/7". Requests without
    // an answer of their own get the default answer, a 404 unless answerOthers() changed it.
    void answer(const QByteArray &methodAndPath, const Answer &answer);
    // These answers to "<METHOD> <path>", one per request in their order; the last one then
    // answers every later request.
    void answerInTurn(const QByteArray &methodAndPath, const QList<Answer> &answers);
    void answerOthers(const Answer &answer) { _otherwise = answer; }
    static Answer json(const QByteArray &body, int status = 200) {
        return {status, "application/json", body};
    }

    const QList<Request> &requests() const { return _requests; }
    QList<Request> requests(const QByteArray &method) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QMap<QByteArray, QList<Answer>> _answers;
    Answer _otherwise{404, "application/json", R"({"message":"Not found"})"};
    QList<Request> _requests;
    std::vector<QHttpServerResponder> _unanswered;
};

} // namespace zemtal::test
