#include "tls_front.h"

#include "test_files.h"
#include "update_server.h"

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace zemtal::test {

bool TlsFront::needed() {
#ifdef Q_OS_WIN
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

TlsFront::TlsFront(quint16 target, const QString &certificate, const QString &key)
    : _port(closedPort()) {
    // Beside the certificate: a path the Linux side and the Windows side both read.
    _pidFile = certificate + QStringLiteral(".front-%1.pid").arg(_port);
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"),
                                 {QStringLiteral(ZEMTAL_TLS_FRONT_SCRIPT), _pidFile,
                                  QString::number(_port), certificate, key,
                                  QString::number(target)}))
        qFatal("socat could not be started in front of the test update server");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), _port);
        if (probe.waitForConnected(100))
            return;
        QThread::msleep(100);
    }
    qFatal("socat serves no TLS in front of the test update server");
}

TlsFront::~TlsFront() {
    const QByteArray pid = readFile(_pidFile).trimmed();
    if (!pid.isEmpty())
        QProcess::startDetached(QStringLiteral("/bin/kill"), {QString::fromLatin1(pid)});
    QFile::remove(_pidFile);
}

} // namespace zemtal::test
