#include "gui/common/answer_wording.h"

namespace zemtal {

namespace {

// A message comes from outside: one line, and short enough for a page.
constexpr qsizetype quotedLength = 120;

QString quoted(const QString &text) {
    QString line = text.simplified();
    // Control and format characters (a bidirectional override among them) could hide or reorder
    // what the staff read.
    for (QChar &character : line) {
        const QChar::Category category = character.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            character = QLatin1Char(' ');
    }
    if (line.size() > quotedLength) {
        line.truncate(quotedLength - 1);
        if (line.back().isHighSurrogate()) // half a character is none
            line.chop(1);
        line += QStringLiteral("…");
    }
    return QStringLiteral("«%1»").arg(line);
}

// Who answered and what the status means, when its message is none the panel knows.
QString statusClause(int status) {
    if (status >= 500)
        return QStringLiteral("el validador tuvo un error (estado %1)").arg(status);
    if (status >= 400)
        return QStringLiteral("el validador rechazó la solicitud (estado %1)").arg(status);
    return QStringLiteral("el validador respondió de forma inesperada (estado %1)").arg(status);
}

QString holder(Asked asked) {
    return asked == Asked::Terminal ? QStringLiteral("el dispositivo")
                                    : QStringLiteral("el validador");
}

QString answeredClause(const ValidatorAnswer &answer, Asked asked) {
    const QString status = QStringLiteral(" (estado %1)").arg(answer.status);
    switch (answer.message) {
    case ValidatorAnswer::Message::CustomerNotFound:
        // For a terminal the validator may mean its own list or the terminal's: it answered.
        return QStringLiteral("el validador no encuentra a ese cliente") + status;
    case ValidatorAnswer::Message::CustomerAlreadyExists:
        return holder(asked) + QStringLiteral(" ya tiene un cliente con ese ID") + status;
    case ValidatorAnswer::Message::TerminalNotFound:
        return QStringLiteral("el validador no conoce ese dispositivo") + status +
               QStringLiteral("; revise la configuración de dispositivos");
    case ValidatorAnswer::Message::Other:
        return statusClause(answer.status) + QStringLiteral(" y dijo: ") +
               quoted(answer.messageText);
    case ValidatorAnswer::Message::None:
        break;
    }
    return statusClause(answer.status);
}

} // namespace

QString describeValidatorAnswer(const ValidatorAnswer &answer, Asked asked) {
    switch (answer.kind) {
    case ValidatorAnswer::Kind::Answered:
        return answeredClause(answer, asked);
    case ValidatorAnswer::Kind::TimedOut:
        return asked == Asked::Terminal
                   ? QStringLiteral("el validador no respondió a tiempo; el dispositivo puede "
                                    "estar apagado o sin red")
                   : QStringLiteral("el validador no respondió a tiempo");
    case ValidatorAnswer::Kind::ConnectionRefused:
        return QStringLiteral("el validador no está en marcha (no acepta conexiones)");
    case ValidatorAnswer::Kind::ConnectionFailed:
        break;
    }
    return QStringLiteral("el validador no respondió: se cortó la conexión");
}

QString doorMeaning(const SyncRegister &change) {
    return change.action == SyncAction::Add
               ? QStringLiteral("%1 todavía no puede entrar por ese dispositivo")
                     .arg(change.userName)
               : QStringLiteral("%1 todavía puede entrar por ese dispositivo").arg(change.userName);
}

} // namespace zemtal
