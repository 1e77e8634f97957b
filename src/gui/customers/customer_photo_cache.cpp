#include "gui/customers/customer_photo_cache.h"

#include <QtConcurrent>

namespace zemtal {

namespace {

// A few screens of cards: older requests belong to cards scrolled past long ago.
constexpr qsizetype maxWaiting = 48;
// A photo that turned out missing still takes a little room, so that it is not asked for
// again at every paint.
constexpr qint64 missingCost = 64;

// One pool for every cache, living as long as the program: a page that goes doesn't wait
// for its decodings, which finish on their own and are dropped.
QThreadPool &decodingPool() {
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        // Decoding must leave the UI thread a core of its own. Two threads keep up with the
        // fastest scrolling; each one more keeps an allocator arena of its own, megabytes of
        // photos freed but still held, with no smoother scrolling to show for it.
        created->setMaxThreadCount(qBound(1, QThread::idealThreadCount() / 2, 2));
        return created;
    }();
    return *pool;
}

QString keyOf(const QString &path, QSize box, qreal devicePixelRatio) {
    return QStringLiteral("%1|%2x%3@%4")
        .arg(path)
        .arg(box.width())
        .arg(box.height())
        .arg(devicePixelRatio);
}

} // namespace

CustomerPhotoCache::CustomerPhotoCache(Prepare prepare, qint64 budgetBytes, QObject *parent)
    : QObject(parent)
    , _prepare(prepare)
    , _cache(budgetBytes) {}

CustomerPhotoCache::Lookup CustomerPhotoCache::lookup(const QString &path, QSize box,
                                                      qreal devicePixelRatio) {
    const QString key = keyOf(path, box, devicePixelRatio);
    if (const QImage *image = _cache.object(key))
        return {true, image};
    request({key, path, box, devicePixelRatio, _generation});
    return {};
}

void CustomerPhotoCache::forgetAll() {
    ++_generation;
    _cache.clear();
    _waiting.clear();
    _requested.clear();
}

void CustomerPhotoCache::request(Job job) {
    if (_requested.contains(job.key)) {
        // Still wanted: move it to the front of the line.
        for (qsizetype i = 0; i < _waiting.size(); ++i) {
            if (_waiting[i].key == job.key) {
                _waiting.append(_waiting.takeAt(i));
                break;
            }
        }
        return;
    }
    _requested.insert(job.key);
    _waiting.append(std::move(job));
    if (_waiting.size() > maxWaiting)
        _requested.remove(_waiting.takeFirst().key);
    startWaitingJobs();
}

void CustomerPhotoCache::startWaitingJobs() {
    QThreadPool &pool = decodingPool();
    while (_running < pool.maxThreadCount() && !_waiting.isEmpty()) {
        const Job job = _waiting.takeLast();
        ++_running;
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcherBase::finished, this,
                [this, watcher, job] { finish(watcher, job); });
        watcher->setFuture(
            QtConcurrent::run(&pool, _prepare, job.path, job.box, job.devicePixelRatio));
    }
}

void CustomerPhotoCache::finish(QFutureWatcher<QImage> *watcher, const Job &job) {
    --_running;
    if (job.generation != _generation) {
        watcher->deleteLater();
        startWaitingJobs();
        return;
    }
    _requested.remove(job.key);
    auto *image = new QImage(watcher->result());
    watcher->deleteLater();
    const qint64 cost = image->isNull() ? missingCost : qMax<qint64>(1, image->sizeInBytes());
    _cache.insert(job.key, image, cost);
    startWaitingJobs();
    emit photoReady(job.path);
}

} // namespace zemtal
