#include "core/journal/sync_run.h"
#include "gui/sync/sync_wording.h"
#include "test_main.h"

#include <QTest>

using namespace zemtal;

namespace {

const Device salida{2, QStringLiteral("127.0.0.12"), QStringLiteral("Salida")};
const SyncRegister anaAdded{SyncAction::Add, {}, QStringLiteral("1"), QStringLiteral("Ana")};

} // namespace

// The run's own tests read most lines on the page; these are the reports a live run rarely
// gives: a journal that could not be cleaned, and a run broken off.
class TestSyncWording : public QObject {
    Q_OBJECT
private slots:
    void undoneLinesFollowTheReport_data();
    void undoneLinesFollowTheReport();
};

void TestSyncWording::undoneLinesFollowTheReport_data() {
    QTest::addColumn<SyncRunReport>("report");
    QTest::addColumn<QString>("lines");

    const LeftBehind refused{
        salida, anaAdded, LeftBehind::Why::Refused, {ValidatorAnswer::Kind::Answered, 500}};
    const QString refusedLine = QStringLiteral("No se pudo enviar el alta de Ana (1) al "
                                               "dispositivo Salida (127.0.0.12): el validador "
                                               "tuvo un error (estado 500). Ana todavía no "
                                               "puede entrar por ese dispositivo.");
    const QString notCleanedLine = QStringLiteral("No se pudieron quitar de los pendientes los "
                                                  "registros que ya recibieron todos los "
                                                  "dispositivos.");
    QTest::newRow("nothing undone") << SyncRunReport{} << QString();
    QTest::newRow("journal not cleaned, after the terminals")
        << SyncRunReport{.leftBehind = {refused}, .journalNotCleaned = true}
        << refusedLine + QLatin1Char('\n') + notCleanedLine;
    QTest::newRow("broken off: nothing else holds")
        << SyncRunReport{.leftBehind = {refused}, .unexpectedError = true}
        << QStringLiteral("La sincronización se interrumpió por un error inesperado.");
}

void TestSyncWording::undoneLinesFollowTheReport() {
    QFETCH(SyncRunReport, report);
    QFETCH(QString, lines);
    QCOMPARE(describeSyncRunUndone(report), lines);
}

ZEMTAL_TEST_MAIN(TestSyncWording)
#include "tst_sync_wording.moc"
