#pragma once

#include "utils/update_source.h"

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

    double progress() const { return _progress; }
    bool isDownloading() const { return _isDownloading; }

    // The whole update; what the button runs.
    QCoro::Task<> downloadFile();

private:
    void setProgress(double progress);
    void setDownloading(bool downloading);

    UpdateSource _source;
    double _progress = 0.0;
    bool _isDownloading = false;
    ProgressRing *_ring;
    QLabel *_label;
    QPushButton *_button;
};

} // namespace zemtal
