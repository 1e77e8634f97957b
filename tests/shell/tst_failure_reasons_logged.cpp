// A failed start and a failed update leave their reasons in the log file, where staff find
// them on a PC that shows no console.

#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_port.h"
#include "validator_sim.h"

#include "core/support/panel_log.h"
#include "core/validator/app_state.h"
#include "core/validator/validator_life.h"
#include "gui/common/server_utils.h"
#include "gui/update/update_wording.h"

#include <QCoroTask>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

using namespace zemtal;
using namespace zemtal::test;

namespace {

QString readLog() {
    QFile file(getLogFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

class TestFailureReasonsLogged : public QObject {
    Q_OBJECT

private slots:
    void init() {
        useOwnValidatorPort();
        appState().isLoading.set(false);
        ValidatorLife::instance().enter(ValidatorState::Stopped);
    }

    void cleanup() { stopAnyValidator(); }

    void failedStartLeavesItsReason() {
        const TestHome home;
        QVERIFY(installSimulatedValidator({"--config-status", "500"}));
        const PanelLog log(getLogFilePath());
        QTest::ignoreMessage(QtWarningMsg, "Server not working");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("500"));

        QCOMPARE(QCoro::waitFor(startServer(nullptr)), false);

        log.flush();
        const QString text = readLog();
        QVERIFY2(
            text.contains(QRegularExpression(" warning: Server not working\n.* warning: .*500")),
            qPrintable(text));
    }

    void failedUpdateLeavesItsReason() {
        const TestHome home;
        const ToastRecorder toasts;
        const PanelLog log(getLogFilePath());
        const QUrl build(QStringLiteral("https://127.0.0.1:%1/validator/build").arg(closedPort()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error downloading"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));

        QCoro::waitFor(
            updateValidatorAndTell(nullptr, UpdateSource{build, QByteArray(64, '0'), {}}));

        QCOMPARE(toasts.messages().last(), QStringLiteral("Error al actualizar"));
        log.flush();
        const QString text = readLog();
        QVERIFY2(text.contains(" warning: Error downloading " + build.toString()),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(" warning: .*refused",
                                                  QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(text));
    }
};

ZEMTAL_TEST_MAIN(TestFailureReasonsLogged)
#include "tst_failure_reasons_logged.moc"
