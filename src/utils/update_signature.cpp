#include "utils/update_signature.h"

#include "utils/console_report.h"
#include "utils/file_pieces.h"

#include <sodium.h>

#include <optional>

namespace zemtal {

namespace {

// Exactly `size` bytes written as hex digits, or nothing.
std::optional<QByteArray> fromHex(const QByteArray &hex, size_t size) {
    const QByteArray digits = hex.trimmed();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_hex2bin(reinterpret_cast<unsigned char *>(bytes.data()), size, digits.constData(),
                       size_t(digits.size()), nullptr, &length, &end) != 0 ||
        length != size || end != digits.constData() + digits.size())
        return std::nullopt;
    return bytes;
}

bool refuse(const QString &path, const char *reason) {
    reportFailure(QStringLiteral("Error verifying update ") + path, {QString::fromUtf8(reason)});
    return false;
}

} // namespace

QCoro::Task<bool> verifyFileSignature(QString path, QByteArray signatureHex,
                                      QByteArray publicKeyHex) {
    if (sodium_init() < 0)
        co_return refuse(path, "the signature library cannot be initialised");
    const auto publicKey = fromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
    if (!publicKey)
        co_return refuse(path, "the update public key is missing or malformed");
    const auto signature = fromHex(signatureHex, crypto_sign_BYTES);
    if (!signature)
        co_return refuse(path, "the signature is malformed");

    crypto_sign_state state;
    crypto_sign_init(&state);
    const bool read = co_await readFileInPieces(path, [&](const QByteArray &piece) {
        crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(piece.constData()),
                           quint64(piece.size()));
        return true;
    });
    if (!read)
        co_return refuse(path, "the downloaded file cannot be read");
    if (crypto_sign_final_verify(
            &state, reinterpret_cast<const unsigned char *>(signature->constData()),
            reinterpret_cast<const unsigned char *>(publicKey->constData())) != 0)
        co_return refuse(path, "the signature does not match the file and the maker's key");
    co_return true;
}

} // namespace zemtal
