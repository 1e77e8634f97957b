#pragma once

#include <QLabel>

namespace zemtal {

// "3 cambios esperan confirmación del validador": shown while customer changes await
// confirmation, for the terminals can't get them before that.
class UnsettledNotice : public QLabel {
    Q_OBJECT
public:
    explicit UnsettledNotice(QWidget *parent = nullptr);

private:
    void show(int count);
};

} // namespace zemtal
