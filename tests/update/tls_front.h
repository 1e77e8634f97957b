#pragma once

#include <QString>
#include <QtGlobal>

namespace zemtal::test {

// TLS served in front of a plain local server by socat, a Linux program, for as long as this
// lives. Only under Wine: its crypt32 has no more than a stub of CertFindChainInStore, which
// Qt's Schannel needs to serve TLS, and Wine starts Linux programs like its own. Real Windows
// and Linux serve TLS in the test process itself.
class TlsFront {
public:
    // Whether the test process runs under Wine.
    static bool needed();

    TlsFront(quint16 target, const QString &certificate, const QString &key);
    ~TlsFront();
    TlsFront(const TlsFront &) = delete;
    TlsFront &operator=(const TlsFront &) = delete;

    quint16 port() const { return _port; }

private:
    quint16 _port = 0;
    QString _pidFile;
};

} // namespace zemtal::test
