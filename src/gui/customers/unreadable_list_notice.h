#pragma once

#include <QWidget>

class QPushButton;

namespace zemtal {

// Where the count of customers stands when the validator runs but its list could not be read:
// the staff must not take an unreadable list for an empty gym. "Reintentar" reads it again.
class UnreadableListNotice : public QWidget {
    Q_OBJECT
public:
    explicit UnreadableListNotice(QWidget *parent = nullptr);

    // While a read runs, the button waits for its end.
    void setReading(bool reading);

signals:
    void retryRequested();

private:
    QPushButton *_retry;
};

} // namespace zemtal
