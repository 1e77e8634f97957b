#pragma once

#include <QByteArray>
#include <QString>

namespace zemtal::test {

// Writes the whole file, creating its folders; stops the test run when it cannot.
void writeFile(const QString &path, const QByteArray &content);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace zemtal::test
