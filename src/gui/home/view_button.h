#pragma once

#include <QAbstractButton>
#include <QCoroTask>

#include <functional>

namespace zemtal {

class Fade;
class KeyboardFocus;

// A wide amber-framed button with an icon and a label that starts an action on click.
class ViewButton : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;

    // icon: a picture of ours drawn in white (it is tinted black under the pointer).
    ViewButton(const QString &icon, const QString &label, Action action, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // A lower, narrower box with a smaller icon, for a page short of height.
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    Action _action;
    Fade *_hover;
    Fade *_pressed;
    KeyboardFocus *_keyboard;
    bool _compact = false;
};

} // namespace zemtal
