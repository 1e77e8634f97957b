#pragma once

// Console reports of failed operations: the operation's own message on one line, then one
// line per detail (the register concerned, the error's text).

#include <QString>
#include <QStringList>

namespace zemtal {

void reportFailure(const QString &message, const QStringList &details);

// The text of the exception being handled; call only inside a catch block.
QString currentExceptionText();

} // namespace zemtal
