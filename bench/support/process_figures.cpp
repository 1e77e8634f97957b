#include "process_figures.h"

#include <QByteArray>
#include <QFile>

#include <ctime>

namespace zemtal::bench {

namespace {

// A "kB" line of /proc/self/status, in MB.
double statusFieldMb(const QByteArray &field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double residentMb() {
    return statusFieldMb("VmRSS:");
}

double peakResidentMb() {
    return statusFieldMb("VmHWM:");
}

} // namespace zemtal::bench
