#pragma once

#include <QByteArray>

namespace zemtal::test {

// A fresh Ed25519 key pair that signs as the release tool does (pre-hashed form).
class SigningKey {
public:
    SigningKey();
    ~SigningKey();
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    const QByteArray &publicKeyHex() const { return _publicKeyHex; }
    QByteArray signatureHex(const QByteArray &content) const;

private:
    QByteArray _publicKeyHex;
    QByteArray _secretKey;
};

} // namespace zemtal::test
