// Where changes have reached: "Cambios recientes" on the synchronisation page (delivered,
// pending while the validator is stopped and while a terminal is unreachable, refused,
// superseded, not made before and after the staff saw it, a search), the notifications of a
// change on every terminal and of one not yet, and the badges of customers whose change some
// terminal still lacks.
#include "tour.h"

#include "running_validator_mark.h"
#include "test_home.h"
#include "validator_sim.h"

#include "core/devices/known_reachability.h"
#include "core/journal/change_history.h"
#include "core/validator/validator_life.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/users_screen.h"
#include "gui/shell/main_screen.h"
#include "gui/shell/my_app.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

#include <stdexcept>

namespace zemtal::tour {
namespace {

const QByteArray twoTerminals =
    R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
    R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})";

// Today at that local time, as the history writes it.
QByteArray at(int hour, int minute) {
    return QDateTime(QDate::currentDate(), QTime(hour, minute))
        .toUTC()
        .toString(Qt::ISODateWithMs)
        .toUtf8();
}

QByteArray change(const char *kind, const char *id, int hour, int minute, const char *action,
                  const char *userId, const char *userName) {
    return QByteArray(R"({"kind":")") + kind + R"(","change":")" + id + R"(","at":")" +
           at(hour, minute) + R"(","action":")" + action + R"(","userId":")" + userId +
           R"(","userName":")" + userName + R"(","account":"recepcion"})" + '\n';
}

QByteArray outcome(const char *kind, const char *id, int hour, int minute, int terminal,
                   const char *extra = "") {
    return QByteArray(R"({"kind":")") + kind + R"(","change":")" + id + R"(","at":")" +
           at(hour, minute) + R"(","terminalId":)" + QByteArray::number(terminal) +
           R"(,"terminalName":")" + (terminal == 1 ? "Entrada" : "Salida") + '"' + extra + "}\n";
}

QByteArray history() {
    return change("change", "c1", 9, 15, "Add", "1234", "Ana Pérez") +
           outcome("delivered", "c1", 9, 15, 1) + outcome("delivered", "c1", 9, 16, 2) +
           change("change", "c2", 9, 40, "Delete", "88", "Luis Gómez") +
           outcome("delivered", "c2", 9, 41, 1) +
           change("change", "c3", 10, 5, "Add", "77", "Marta Ruiz") +
           outcome("delivered", "c3", 10, 5, 1) +
           outcome("refused", "c3", 10, 6, 2, R"(,"status":404,"reason":"Customer not found")") +
           change("notMade", "c4", 10, 20, "Delete", "0042", "Pedro Díaz") +
           change("change", "c5", 10, 30, "Add", "555", "Sofía Núñez") +
           outcome("delivered", "c5", 10, 31, 1) +
           change("change", "c6", 10, 32, "Delete", "555", "Sofía Núñez") +
           outcome("delivered", "c6", 10, 33, 1) + outcome("superseded", "c5", 10, 33, 2) +
           outcome("delivered", "c6", 10, 33, 2);
}

// Brings "Cambios recientes" to the top of the page's view.
void scrollToRecentChanges(MyApp &window) {
    auto *section = window.findChild<QWidget *>(QStringLiteral("recentChanges"));
    auto *scroll = window.mainScreen()->currentPage()->findChild<QScrollArea *>();
    if (!section || !scroll)
        throw std::runtime_error("the page's scroll area");
    scroll->verticalScrollBar()->setValue(section->mapTo(scroll->widget(), QPoint()).y());
}

QCoro::Task<> recentChanges(Camera &camera, const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    home.writeWorkFile(
        QStringLiteral("hikvision/sync.json"),
        R"([{"action":"Delete","syncedDevices":[1],"userId":"88","userName":"Luis Gómez"},)"
        R"({"action":"Add","syncedDevices":[1],"userId":"77","userName":"Marta Ruiz"}])");
    home.writeWorkFile(QStringLiteral("hikvision/history.jsonl"), history());
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Sync);
    auto *list = window.findChild<QListView *>(QStringLiteral("recentChangesList"));
    co_await until([list] { return list && list->model()->rowCount() == 6; }, "the history");
    scrollToRecentChanges(window);
    co_await camera.snap(&window, QStringLiteral("59-sync-recent-changes-validator-stopped"));

    // The validator runs; Salida has not answered its ping since a while ago.
    ValidatorLife::instance().enter(ValidatorState::Running);
    ReachabilityRecord::instance().record(QStringLiteral("127.0.0.12"), false);
    auto *section = window.findChild<QWidget *>(QStringLiteral("recentChanges"));
    co_await camera.snap(section, QStringLiteral("59-sync-recent-changes-unreachable"));
    list->scrollToBottom();
    co_await camera.snap(section, QStringLiteral("59-sync-recent-changes-older"));

    window.findChild<QLineEdit *>(QStringLiteral("recentChangesSearch"))
        ->setText(QStringLiteral("SOFIA"));
    co_await camera.snap(section, QStringLiteral("59-sync-recent-changes-searched"));
    window.findChild<QLineEdit *>(QStringLiteral("recentChangesSearch"))->clear();

    // The staff have read that the deletion was not made.
    ChangeHistory &history = ChangeHistory::instance();
    history.markSeen(QStringLiteral("c4"));
    co_await camera.snap(section, QStringLiteral("59-sync-recent-changes-seen"));

    // What a run tells of the changes it carried: one now on every terminal, one not yet.
    const HistoryEntries &entries = history.entries();
    const HeldTerminal unreachable{
        {2, QStringLiteral("127.0.0.12"), QStringLiteral("Salida")},
        false,
        0,
        {},
        {TerminalWait::Why::Unreachable, QDateTime::currentDateTime().addSecs(-600)}};
    emit history.news({{ChangeNews::Kind::Everywhere, *entries.find(QStringLiteral("c6"))}});
    co_await QCoro::sleepFor(std::chrono::milliseconds(700));
    emit history.news(
        {{ChangeNews::Kind::NotYet, *entries.find(QStringLiteral("c2")), {unreachable}}});
    co_await QCoro::sleepFor(std::chrono::milliseconds(900));
    co_await camera.snap(&window, QStringLiteral("59-sync-change-notifications"));
    ValidatorLife::instance().enter(ValidatorState::Stopped);
}

// Two customers whose additions some terminal still lacks.
QCoro::Task<> badges(Camera &camera, const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    home.writeWorkFile(QStringLiteral("hikvision/sync.json"),
                       R"([{"action":"Add","syncedDevices":[1],"userId":"100001","userName":"x"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"100004","userName":"x"}])");
    test::SimulatedValidator validator(
        {QStringLiteral("--generate-customers"), QStringLiteral("6")});
    if (!validator.isReady())
        throw std::runtime_error("the stand-in validator did not start");
    const test::RunningValidatorMark running;
    MyApp window;
    co_await open(window);
    window.mainScreen()->onItemSelected(Page::Customers);
    auto *page = qobject_cast<UsersScreen *>(window.mainScreen()->currentPage());
    co_await until([&] { return !page->loadingUsers(); }, "the customers");
    co_await camera.snap(&window, QStringLiteral("34-customer-cards-pending"));
}

const Registration recentChangesRegistration{"59-sync-recent-changes", &recentChanges};
const Registration badgesRegistration{"34-customer-badges", &badges};

} // namespace
} // namespace zemtal::tour
