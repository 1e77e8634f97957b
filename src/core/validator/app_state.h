#pragma once

#include "core/support/observable_flag.h"

namespace zemtal {

class ValidatorLife;

// Whether the validator runs, read from ValidatorLife, which alone holds the state and alone
// tells of a change: true in Running, false in every other state.
class ActiveView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool value() const;

signals:
    // Only when the value changes: from one state that isn't Running to another, nobody hears.
    void changed(bool value, QPrivateSignal);

private:
    friend class ValidatorLife;
};

// The two application-wide flags through which pages and validator operations meet.
struct AppState {
    // A long operation (validator start, update installation) runs: the loading overlay shows.
    // Set by LoadingHold alone.
    ObservableFlag isLoading;
    // The validator runs.
    ActiveView isActive;
};

// The one instance, created on first use. Use only on the UI thread.
AppState &appState();

} // namespace zemtal
