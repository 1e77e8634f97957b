#include "journal_damage.h"

#include "core/support/file_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zemtal::soak {

JournalDamage::JournalDamage(QString journalPath)
    : _path(std::move(journalPath)) {}

void JournalDamage::damage() {
    const std::unique_ptr<HeldLockFile> lock = tryTakeLockFile(_path + QStringLiteral(".lock"));
    if (!lock)
        return;
    QFile journal(_path);
    if (!journal.open(QIODevice::ReadOnly))
        return;
    QByteArray content = journal.readAll().trimmed();
    journal.close();
    if (!content.endsWith(']'))
        return;
    content.chop(1);
    QSaveFile damaged(_path);
    if (damaged.open(QIODevice::WriteOnly) && damaged.write(content) == content.size() &&
        damaged.commit())
        ++_damages;
}

int JournalDamage::keptAside() const {
    const QFileInfo journal(_path);
    return int(journal.dir()
                   .entryList({journal.fileName() + QStringLiteral(".damaged-*")}, QDir::Files)
                   .size());
}

} // namespace zemtal::soak
