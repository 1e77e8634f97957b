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
// Hostile stand-ins for a file the validator names or writes, made at `path`; false when this
// system can't make that kind (a FIFO on Windows). "fifo": a named pipe nobody writes to, so a
// reader blocks; "device": a link to a device that never ends; "huge": a readable file of
// `bytes` followed by zeros up to 10 MB and one byte, beyond what a picture may be.
bool makeHostileFile(const QString &kind, const QString &path, const QByteArray &bytes = {});
// `depth` empty JSON arrays, each inside the next: "[[...]]". Hostile nesting for decoders.
QByteArray nestedArrays(int depth);

} // namespace zemtal::test
