#pragma once

#include <QLabel>

namespace zemtal {

// A red line across the window while another PC holds the work directory this panel held (it
// took the lock over while this PC slept): which PC holds it now, and that this panel must be
// closed. It stays for the program's life.
class LockLostNotice : public QLabel {
    Q_OBJECT
public:
    explicit LockLostNotice(QWidget *parent = nullptr);

private:
    void follow();
};

} // namespace zemtal
