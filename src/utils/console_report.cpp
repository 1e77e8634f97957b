#include "utils/console_report.h"

#include <QDebug>

#include <exception>

namespace zemtal {

void reportFailure(const QString &message, const QStringList &details) {
    qWarning().noquote() << message;
    for (const auto &detail : details)
        qWarning().noquote() << detail;
}

QString currentExceptionText() {
    try {
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace zemtal
