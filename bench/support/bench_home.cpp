#include "bench_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zemtal::bench {

ThreeTerminalHome::ThreeTerminalHome() {
    qputenv("HOME", _dir.path().toLocal8Bit());
    qputenv("USERPROFILE", _dir.path().toLocal8Bit());
    writeFile(workPath(QStringLiteral("config.json")),
              R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
              R"({"id":2,"ip":"127.0.0.12","name":"Salida"},)"
              R"({"id":3,"ip":"127.0.0.13","name":"Piscina"}],"doors":[]})");
}

QString ThreeTerminalHome::workPath(const QString &relative) const {
    return _dir.filePath(QStringLiteral("Documents/ZemtalAccessControl/") + relative);
}

void writeFile(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace zemtal::bench
