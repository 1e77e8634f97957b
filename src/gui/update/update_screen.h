#pragma once

#include "core/update/update_source.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zemtal {

class ProgressRing;

// Page 3: downloads, verifies and installs a new validator build, then restarts the
// validator. The update itself outlives the page; a page shown while one runs follows it.
class UpdateScreen : public QWidget {
    Q_OBJECT
public:
    // Updates from the update server and with the key this program was built with.
    explicit UpdateScreen(QWidget *parent = nullptr);
    explicit UpdateScreen(UpdateSource source, QWidget *parent = nullptr);

    // What the page shows: the ring's share, and whether an update is under way.
    double progress() const;
    bool isDownloading() const;

    // The whole update; what the button runs.
    QCoro::Task<> downloadFile();

private:
    void showDownloading(bool downloading);
    // The last update's failure, and whether a validator runs now, until the next try.
    void showLastFailure();

    UpdateSource _source;
    ProgressRing *_ring;
    QLabel *_label;
    QPushButton *_button;
    QLabel *_failure;
};

} // namespace zemtal
