#pragma once

#include <QAbstractButton>
#include <QCoroTask>

namespace zemtal {

class Fade;
class KeyboardFocus;

// Shows whether the validator runs (green "VALIDADOR ACTIVO", red "VALIDADOR INACTIVO") and
// stops or starts it on click. Its look follows the application's isActive flag.
class PowerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PowerButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Stops the validator while it is marked active, starts it otherwise; then redraws.
    QCoro::Task<> changeState();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showActive(bool active);

    Fade *_hover;
    KeyboardFocus *_keyboard;
};

} // namespace zemtal
