#include "held_file.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace zemtal::test {

namespace {

#ifndef Q_OS_WIN
// Where the file waits while a link that leads to itself stands in its place: every open of
// the path then fails, as a read of a file held by another program does.
QString keptAside(const QString &path) {
    return path + QStringLiteral(".held");
}
#endif

} // namespace

HeldFile::HeldFile(QString path, Against against)
    : _path(std::move(path)) {
#ifdef Q_OS_WIN
    const DWORD sharing = against == Against::Reading ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    _handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(_path).utf16()),
                    GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    _held = _handle != INVALID_HANDLE_VALUE;
#else
    if (against == Against::LockRemoval) {
        _descriptor = ::open(QFile::encodeName(_path).constData(), O_RDONLY);
        _held = _descriptor >= 0 && ::flock(_descriptor, LOCK_EX | LOCK_NB) == 0;
        if (!_held && _descriptor >= 0)
            ::close(_descriptor);
        return;
    }
    // POSIX lets any program replace a file that others have open.
    if (against == Against::Renaming)
        return;
    _held = QFile::rename(_path, keptAside(_path)) && QFile::link(_path, _path);
#endif
}

HeldFile::~HeldFile() {
    release();
}

void HeldFile::release() {
    if (!_held)
        return;
    _held = false;
#ifdef Q_OS_WIN
    CloseHandle(_handle);
#else
    if (_descriptor >= 0) {
        ::close(_descriptor);
        _descriptor = -1;
        return;
    }
    QFile::remove(_path);
    QFile::rename(keptAside(_path), _path);
#endif
}

} // namespace zemtal::test
