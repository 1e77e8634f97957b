#pragma once

#include <QByteArray>
#include <QString>

namespace zemtal::test {

// Writes the whole file, creating its folders; stops the test run when it cannot.
void writeFile(const QString &path, const QByteArray &content);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Bytes that do not compress, as a build's do not; the same for the same size.
QByteArray randomBytes(qsizetype size);
// `depth` empty JSON arrays, each inside the next: "[[...]]". Hostile nesting for decoders.
QByteArray nestedArrays(int depth);

} // namespace zemtal::test
