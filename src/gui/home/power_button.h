#pragma once

#include "core/validator/validator_state.h"

#include <QAbstractButton>
#include <QCoroTask>

namespace zemtal {

class Fade;
class KeyboardFocus;

// Shows whether the validator runs (green "VALIDADOR ACTIVO", red "VALIDADOR INACTIVO", or
// red "VALIDADOR DE OTRA CUENTA" while another account's answers) and stops or starts it on
// click. Its look follows the validator's life: green while it runs.
class PowerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PowerButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // A low box with the circle beside the text, for a page short of height.
    void setCompact(bool compact);

    // Stops the validator while it runs, starts it when stopped or failed, says whose it is
    // when another account's answers, and does nothing while a start or a stop is under way;
    // then redraws.
    QCoro::Task<> changeState();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showState(ValidatorState state);

    Fade *_hover;
    KeyboardFocus *_keyboard;
    bool _compact = false;
};

} // namespace zemtal
