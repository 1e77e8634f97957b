// The log file beside the console: what reaches it, what never does, and its bound.

#include "test_home.h"
#include "test_main.h"
#include "validator_port.h"

#include "core/journal/sync_service.h"
#include "core/support/log_writer.h"
#include "core/support/panel_log.h"
#include "core/support/unwritable_log_folder.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace zemtal;
using namespace zemtal::test;

namespace {

// Stands for the console: takes the messages the log passes on, then hands them to Qt Test,
// or, quiet, drops them (thousands of long lines would flood the test's output).
class ConsoleCapture {
public:
    enum class Mode { Recording, Quiet };
    explicit ConsoleCapture(Mode mode = Mode::Recording) {
        messages().clear();
        _qtTest = qInstallMessageHandler(mode == Mode::Quiet ? drop : capture);
        qtTestHandler() = _qtTest;
    }
    ~ConsoleCapture() { qInstallMessageHandler(_qtTest); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    static QStringList &messages() {
        static QStringList list;
        return list;
    }

private:
    static QtMessageHandler &qtTestHandler() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        messages().append(text);
        qtTestHandler()(type, context, text);
    }
    static void drop(QtMsgType, const QMessageLogContext &, const QString &) {}
    QtMessageHandler _qtTest;
};

QStringList logLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Date, time to the millisecond, offset from UTC, level.
const QString stampPattern =
    QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d %1: )");

} // namespace

class TestPanelLog : public QObject {
    Q_OBJECT

private slots:
    void linesAreAppendedStampedAndPassedOn() {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("zemtal-access-control.log"));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier run\n");
        earlier.close();
        const ConsoleCapture console;
        {
            const PanelLog log(path);
            qWarning("Señal perdida: ñandú");
            qInfo("first\nsecond");
            const QLoggingCategory category("qt.network.ssl");
            qCWarning(category, "certificate refused");
        }
        qWarning("after the log ended");

        const QStringList lines = logLines(path);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("an earlier run"));
        const QList<std::pair<QString, QString>> expected = {
            {"warning", "Señal perdida: ñandú"},
            {"info", "first"},
            {"info", "second"},
            {"warning", "qt.network.ssl: certificate refused"}};
        for (qsizetype index = 0; index < expected.size(); ++index) {
            const auto &[level, text] = expected[index];
            const QRegularExpression pattern(stampPattern.arg(level) +
                                             QRegularExpression::escape(text) + '$');
            QVERIFY2(pattern.match(lines[index + 1]).hasMatch(), qPrintable(lines[index + 1]));
        }
        // The console got every message as it was, the last one included.
        QCOMPARE(console.messages(), (QStringList{"Señal perdida: ñandú", "first\nsecond",
                                                  "certificate refused", "after the log ended"}));
    }

    void failedDeliveryNamesTheCustomerOnTheConsoleOnly() {
        useOwnValidatorPort(); // nothing answers there
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("zemtal-access-control.log"));
        const ConsoleCapture console;
        {
            const PanelLog log(path);
            const SyncRegister change{
                SyncAction::Add, {}, QStringLiteral("4711"), QStringLiteral("José Núñez")};
            const ApplyResult result = QCoro::waitFor(applySyncRegisterToDevice(
                Device{7, QStringLiteral("127.0.0.1"), "Puerta"}, change));
            QVERIFY(!result.answered());
        }
        const QString consoleText = console.messages().join('\n');
        QVERIFY2(
            consoleText.contains(QStringLiteral(R"("userId":"4711","userName":"José Núñez"})")),
            qPrintable(consoleText));
        const QString logText = logLines(path).join('\n');
        QVERIFY2(logText.contains(QStringLiteral(
                     R"({"action":"Add","syncedDevices":[],"userId":"4711"} for device 7)")),
                 qPrintable(logText));
        QVERIFY(!logText.contains(QStringLiteral("José")));
        QVERIFY(!logText.contains(QStringLiteral("Núñez")));
    }

    void rotationKeepsEveryFileWithinItsBound() {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("zemtal-access-control.log"));
        const QString filler(1000, QLatin1Char('x'));
        constexpr int messages = 5000; // nearly 5 MiB: the log turns over four times
        {
            const ConsoleCapture console(ConsoleCapture::Mode::Quiet);
            const PanelLog log(path);
            for (int number = 0; number < messages; ++number) {
                qDebug().noquote() << QString::number(number) + ' ' + filler;
                if (number % 1000 == 999) // never more than the queue holds
                    log.flush();
            }
        }
        // The newest messages, in order across the files; the oldest ones dropped.
        QStringList kept;
        for (const QString suffix : {".3", ".2", ".1", ""}) {
            const QFileInfo file(path + suffix);
            QVERIFY2(file.isFile(), qPrintable(file.filePath()));
            QVERIFY(file.size() <= maxLogBytes);
            // Turned over only when the next message would not fit.
            QVERIFY(suffix.isEmpty() || file.size() > maxLogBytes - 1100);
            kept += logLines(file.filePath());
        }
        QVERIFY(!QFileInfo::exists(path + ".4"));
        const QRegularExpression numbered(stampPattern.arg("debug") + R"((\d+) x+$)");
        int expected = messages - int(kept.size());
        QVERIFY(expected > 0);
        for (const QString &line : kept) {
            const auto match = numbered.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line.left(80)));
            QCOMPARE(match.captured(1).toInt(), expected++);
        }
        QCOMPARE(expected, messages);
    }

    void unusableLogNeverHoldsThePanel_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder in its place") << QStringLiteral("folder");
        QTest::newRow("its folder missing") << QStringLiteral("missing folder");
#ifndef Q_OS_WIN
        QTest::newRow("a FIFO nobody reads") << QStringLiteral("fifo");
#endif
    }
    void unusableLogNeverHoldsThePanel() {
        QFETCH(QString, kind);
        const QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("zemtal-access-control.log"));
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "missing folder")
            path = folder.filePath(QStringLiteral("gone/zemtal-access-control.log"));
#ifndef Q_OS_WIN
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        const ConsoleCapture console;
        {
            const PanelLog log(path);
            qWarning("still on the console");
            qWarning("and again");
            log.flush();
            // Told once, to the window that listens only afterwards.
            const QSignalSpy told(&UnwritableLogFolder::instance(), &UnwritableLogFolder::found);
            QTRY_COMPARE(told.count(), 1);
            QCOMPARE(told[0][0].toString(), QFileInfo(path).absolutePath());
            qWarning("once more");
            log.flush();
            QCoreApplication::processEvents();
            QCOMPARE(told.count(), 1);
        }
        QCOMPARE(console.messages(),
                 (QStringList{"still on the console", "and again", "once more"}));
    }

    // The writer held up (here: by the folder missing, until the test makes it), the queue
    // fills: what doesn't fit is left out and counted where it would have been, and the rest
    // comes out in order.
    void aFullQueueDropsAndCountsMessages() {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("later/zemtal-access-control.log"));
        QSemaphore writerHeld;
        QSemaphore writerFreed;
        int reports = 0;
        {
            LogWriter writer(
                path,
                [&](const QString &) {
                    ++reports;
                    writerHeld.release();
                    writerFreed.acquire();
                },
                LogQueueBounds{.records = 4});
            writer.add("lost with the missing folder\n");
            QVERIFY(writerHeld.tryAcquire(1, 30'000));
            for (int number = 0; number < 7; ++number)
                writer.add("message " + QByteArray::number(number) + '\n');
            QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("later"))));
            writerFreed.release();
            writer.flush(); // room again
            writer.add("with room again\n");
            writer.flush();
        }
        const QStringList lines = logLines(path);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{"message 0", "message 1", "message 2", "message 3"}));
        const QRegularExpression dropped(
            stampPattern.arg("warning") +
            R"(3 messages were left out of the log: it could not keep up$)");
        QVERIFY2(dropped.match(lines[4]).hasMatch(), qPrintable(lines[4]));
        QCOMPARE(lines[5], QStringLiteral("with room again"));
        QCOMPARE(reports, 1);
    }

    void manyMessagesComeOutCompleteAndInOrder() {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("zemtal-access-control.log"));
        constexpr int messages = 4000; // within the queue's bound
        {
            const ConsoleCapture console(ConsoleCapture::Mode::Quiet);
            const PanelLog log(path);
            for (int number = 0; number < messages; ++number)
                qInfo("message %d", number);
        }
        const QStringList lines = logLines(path);
        QCOMPARE(lines.size(), messages);
        for (int number = 0; number < messages; ++number)
            QVERIFY2(lines[number].endsWith(QStringLiteral(" info: message %1").arg(number)),
                     qPrintable(lines[number]));
    }

    void messagesFromManyThreadsStayWhole() {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("zemtal-access-control.log"));
        constexpr int threads = 4;
        constexpr int perThread = 250;
        {
            const ConsoleCapture console(ConsoleCapture::Mode::Quiet);
            const PanelLog log(path);
            std::vector<std::unique_ptr<QThread>> writers;
            for (int writer = 0; writer < threads; ++writer) {
                writers.emplace_back(QThread::create([writer] {
                    for (int number = 0; number < perThread; ++number)
                        qDebug("writer %d message %d %s", writer, number,
                               QByteArray(200, 'y').constData());
                }));
                writers.back()->start();
            }
            for (const auto &writer : writers)
                QVERIFY(writer->wait(QDeadlineTimer(60'000)));
        }
        const QStringList lines = logLines(path);
        QCOMPARE(lines.size(), threads * perThread);
        const QRegularExpression whole(stampPattern.arg("debug") +
                                       R"(writer (\d) message (\d+) y{200}$)");
        QList<int> next(threads, 0);
        for (const QString &line : lines) {
            const auto match = whole.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            // Each thread's messages in the order it wrote them.
            QCOMPARE(match.captured(2).toInt(), next[match.captured(1).toInt()]++);
        }
    }
};

ZEMTAL_TEST_GUILESS_MAIN(TestPanelLog)
#include "tst_panel_log.moc"
