#include "console.h"

#include <QDateTime>

#include <cstdio>

namespace zemtal::sim {

void consoleLine(const QString &line) {
    const QString stamped =
        QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line;
    std::fputs(stamped.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace zemtal::sim
