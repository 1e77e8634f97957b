#include "denied_termination.h"
#include "signing_key.h"
#include "sleeper.h"
#include "test_files.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "update_server.h"
#include "validator_sim.h"

#include "core/platform/platform.h"
#include "core/update/validator_update.h"
#include "core/validator/app_state.h"
#include "core/validator/validator_control.h"
#include "core/validator/validator_life.h"
#include "gui/kit/progress_ring.h"
#include "gui/shell/main_screen.h"
#include "gui/theme/theme.h"
#include "gui/update/update_screen.h"

#include <QCoroTask>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace zemtal;
using namespace zemtal::test;

namespace {

const QString executableName = platform::validatorExecutableName();
const QString releaseRecord = QStringLiteral("validatorRelease");
// The release the update server offers, unless a test says otherwise.
constexpr ReleaseNumber offeredRelease = 3;

const QList<ToastRecorder::Entry> successfulUpdate = {
    ordinary(QStringLiteral("Descarga completada, actualizando...")),
    ordinary(QStringLiteral("Iniciando validador")),
    ordinary(QStringLiteral("Validador iniciado")),
    ordinary(QStringLiteral("Actualización completada")),
};

// Generous: a successful update waits 4 seconds inside the validator start.
constexpr int updateTimeoutMs = 60'000;

} // namespace

class TestUpdateScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    std::unique_ptr<ToastRecorder> toasts;
    std::unique_ptr<UpdateServer> server;
    std::unique_ptr<SigningKey> maker;
    std::unique_ptr<SimulatedValidator> running;
    // The stand-in validator: what a real build would be.
    QByteArray build;

    QString workFile(const QString &name) const { return home->workDirectory() + '/' + name; }
    QString executable() const { return workFile(executableName); }

    void publishStandIn() { server->publish(build, maker->signatureFile(build, offeredRelease)); }

    // An installed validator, already running, as an update finds it.
    void installAndStartValidator() {
        QVERIFY(installSimulatedValidator());
        running = std::make_unique<SimulatedValidator>(QStringList(), StandInName::Validator);
        QVERIFY(running->isReady());
    }

    static bool finished(const ToastRecorder &recorder) {
        const auto &entries = recorder.entries();
        return !entries.isEmpty() &&
               (entries.last() == ordinary(QStringLiteral("Actualización completada")) ||
                (entries.last().kind == ToastKind::Error &&
                 entries.last().message.startsWith(QStringLiteral("Error al actualizar"))));
    }

    static void verifyIdle(UpdateScreen &screen) {
        QVERIFY(!screen.isDownloading());
        QVERIFY(screen.findChild<QPushButton *>(QStringLiteral("updateButton"))->isEnabled());
        auto *label = screen.findChild<QLabel *>(QStringLiteral("downloadingLabel"));
        QVERIFY(label->isVisible());                                         // keeps its place...
        QCOMPARE(label->palette().color(QPalette::WindowText), theme::page); // ...unseen
        QVERIFY(!appState().isLoading.value());
        QVERIFY(!ValidatorUpdate::instance().running());
    }

    // The failure the page keeps; empty when it shows none.
    static QString failureShown(const UpdateScreen &screen) {
        const auto *failure = screen.findChild<QLabel *>(QStringLiteral("updateFailure"));
        return failure->isVisible() ? failure->text() : QString();
    }

    void runUpdate(UpdateScreen &screen) {
        QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("updateButton")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(finished(*toasts), updateTimeoutMs);
        QTRY_VERIFY(!ValidatorUpdate::instance().running());
    }

private slots:
    void initTestCase() {
        build = readFile(simulatedValidatorPath());
        QVERIFY2(!build.isEmpty(), "the stand-in validator is not built");
        // A program's first start on a busy machine can take seconds; start the stand-in
        // once, so that the validator start's two-second check meets a warm one.
        const TestHome warmUpHome;
        QVERIFY(SimulatedValidator().isReady());
    }

    void init() {
        home = std::make_unique<TestHome>();
        // What the update installs listens on this program's port once the panel starts it.
        QVERIFY(writeSimulatedValidatorArguments());
        toasts = std::make_unique<ToastRecorder>();
        server = std::make_unique<UpdateServer>();
        maker = std::make_unique<SigningKey>();
        ValidatorLife::instance().enter(ValidatorState::Stopped);
    }

    void cleanup() {
        running.reset();
        stopAnyValidator();
        startTimings() = {};
        ValidatorLife::instance().enter(ValidatorState::Stopped);
        server.reset();
        toasts.reset();
        home.reset();
    }

    void installsTheSignedBuildAndRestartsTheValidator_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("earlierBackup");
        QTest::addColumn<QByteArray>("recordedRelease"); // empty: none recorded
        QTest::newRow("first installation") << false << false << QByteArray();
        QTest::newRow("replacing an installed validator") << true << false << QByteArray("2\n");
        QTest::newRow("replacing the earlier backup") << true << true << QByteArray("2\n");
        QTest::newRow("installing the same release again") << true << false << QByteArray("3\n");
    }
    void installsTheSignedBuildAndRestartsTheValidator() {
        QFETCH(bool, installed);
        QFETCH(bool, earlierBackup);
        QFETCH(QByteArray, recordedRelease);
        publishStandIn();
        const QByteArray oldBuild = "#!/bin/sh\n# the build installed before\n";
        if (installed)
            home->writeWorkFile(executableName, oldBuild);
        if (earlierBackup)
            home->writeWorkFile(QStringLiteral("serverBackup"), "an older backup");
        if (!recordedRelease.isEmpty())
            home->writeWorkFile(releaseRecord, recordedRelease);
        UpdateScreen screen(server->source(maker->publicKeyHex()));
        screen.show();
        QSignalSpy loading(&appState().isLoading, &ObservableFlag::changed);

        runUpdate(screen);

        QCOMPARE(toasts->entries(), successfulUpdate);
        QVERIFY(validatorAnswers());
        QVERIFY(appState().isActive.value());
        QCOMPARE(readFile(executable()), build);
        QCOMPARE(home->readWorkFile(releaseRecord), QByteArray("3\n"));
        QVERIFY(!QFile::exists(workFile(QStringLiteral("tmp"))));
        if (installed)
            QCOMPARE(home->readWorkFile(QStringLiteral("serverBackup")), oldBuild);
        else
            QVERIFY(!QFile::exists(workFile(QStringLiteral("serverBackup"))));
        // The overlay covered the installation and is gone again.
        QVERIFY(loading.contains({true}));
        verifyIdle(screen);
        QCOMPARE(failureShown(screen), QString());
        QCOMPARE(screen.progress(), 1.0);
        QCOMPARE(screen.findChild<ProgressRing *>()->percentText(), QStringLiteral("100%"));
    }

    void answerWithoutUsableLengthLeavesTheRingAtZero_data() {
        QTest::addColumn<Delivery>("delivery");
        QTest::newRow("no length header") << Delivery::WithoutLength;
        QTest::newRow("gzip-encoded") << Delivery::Gzip;
    }
    void answerWithoutUsableLengthLeavesTheRingAtZero() {
        QFETCH(Delivery, delivery);
        publishStandIn();
        UpdateScreen screen(server->source(maker->publicKeyHex()));
        screen.show();
        runUpdate(screen); // an earlier update leaves the ring full
        QCOMPARE(screen.findChild<ProgressRing *>()->percentText(), QStringLiteral("100%"));
        server->answer(platform::updateDownloadPath(), Answer::ok(build, delivery));
        toasts->clear();
        QList<double> shares;
        connect(&ValidatorUpdate::instance(), &ValidatorUpdate::progressChanged, &screen,
                [&shares] { shares.append(ValidatorUpdate::instance().progress().share); });

        runUpdate(screen);

        QCOMPARE(toasts->entries(), successfulUpdate);
        QCOMPARE(shares, QList<double>());
        QCOMPARE(screen.findChild<ProgressRing *>()->percentText(), QStringLiteral("0%"));
    }

    void failedUpdateLeavesTheRunningValidatorUntouched_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason"); // a console line that explains it; empty: not checked
        QTest::addColumn<QString>("shown");  // why, on the page
        const QString badSignature = QStringLiteral("La firma no es válida: no se instaló nada");
        const QString refusedRelease =
            QStringLiteral("La versión ofrecida es anterior a la instalada, o no se pudo leer "
                           "cuál está instalada (validatorRelease): no se instaló nada");
        QTest::newRow("build not found")
            << QStringLiteral("404") << QString()
            << QStringLiteral("El servidor de actualizaciones no entregó la actualización "
                              "(estado 404)");
        QTest::newRow("connection refused")
            << QStringLiteral("refused") << QString()
            << QStringLiteral("No se pudo conectar con el servidor de actualizaciones");
        QTest::newRow("transfer cut midway")
            << QStringLiteral("cut") << QString()
            << QStringLiteral("La descarga de la actualización se interrumpió antes de terminar");
        QTest::newRow("redirect to plain HTTP")
            << QStringLiteral("insecure redirect") << QString()
            << QStringLiteral("El servidor de actualizaciones no ofreció una conexión segura "
                              "(HTTPS): no se descargó nada");
        QTest::newRow("signature of another build")
            << QStringLiteral("wrong signature") << QStringLiteral("does not match")
            << badSignature;
        QTest::newRow("signed with another key")
            << QStringLiteral("other key") << QStringLiteral("does not match") << badSignature;
        QTest::newRow("signature missing")
            << QStringLiteral("no signature") << QString()
            << QStringLiteral("El servidor de actualizaciones no entregó la firma (estado 404)");
        QTest::newRow("signature malformed") << QStringLiteral("malformed signature")
                                             << QStringLiteral("does not start") << badSignature;
        QTest::newRow("signature in the format without a release")
            << QStringLiteral("old format") << QStringLiteral("no release number") << badSignature;
        QTest::newRow("signed for the other platform")
            << QStringLiteral("other platform") << QStringLiteral("does not match") << badSignature;
        QTest::newRow("older release than the installed one")
            << QStringLiteral("older") << QStringLiteral("release 4 has been installed")
            << refusedRelease;
        QTest::newRow("record of the installed release damaged")
            << QStringLiteral("damaged record") << QStringLiteral("does not hold a release")
            << refusedRelease;
    }
    void failedUpdateLeavesTheRunningValidatorUntouched() {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        installAndStartValidator();
        ValidatorLife::instance().enter(ValidatorState::Running);
        QByteArray recordedRelease = "2\n";
        // A signed build that differs from the installed one: installing it would show.
        const QByteArray offered = build + QByteArray("\0tampered", 9);
        const QByteArray offeredSignature = maker->signatureFile(offered, offeredRelease);
        const QString path = platform::updateDownloadPath();
        const QString signaturePath = path + QStringLiteral(".sig");
        server->publish(offered, offeredSignature);
        UpdateSource source = server->source(maker->publicKeyHex());
        UpdateServer plainServer(UpdateServer::Transport::PlainHttp);
        plainServer.publish(offered, offeredSignature);
        if (failure == "404") {
            server->answer(path, Answer::error(404));
        } else if (failure == "refused") {
            source.buildUrl.setPort(closedPort());
        } else if (failure == "cut") {
            server->answer(path, Answer::ok(offered, Delivery::CutMidway));
        } else if (failure == "insecure redirect") {
            server->answer(path, Answer::redirect(plainServer.url(path)));
        } else if (failure == "wrong signature") {
            server->answer(signaturePath, Answer::ok(maker->signatureFile(build, offeredRelease)));
        } else if (failure == "other key") {
            SigningKey stranger;
            server->answer(signaturePath,
                           Answer::ok(stranger.signatureFile(offered, offeredRelease)));
        } else if (failure == "no signature") {
            server->answer(signaturePath, Answer::error(404));
        } else if (failure == "malformed signature") {
            server->answer(signaturePath, Answer::ok("not a signature"));
        } else if (failure == "old format") {
            server->answer(signaturePath, Answer::ok(maker->signatureHex(offered) + '\n'));
        } else if (failure == "other platform") {
            server->answer(signaturePath,
                           Answer::ok(maker->signatureFile(offered, offeredRelease,
                                                           otherPlatformDownloadPath())));
        } else if (failure == "older") {
            recordedRelease = "4\n";
        } else if (failure == "damaged record") {
            recordedRelease = "3 or so\n";
        }
        home->writeWorkFile(releaseRecord, recordedRelease);
        if (!reason.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QRegularExpression::escape(reason)));
        UpdateScreen screen(source);
        screen.show();
        QSignalSpy loading(&appState().isLoading, &ObservableFlag::changed);

        runUpdate(screen);

        QCOMPARE(toasts->entries(), QList({error(QStringLiteral("Error al actualizar"))}));
        QVERIFY(running->isReady()); // the very instance that ran before
        QVERIFY(validatorAnswers());
        QVERIFY(appState().isActive.value());
        QCOMPARE(readFile(executable()), build);
        QVERIFY(!QFile::exists(workFile(QStringLiteral("tmp"))));
        QVERIFY(!QFile::exists(workFile(QStringLiteral("serverBackup"))));
        QCOMPARE(home->readWorkFile(releaseRecord), recordedRelease);
        QVERIFY(loading.isEmpty()); // nothing was stopped, so no overlay
        QVERIFY(plainServer.requests().isEmpty());
        verifyIdle(screen);
        QCOMPARE(failureShown(screen),
                 shown + QStringLiteral(".\nEl validador anterior sigue en marcha."));
    }

    // A validator the termination may not end (started by an administrator) keeps its
    // executable in use: nothing is backed up or replaced, and it goes on running.
    void validatorThatOutlivesItsTerminationIsNotReplaced() {
        installAndStartValidator();
        ValidatorLife::instance().enter(ValidatorState::Running);
        const QByteArray offered = build + QByteArray("\0tampered", 9);
        server->publish(offered, maker->signatureFile(offered, offeredRelease));
        const DeniedTermination denied;
        UpdateScreen screen(server->source(maker->publicKeyHex()));
        screen.show();
        QTest::ignoreMessage(QtWarningMsg, "Could not stop the validator: a process remains");

        runUpdate(screen);

        QCOMPARE(toasts->entries(),
                 QList({ordinary(QStringLiteral("Descarga completada, actualizando...")),
                        error(QStringLiteral("No se pudo detener el validador")),
                        error(QStringLiteral("Error al actualizar"))}));
        QVERIFY(running->isReady());
        QVERIFY(appState().isActive.value());
        QCOMPARE(readFile(executable()), build);
        QVERIFY(!QFile::exists(workFile(QStringLiteral("serverBackup"))));
        QVERIFY(!QFile::exists(workFile(QStringLiteral("tmp"))));
        verifyIdle(screen);
        QCOMPARE(failureShown(screen),
                 QStringLiteral("No se pudo detener el validador: no se instaló nada.\nEl "
                                "validador anterior sigue en marcha."));
    }

    void aBuildThatWontStartGivesWayToThePreviousOne_data() {
        QTest::addColumn<QByteArray>("newBuild");
        QTest::addColumn<QString>("startFailure"); // empty: as the system tells
        // Signed, but not a program: it can't be started, or ends at once where a file that
        // can't run still starts (through setsid).
        QTest::newRow("not a program") << QByteArray("not an executable") << QString();
        QTest::newRow("a program that ends at once")
            << readFile(sleeperProgram())
            << QStringLiteral("Error al iniciar el validador: se cerró al arrancar (código 0)");
    }
    // The doors must not stay without a validator because the new build won't start.
    void aBuildThatWontStartGivesWayToThePreviousOne() {
        QFETCH(QByteArray, newBuild);
        QFETCH(QString, startFailure);
        // Short enough for a build that can't be launched at all (launching is tried again
        // until the limit), long enough for the previous one to start again under Wine.
        startTimings() = {.settle = std::chrono::milliseconds(200),
                          .retryInterval = std::chrono::milliseconds(100),
                          .answerLimit = std::chrono::seconds(10)};
        server->publish(newBuild, maker->signatureFile(newBuild, offeredRelease));
        installAndStartValidator();
        UpdateScreen screen(server->source(maker->publicKeyHex()));
        screen.show();

        runUpdate(screen);

        const QList<ToastRecorder::Entry> &shown = toasts->entries();
        QCOMPARE(shown.first(), ordinary(QStringLiteral("Descarga completada, actualizando...")));
        if (!startFailure.isEmpty())
            QVERIFY(shown.contains(error(startFailure)));
        QCOMPARE(shown.mid(shown.size() - 3),
                 QList({ordinary(QStringLiteral("Iniciando validador")),
                        ordinary(QStringLiteral("Validador iniciado")),
                        error(QStringLiteral("Error al actualizar: se restauró la versión "
                                             "anterior"))}));
        QCOMPARE(readFile(executable()), build);
        QCOMPARE(home->readWorkFile(QStringLiteral("serverBackup")), build);
        QCOMPARE(home->readWorkFile(releaseRecord), QByteArray("3\n"));
        QVERIFY(validatorAnswers());
        QVERIFY(appState().isActive.value());
        verifyIdle(screen);
        QCOMPARE(failureShown(screen),
                 QStringLiteral("La versión nueva del validador no se inició: se restauró la "
                                "anterior.\nEl validador anterior sigue en marcha."));
    }

    void pageShownAnewFollowsTheUpdateStillRunning() {
        publishStandIn();
        const UpdateSource source = server->source(maker->publicKeyHex());
        MainScreen main(
            [source](Page page) -> QWidget * {
                if (page == Page::Update)
                    return new UpdateScreen(source);
                return new QWidget;
            },
            nullptr);
        main.resize(1000, 700);
        main.show();
        main.onItemSelected(Page::Update);
        QTest::mouseClick(
            main.currentPage()->findChild<QPushButton *>(QStringLiteral("updateButton")),
            Qt::LeftButton);
        // Leave the page while the validator restarts, then come back.
        QTRY_VERIFY_WITH_TIMEOUT(appState().isLoading.value(), updateTimeoutMs);
        main.onItemSelected(Page::Home);
        main.onItemSelected(Page::Update);
        auto *page = qobject_cast<UpdateScreen *>(main.currentPage());
        QVERIFY(page);
        QVERIFY(page->isDownloading());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("updateButton"))->isEnabled());
        QCOMPARE(page->findChild<ProgressRing *>()->percentText(), QStringLiteral("100%"));

        QTRY_VERIFY_WITH_TIMEOUT(finished(*toasts), updateTimeoutMs);
        QCOMPARE(toasts->entries(), successfulUpdate);
        QTRY_VERIFY(!page->isDownloading());
        verifyIdle(*page);
        QCOMPARE(failureShown(*page), QString());
    }

    // The reason stays for a page shown anew, follows the validator's state, and goes when the
    // next try begins.
    void failureStaysOnThePageUntilTheNextTry() {
        publishStandIn();
        server->answer(platform::updateDownloadPath(), Answer::error(404));
        const QString why = QStringLiteral("El servidor de actualizaciones no entregó la "
                                           "actualización (estado 404).\n");
        auto screen = std::make_unique<UpdateScreen>(server->source(maker->publicKeyHex()));
        screen->show();
        runUpdate(*screen);
        QCOMPARE(failureShown(*screen), why + QStringLiteral("El validador no está en marcha."));

        screen = std::make_unique<UpdateScreen>(server->source(maker->publicKeyHex()));
        screen->show();
        QCOMPARE(failureShown(*screen), why + QStringLiteral("El validador no está en marcha."));
        ValidatorLife::instance().enter(ValidatorState::Running);
        QCOMPARE(failureShown(*screen),
                 why + QStringLiteral("El validador anterior sigue en marcha."));
        ValidatorLife::instance().enter(ValidatorState::Stopped);

        QStringList shownWhileTrying;
        connect(&ValidatorUpdate::instance(), &ValidatorUpdate::runningChanged, screen.get(),
                [&](bool running) {
                    if (running)
                        shownWhileTrying.append(failureShown(*screen));
                });
        toasts->clear();
        runUpdate(*screen);
        QCOMPARE(shownWhileTrying, QStringList{QString()});
        QCOMPARE(failureShown(*screen), why + QStringLiteral("El validador no está en marcha."));
    }

    void secondUpdateWaitsForTheFirst() {
        // Both fail at the build, after fetching its signature: overlapping runs would
        // fetch both signatures before either build.
        publishStandIn();
        server->answer(platform::updateDownloadPath(), Answer::error(404));
        UpdateScreen screen(server->source(maker->publicKeyHex()));
        auto first = screen.downloadFile();
        auto second = screen.downloadFile();
        QCoro::waitFor(std::move(second));
        QVERIFY(first.isReady());
        const QString build = platform::updateDownloadPath();
        const QString signature = build + QStringLiteral(".sig");
        QCOMPARE(server->requests(), QStringList({signature, build, signature, build}));
        QCOMPARE(toasts->messages(), QStringList({QStringLiteral("Error al actualizar"),
                                                  QStringLiteral("Error al actualizar")}));
    }
};

ZEMTAL_TEST_MAIN(TestUpdateScreen)
#include "tst_update_screen.moc"
