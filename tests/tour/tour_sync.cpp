// The synchronisation page: loading, nothing pending, pending, a run going on with its
// progress, the line left by a run that stopped on an error, changes refused by the
// terminals with the confirmation that drops one, changes awaiting confirmation, and a
// terminal's refill: its confirmation, its progress, what a cancel leaves and what a terminal
// that fails leaves; a terminal out of the configuration with what it lacks and the
// confirmation that forgets it; the window of a panel whose folder another PC took over; and a
// damaged journal mended.
#include "tour.h"

#include "core/journal/sync_run.h"
#include "core/journal/terminal_refill.h"
#include "core/validator/sending_guard.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"
#include "test_home.h"
#include "validator_sim.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>

namespace zemtal::tour {
namespace {

QCoro::Task<> sync(Camera &camera, const test::TestHome &home) {
    MyApp window;
    co_await open(window);

    window.mainScreen()->onItemSelected(Page::Sync);
    // The journal is read once the page is on screen: grab it before that.
    window.grab().save(camera.folder().filePath(QStringLiteral("50-sync-loading.png")));
    co_await camera.snap(&window, QStringLiteral("51-sync-nothing-pending"));

    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
    home.writeWorkFile(
        QStringLiteral("hikvision/sync.json"),
        R"([{"action":"Add","syncedDevices":[1],"userId":"1234","userName":"Ana Pérez"},)"
        R"({"action":"Delete","syncedDevices":[],"userId":"88","userName":"Luis Gómez"}])");
    window.mainScreen()->onItemSelected(Page::Home);
    window.mainScreen()->onItemSelected(Page::Sync);
    co_await camera.snap(&window, QStringLiteral("52-sync-pending"));

    // A slow stand-in whose second terminal fails: the run shows its progress, then names
    // the terminal it left behind.
    test::SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("3000"),
                                        QStringLiteral("--failing-terminal"), QStringLiteral("2")});
    auto &run = SyncRun::instance();
    window.findChild<QPushButton *>(QStringLiteral("syncButton"))->click();
    co_await camera.snap(&window, QStringLiteral("53-sync-synchronising"));
    for (int wait = 0; wait < 200 && run.running() && !run.progress().terminal; ++wait)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_await camera.snap(&window, QStringLiteral("54-sync-progress"));

    for (int wait = 0; wait < 600 && run.running(); ++wait)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_await camera.snap(&window, QStringLiteral("55-sync-after-error"));
}

// Terminals that refuse an addition of a customer the validator does not hold, and an
// addition written down that the validator has not confirmed.
QCoro::Task<> refusals(Camera &camera, const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
    home.writeWorkFile(
        QStringLiteral("hikvision/sync.json"),
        R"([{"action":"Add","syncedDevices":[],"userId":"1234","userName":"Ana Pérez"}])");
    home.writeWorkFile(QStringLiteral("hikvision/unsettled.json"),
                       R"([{"action":"Add","userId":"77","userName":"Luis Gómez","writtenAt":")" +
                           QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() +
                           R"("}])");
    test::SimulatedValidator validator({QStringLiteral("--terminal-add-needs-customer")});
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Sync);
    auto *button = window.findChild<QPushButton *>(QStringLiteral("syncButton"));
    co_await until([button] { return button->isVisible(); }, "the journal");
    button->click();
    co_await until([] { return !SyncRun::instance().running(); }, "the run's end");
    co_await camera.snap(&window, QStringLiteral("56-sync-refused-and-awaiting"));

    window.findChild<QPushButton *>(QStringLiteral("dropRefusalButton"))->click();
    co_await until([] { return QApplication::activeModalWidget() != nullptr; }, "the confirmation");
    QPointer<QWidget> confirmation = QApplication::activeModalWidget();
    co_await camera.snapDialog(&window, confirmation, QStringLiteral("57-sync-drop-confirmation"));
    confirmation->close();
}

// A slow stand-in with a few hundred customers: the refill of Entrada asked for, under way,
// then cancelled.
QCoro::Task<> refill(Camera &camera, const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
    QByteArray customers = "[";
    for (int id = 1; id <= 300; ++id)
        customers += QStringLiteral(R"(%1{"id":"%2","name":"Cliente %2"})")
                         .arg(id == 1 ? "" : ",")
                         .arg(id)
                         .toUtf8();
    home.writeWorkFile(QStringLiteral("validator-sim/customers.json"), customers + "]");
    test::SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("40")});
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Sync);
    // The panel makes its tiles anew whenever the journal is read again: the button is looked
    // for each time it is needed.
    const auto refillButton = [&window] {
        return window.findChild<QPushButton *>(QStringLiteral("refillButton:127.0.0.11"));
    };
    co_await until([&refillButton] { return refillButton() != nullptr; }, "the terminals' buttons");
    co_await camera.snap(&window, QStringLiteral("58-sync-refill-buttons"));
    co_await until([&refillButton] { return refillButton() != nullptr; }, "the terminals' buttons");
    refillButton()->click();
    co_await until([] { return QApplication::activeModalWidget() != nullptr; }, "the confirmation");
    QPointer<QWidget> confirmation = QApplication::activeModalWidget();
    co_await camera.snapDialog(&window, confirmation,
                               QStringLiteral("58-sync-refill-confirmation"));
    if (!confirmation)
        throw std::runtime_error("the confirmation closed by itself");
    confirmation->findChild<QPushButton *>(QStringLiteral("confirmRefillButton"))->click();

    auto &refill = TerminalRefill::instance();
    co_await until([&refill] { return refill.progress().timeLeft.has_value(); }, "the time left");
    co_await camera.snap(&window, QStringLiteral("58-sync-refill-progress"));
    refill.cancel();
    co_await until([&refill] { return !refill.running(); }, "the cancel");
    co_await camera.snap(&window, QStringLiteral("58-sync-refill-cancelled"));
}

// A refill of a terminal whose additions the validator answers with 500.
QCoro::Task<> failedRefill(Camera &camera, const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
    home.writeWorkFile(QStringLiteral("validator-sim/customers.json"),
                       R"([{"id":"1","name":"Ana Pérez"},{"id":"2","name":"Luis Gómez"}])");
    test::SimulatedValidator validator({QStringLiteral("--failing-terminal"), QStringLiteral("2")});
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Sync);
    const auto refillButton = [&window] {
        return window.findChild<QPushButton *>(QStringLiteral("refillButton:127.0.0.12"));
    };
    co_await until([&refillButton] { return refillButton() != nullptr; }, "the terminals' buttons");
    refillButton()->click();
    co_await until([] { return QApplication::activeModalWidget() != nullptr; }, "the confirmation");
    QApplication::activeModalWidget()
        ->findChild<QPushButton *>(QStringLiteral("confirmRefillButton"))
        ->click();
    auto &refill = TerminalRefill::instance();
    co_await until([&refill] { return !refill.running() && refill.lastReport(); }, "the failure");
    co_await camera.snap(&window, QStringLiteral("59-sync-refill-failed"));
}

// Salida, out of config.json since yesterday, still lacks a deletion: the page names it, and
// its "Olvidar dispositivo" asks first. Then another PC takes the folder over.
QCoro::Task<> absent(Camera &camera, const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"}],)"
                       R"("doors":[]})");
    home.writeWorkFile(
        QStringLiteral("hikvision/known_terminals.json"),
        R"([{"id":2,"ip":"127.0.0.12","name":"Salida","lastListed":")" +
            QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODateWithMs).toUtf8() +
            R"("}])");
    home.writeWorkFile(
        QStringLiteral("hikvision/sync.json"),
        R"([{"action":"Delete","syncedDevices":[1],"userId":"88","userName":"Luis Gómez"}])");
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Sync);
    const auto forget = [&window] {
        return window.findChild<QPushButton *>(QStringLiteral("forgetTerminalButton:127.0.0.12"));
    };
    co_await until([&forget] { return forget() != nullptr; }, "the absent terminal");
    co_await camera.snap(&window, QStringLiteral("59-sync-absent-terminal"));
    forget()->click();
    co_await until([] { return QApplication::activeModalWidget() != nullptr; }, "the confirmation");
    QPointer<QWidget> confirmation = QApplication::activeModalWidget();
    co_await camera.snapDialog(&window, confirmation,
                               QStringLiteral("59-sync-forget-confirmation"));
    confirmation->close();

    SendingGuard::instance().raise(SendingGuard::Reason::LockLost, QStringLiteral("RECEPCION-2"));
    co_await camera.snap(&window, QStringLiteral("59-lock-lost"));
    SendingGuard::instance().lift(SendingGuard::Reason::LockLost);
}

const Registration absentRegistration{"59-sync-absent", &absent};
const Registration failedRefillRegistration{"59-sync-refill-failed", &failedRefill};

// A journal that lost its closing bracket, mended when the panel first reads it: both pages name
// the file kept aside. Last of all, since the panel keeps telling it while it runs.
QCoro::Task<> damagedJournal(Camera &camera, const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
    home.writeWorkFile(
        QStringLiteral("hikvision/sync.json"),
        R"([{"action":"Add","syncedDevices":[1],"userId":"1234","userName":"Ana Pérez"},)"
        R"({"action":"Delete","syncedDevices":[],"userId":"88","userName":"Luis Gómez"})");
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Sync);
    auto *button = window.findChild<QPushButton *>(QStringLiteral("syncButton"));
    co_await until([button] { return button->isVisible(); }, "the journal");
    co_await camera.snap(&window, QStringLiteral("99-journal-damaged-sync"));
    window.mainScreen()->onItemSelected(Page::Home);
    co_await camera.snap(&window, QStringLiteral("99-journal-damaged-home"));
}

const Registration registration{"50-sync", &sync};
const Registration damagedJournalRegistration{"99-journal-damaged", &damagedJournal};
const Registration refillRegistration{"58-sync-refill", &refill};
const Registration refusalsRegistration{"56-sync-refusals", &refusals};

} // namespace
} // namespace zemtal::tour
