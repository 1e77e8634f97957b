// The synchronisation page: loading, nothing pending, pending, a run going on, and the
// line left by a run that stopped on an error.
#include "tour.h"

#include "screens/main_screen.h"
#include "screens/my_app.h"
#include "screens/sync_run.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QPushButton>

namespace zemtal::tour {
namespace {

constexpr int syncPage = 2;

// Writes below the work directory of the scene's own home.
void writeWorkFile(const QString &relativePath, const QByteArray &content) {
    const QString path =
        QDir::homePath() + QStringLiteral("/Documents/ZemtalAccessControl/") + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QCoro::Task<> sync(Camera &camera) {
    MyApp window;
    window.resize(1000, 815);
    window.show();

    window.mainScreen()->onItemSelected(syncPage);
    // The journal is read once the page is on screen: grab it before that.
    window.grab().save(camera.folder().filePath(QStringLiteral("50-sync-loading.png")));
    co_await camera.snap(&window, QStringLiteral("51-sync-nothing-pending"));

    writeWorkFile(QStringLiteral("config.json"),
                  R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                  R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
    writeWorkFile(
        QStringLiteral("hikvision/sync.json"),
        R"([{"action":"Add","syncedDevices":[1],"userId":"1234","userName":"Ana Pérez"},)"
        R"({"action":"Delete","syncedDevices":[],"userId":"88","userName":"Luis Gómez"}])");
    window.mainScreen()->onItemSelected(0);
    window.mainScreen()->onItemSelected(syncPage);
    co_await camera.snap(&window, QStringLiteral("52-sync-pending"));

    auto *button = window.findChild<QPushButton *>(QStringLiteral("syncButton"));
    button->click();
    co_await camera.snap(&window, QStringLiteral("53-sync-synchronising"));

    // Nothing answers on the validator's port here: the run stops at the first request.
    co_await qCoro(&SyncRun::instance(), &SyncRun::runningChanged);
    co_await camera.snap(&window, QStringLiteral("54-sync-after-error"));
}

const Registration registration{"50-sync", &sync};

} // namespace
} // namespace zemtal::tour
