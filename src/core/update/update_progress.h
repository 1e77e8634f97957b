#pragma once

#include "core/support/observable_flag.h"
#include "core/update/update_report.h"

#include <QObject>

#include <optional>

namespace zemtal {

// The validator update, of which one runs at a time in the whole program. It outlives the
// update page that started it, so a page shown anew follows the update still running.
class UpdateProgress : public QObject {
    Q_OBJECT
public:
    // An update (download and installation) is in progress.
    ObservableFlag running;

    // Share of the download received so far, 0.0 to 1.0.
    double share() const { return _share; }
    void setShare(double share);

    // What the last update came to when it did not install, kept until the next one begins.
    const std::optional<UpdateReport> &lastFailure() const { return _lastFailure; }
    void setLastFailure(std::optional<UpdateReport> failure);

signals:
    void shareChanged(double share);
    void lastFailureChanged();

private:
    double _share = 0.0;
    std::optional<UpdateReport> _lastFailure;
};

// The one instance, created on first use. Use only on the UI thread.
UpdateProgress &updateProgress();

} // namespace zemtal
