#pragma once

// A file that another program has in its hands for a while, as an antivirus, the search
// indexer or a backup tool has on Windows: a read or a replacement of it fails until it is let
// go.

#include <QString>

namespace zemtal::test {

class HeldFile {
public:
    enum class Against {
        Reading,  // no one can open it
        Renaming, // it can be read and written, not deleted or replaced
        // It can be read, not removed as a lock file: as a file server keeps a crashed PC's
        // lock file open (on POSIX, the lock that lock files honour, which any system holds).
        LockRemoval,
    };

    // Holds the file, which must exist. held() tells whether this system can hold it so.
    HeldFile(QString path, Against against);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    bool held() const { return _held; }
    void release();

private:
    QString _path;
    bool _held = false;
#ifdef Q_OS_WIN
    void *_handle = nullptr;
#else
    int _descriptor = -1;
#endif
};

} // namespace zemtal::test
