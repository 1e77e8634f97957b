// The validator's and the terminals' answers as every page words them for the staff.
#include "gui/common/answer_wording.h"
#include "test_main.h"

#include <QTest>

using namespace zemtal;

Q_DECLARE_METATYPE(zemtal::ValidatorAnswer)
Q_DECLARE_METATYPE(zemtal::Asked)

namespace {

using Kind = ValidatorAnswer::Kind;
using Message = ValidatorAnswer::Message;

ValidatorAnswer answered(int status, Message message = Message::None, QString text = {}) {
    return {Kind::Answered, status, message, std::move(text)};
}

} // namespace

class TestAnswerWording : public QObject {
    Q_OBJECT
private slots:
    void answersAreWordedInSpanish_data() {
        QTest::addColumn<ValidatorAnswer>("answer");
        QTest::addColumn<Asked>("asked");
        QTest::addColumn<QString>("words");

        QTest::newRow("connection refused")
            << ValidatorAnswer{Kind::ConnectionRefused} << Asked::Validator
            << QStringLiteral("el validador no está en marcha (no acepta conexiones)");
        QTest::newRow("no answer in time, from the validator")
            << ValidatorAnswer{Kind::TimedOut} << Asked::Validator
            << QStringLiteral("el validador no respondió a tiempo");
        QTest::newRow("no answer in time, for a terminal")
            << ValidatorAnswer{Kind::TimedOut} << Asked::Terminal
            << QStringLiteral("el validador no respondió a tiempo; el dispositivo puede estar "
                              "apagado o sin red");
        QTest::newRow("connection cut")
            << ValidatorAnswer{Kind::ConnectionFailed} << Asked::Validator
            << QStringLiteral("el validador no respondió: se cortó "
                              "la conexión");
        QTest::newRow("customer not found")
            << answered(404, Message::CustomerNotFound, "Customer not found") << Asked::Terminal
            << QStringLiteral("el validador no encuentra a ese cliente (estado 404)");
        QTest::newRow("customer already exists on a terminal")
            << answered(400, Message::CustomerAlreadyExists, "Customer already exists")
            << Asked::Terminal
            << QStringLiteral("el dispositivo ya tiene un cliente con ese ID (estado 400)");
        QTest::newRow("customer already exists")
            << answered(400, Message::CustomerAlreadyExists, "Customer already exists")
            << Asked::Validator
            << QStringLiteral("el validador ya tiene un cliente con ese ID (estado 400)");
        QTest::newRow("terminal not found")
            << answered(404, Message::TerminalNotFound, "Terminal not found") << Asked::Terminal
            << QStringLiteral("el validador no conoce ese dispositivo (estado 404); revise la "
                              "configuración de dispositivos");
        QTest::newRow("server error without a message")
            << answered(500) << Asked::Terminal
            << QStringLiteral("el validador tuvo un error (estado 500)");
        QTest::newRow("refusal without a message")
            << answered(409) << Asked::Validator
            << QStringLiteral("el validador rechazó la solicitud (estado 409)");
        QTest::newRow("a redirect") << answered(307) << Asked::Terminal
                                    << QStringLiteral("el validador respondió de forma "
                                                      "inesperada (estado 307)");
        QTest::newRow("unknown message, quoted after the sentence")
            << answered(500, Message::Other, "Terminal did not answer") << Asked::Terminal
            << QStringLiteral("el validador tuvo un error (estado 500) y dijo: «Terminal did "
                              "not answer»");
        QTest::newRow("unknown message over lines and with control characters, on one line")
            << answered(400, Message::Other, QStringLiteral("bad\n\trequest\x07 now"))
            << Asked::Validator
            << QStringLiteral("el validador rechazó la solicitud (estado 400) y dijo: «bad "
                              "request  now»");
        QTest::newRow("unknown message with a bidirectional override and a non-BMP character")
            << answered(500, Message::Other, QStringLiteral("abc\u202Edef 😀")) << Asked::Validator
            << QStringLiteral("el validador tuvo un error (estado 500) y dijo: «abc def 😀»");
        QTest::newRow("a long unknown message, cut short")
            << answered(500, Message::Other, QString(500, QLatin1Char('x'))) << Asked::Validator
            << QStringLiteral("el validador tuvo un error (estado 500) y dijo: «") +
                   QString(119, QLatin1Char('x')) + QStringLiteral("…»");
        QTest::newRow("a long unknown message cut short between the halves of a character")
            << answered(500, Message::Other, QString(118, QLatin1Char('x')) + QStringLiteral("😀x"))
            << Asked::Validator
            << QStringLiteral("el validador tuvo un error (estado 500) y dijo: «") +
                   QString(118, QLatin1Char('x')) + QStringLiteral("…»");
    }
    void answersAreWordedInSpanish() {
        QFETCH(ValidatorAnswer, answer);
        QFETCH(Asked, asked);
        QFETCH(QString, words);
        QCOMPARE(describeValidatorAnswer(answer, asked), words);
    }

    void theDoorMeaningFollowsTheChange() {
        QCOMPARE(doorMeaning({SyncAction::Add, {}, QStringLiteral("7"), QStringLiteral("Ana")}),
                 QStringLiteral("Ana todavía no puede entrar por ese dispositivo"));
        QCOMPARE(doorMeaning({SyncAction::Delete, {}, QStringLiteral("7"), QStringLiteral("Ana")}),
                 QStringLiteral("Ana todavía puede entrar por ese dispositivo"));
    }
};

ZEMTAL_TEST_MAIN(TestAnswerWording)
#include "tst_answer_wording.moc"
