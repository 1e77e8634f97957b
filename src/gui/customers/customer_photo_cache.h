#pragma once

// Customer photos prepared for the cards, decoded on demand off the UI thread and kept in
// memory up to a byte budget. Only the cards being painted ask, so only visible photos are
// decoded; when the grid scrolls fast, the most recent requests go first and stale ones are
// dropped.

#include <QCache>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

namespace zemtal {

class CustomerPhotoCache : public QObject {
    Q_OBJECT
public:
    // Decodes one photo at the drawn size; a null image means there is no photo. Called on
    // worker threads.
    using Prepare = QImage (*)(const QString &path, QSize box, qreal devicePixelRatio);

    static constexpr qint64 defaultBudgetBytes = 96LL * 1024 * 1024;

    explicit CustomerPhotoCache(Prepare prepare, qint64 budgetBytes = defaultBudgetBytes,
                                QObject *parent = nullptr);

    struct Lookup {
        bool ready = false;            // false: decoding is on its way; ask again on `photoReady`
        const QImage *image = nullptr; // when ready: the photo, or a null image for none
    };
    // The prepared photo, or a request to prepare it.
    Lookup lookup(const QString &path, QSize box, qreal devicePixelRatio);

    // Forgets every prepared photo and drops decodings under way, so each photo is read again
    // from its file: once customers were added or removed, an id's file may hold a new face.
    void forgetAll();

    qint64 budgetBytes() const { return _cache.maxCost(); }
    qint64 usedBytes() const { return _cache.totalCost(); }

signals:
    // The photo file at this path is ready (or known to hold no photo).
    void photoReady(const QString &path);

private:
    struct Job {
        QString key;
        QString path;
        QSize box;
        qreal devicePixelRatio;
        int generation = 0;
    };
    void request(Job job);
    void startWaitingJobs();
    void finish(QFutureWatcher<QImage> *watcher, const Job &job);

    Prepare _prepare;
    QCache<QString, QImage> _cache;
    QList<Job> _waiting;      // most recent last
    QSet<QString> _requested; // waiting or running
    int _running = 0;
    int _generation = 0; // bumped by forgetAll: older decodings are dropped
};

} // namespace zemtal
