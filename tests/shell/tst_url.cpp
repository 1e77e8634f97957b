// Opening the validator's web views and the work directory, with the system's handler
// replaced by a catcher (QDesktopServices::setUrlHandler): no real browser is ever started.

#include "running_validator_mark.h"
#include "scripted_validator.h"
#include "test_files.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "url_catcher.h"
#include "validator_port.h"
#include "validator_sim.h"

#include "core/validator/validator_config.h"
#include "gui/shell/header.h"
#include "gui/shell/url.h"

#include <QAction>
#include <QCoroTask>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QUrlQuery>

#include <optional>

#include <nlohmann/json.hpp>

using namespace zemtal;
using namespace zemtal::test;

namespace {

void writeGymUrl(const TestHome &home, const std::string &gymUrl) {
    home.writeWorkFile("config.json",
                       QByteArray::fromStdString(nlohmann::json{{"gymUrl", gymUrl}}.dump()));
}

} // namespace

class TestUrl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void viewsOpenTheGymsAddress_data();
    void viewsOpenTheGymsAddress();
    void viewsWithoutUsableGymUrlOpenNothing_data();
    void viewsWithoutUsableGymUrlOpenNothing();
    void viewsRefuseAConfigurationNestedTooDeep();
    void inactiveValidatorRefusesWithoutAsking();
    void openingFailureNamesTheLabel();
    void configurationEntryOpensTheWorkDirectory_data();
    void configurationEntryOpensTheWorkDirectory();

private:
    std::optional<RunningValidatorMark> _running;
};

void TestUrl::init() {
    useOwnValidatorPort(); // no validator runs there unless the test starts one
    _running.emplace();
}

void TestUrl::cleanup() {
    _running.reset();
}

void TestUrl::viewsOpenTheGymsAddress_data() {
    QTest::addColumn<QString>("gymUrl");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("name and suffix") << "https://fitzone.zemtal.com/"
                                     << "fitzone"
                                     << "fitzone";
    QTest::newRow("suffix and a path") << "https://fitzone.zemtal.com/panel/ventas"
                                       << "fitzone"
                                       << "fitzone";
    QTest::newRow("no suffix: everything after //") << "https://fitzone.example.org/panel"
                                                    << "fitzone.example.org/panel"
                                                    << "fitzone.example.org%2Fpanel";
    QTest::newRow("a second // ends it") << "https://fitzone.example.org//panel"
                                         << "fitzone.example.org"
                                         << "fitzone.example.org";
    QTest::newRow("characters that would add keys or cut the address")
        << "https://gym&x=1#top.zemtal.com/"
        << "gym&x=1#top"
        << "gym%26x%3D1%23top";
    QTest::newRow("spaces and accents") << "https://gimnasio ñandú.zemtal.com/"
                                        << "gimnasio ñandú"
                                        << "gimnasio%20%C3%B1and%C3%BA";
}

void TestUrl::viewsOpenTheGymsAddress() {
    QFETCH(QString, gymUrl);
    QFETCH(QString, identifier);
    QFETCH(QString, encoded);
    QCOMPARE(gymIdentifier(gymUrl), identifier);
    TestHome home;
    writeGymUrl(home, gymUrl.toStdString());
    SimulatedValidator sim;
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    UrlCatcher browser("http");
    ToastRecorder toasts;

    QCoro::waitFor(launchClientsURL(nullptr));
    QCoro::waitFor(launchAdminURL(nullptr));

    QTRY_COMPARE(browser.urls.size(), 2);
    const QString validator = QStringLiteral("http://localhost:%1").arg(ownValidatorPort());
    QCOMPARE(browser.urls[0].toString(QUrl::FullyEncoded),
             validator + "/clients?ip=localhost&gym=" + encoded);
    QCOMPARE(browser.urls[1].toString(QUrl::FullyEncoded),
             validator + "/admin?ip=localhost&gym=" + encoded);
    using Items = QList<std::pair<QString, QString>>;
    QCOMPARE(QUrlQuery(browser.urls[0]).queryItems(QUrl::FullyDecoded),
             (Items{{"ip", "localhost"}, {"gym", identifier}}));
    QVERIFY(!browser.urls[0].hasFragment());
    QVERIFY(toasts.entries().isEmpty());
}

void TestUrl::viewsWithoutUsableGymUrlOpenNothing_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("gymUrl");

    QTest::newRow("configuration answers 503")
        << true << QStringList{"--config-status", "503"} << "https://fitzone.zemtal.com/";
    QTest::newRow("gymUrl without //") << true << QStringList() << "fitzone.zemtal.com";
    QTest::newRow("validator not running")
        << false << QStringList() << "https://fitzone.zemtal.com/";
}

void TestUrl::viewsWithoutUsableGymUrlOpenNothing() {
    QFETCH(bool, running);
    QFETCH(QStringList, arguments);
    QFETCH(QString, gymUrl);
    TestHome home;
    writeGymUrl(home, gymUrl.toStdString());
    std::optional<SimulatedValidator> sim;
    if (running) {
        sim.emplace(arguments);
        QVERIFY2(sim->isReady(), qPrintable(sim->output()));
    }
    UrlCatcher browser("http");
    ToastRecorder toasts;

    QCoro::waitFor(launchClientsURL(nullptr));
    QCoro::waitFor(launchAdminURL(nullptr));

    QVERIFY(browser.urls.isEmpty());
    QVERIFY(toasts.entries().isEmpty());
    if (running)
        QCOMPARE(sim->requests().size(), 2);
}

void TestUrl::viewsRefuseAConfigurationNestedTooDeep() {
    ScriptedValidator validator;
    validator.answer("GET /config",
                     ScriptedValidator::json(R"({"gymUrl":"https://fitzone.zemtal.com/","x":)" +
                                             nestedArrays(16) + "}"));
    UrlCatcher browser("http");
    ToastRecorder toasts;
    QTest::ignoreMessage(QtWarningMsg, "Error reading the validator configuration");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("deeper than 16")));

    QCoro::waitFor(launchAdminURL(nullptr));

    QVERIFY(browser.urls.isEmpty());
    QVERIFY(toasts.entries().isEmpty());
    QCOMPARE(validator.requests().size(), 1);
}

void TestUrl::inactiveValidatorRefusesWithoutAsking() {
    TestHome home;
    writeGymUrl(home, "https://fitzone.zemtal.com/");
    SimulatedValidator sim;
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    _running.reset();
    UrlCatcher browser("http");
    ToastRecorder toasts;

    QCoro::waitFor(launchClientsURL(nullptr));
    QCoro::waitFor(launchAdminURL(nullptr));

    QCOMPARE(toasts.entries(), (QList<ToastRecorder::Entry>{error("El validador está inactivo"),
                                                            error("El validador está inactivo")}));
    QVERIFY(sim.requests().isEmpty());
    QVERIFY(browser.urls.isEmpty());
}

void TestUrl::openingFailureNamesTheLabel() {
    // Without a handler, the offscreen platform opens nothing and says so.
    if (QGuiApplication::platformName() != "offscreen")
        QSKIP("runs only offscreen, where no real browser can start");
    TestHome home;
    writeGymUrl(home, "https://fitzone.zemtal.com/");
    SimulatedValidator sim;
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    ToastRecorder toasts;

    QCoro::waitFor(launchClientsURL(nullptr));
    QCoro::waitFor(launchAdminURL(nullptr));
    QCoro::waitFor(customLaunchURL(nullptr, "la página de Entrada", "http://127.0.0.2/"));
    QCoro::waitFor(customLaunchURL(nullptr, "una dirección rota", "http://[::1"));

    QTRY_COMPARE(toasts.entries().size(), 3);
    QCOMPARE(toasts.entries(),
             (QList<ToastRecorder::Entry>{error("Error al abrir la interfaz administrativa"),
                                          error("Error al abrir la interfaz administrativa"),
                                          error("Error al abrir la página de Entrada")}));
}

void TestUrl::configurationEntryOpensTheWorkDirectory_data() {
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<bool>("documentsBlocked");
    QTest::addColumn<QString>("errorShown");

    QTest::newRow("opened") << true << false << QString();
    QTest::newRow("cannot be opened") << false << false << "Error al abrir la configuración";
    QTest::newRow("work directory cannot be made")
        << true << true << "Error al abrir el archivo de configuración";
}

void TestUrl::configurationEntryOpensTheWorkDirectory() {
    QFETCH(bool, canOpen);
    QFETCH(bool, documentsBlocked);
    QFETCH(QString, errorShown);
    if (!canOpen && QGuiApplication::platformName() != "offscreen")
        QSKIP("runs only offscreen, where no real file manager can start");
    TestHome home;
    if (documentsBlocked) { // a file where the Documents folder should be
        QFile blocker(home.path() + "/Documents");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    std::optional<UrlCatcher> fileManager;
    if (canOpen)
        fileManager.emplace("file");
    ToastRecorder toasts;
    SelectsItems options;
    options.show();

    QTest::mouseClick(&options, Qt::LeftButton);
    auto *menu = options.findChild<QMenu *>("optionsMenu");
    QVERIFY(menu);
    auto *entry = menu->findChild<QAction *>("configuration");
    QVERIFY(entry);
    entry->trigger();
    menu->close();

    QList<ToastRecorder::Entry> expected{ordinary("Abriendo archivo de configuración")};
    if (!errorShown.isEmpty())
        expected.append(error(errorShown));
    QTRY_COMPARE(toasts.entries(), expected);
    if (canOpen && !documentsBlocked) {
        QCOMPARE(fileManager->urls.size(), 1);
        QCOMPARE(fileManager->urls[0], QUrl::fromLocalFile(home.workDirectory()));
        QVERIFY(QDir(home.workDirectory()).exists());
    }
}

ZEMTAL_TEST_MAIN(TestUrl)
#include "tst_url.moc"
