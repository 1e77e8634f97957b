#pragma once

// Whether a downloaded validator build is the maker's, whole. Builds are signed with
// Ed25519 over the whole file (the pre-hashed form, so a large file is checked piece by
// piece); tools/sign-update makes the signatures.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace zemtal {

// True when the file, read from disk, carries the signature (128 hex digits, surrounding
// whitespace ignored) of the holder of the public key (64 hex digits). A malformed key or
// signature, an unreadable file or a mismatch gives false with a console line.
QCoro::Task<bool> verifyFileSignature(QString path, QByteArray signatureHex,
                                      QByteArray publicKeyHex);

} // namespace zemtal
