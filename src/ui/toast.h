#pragma once

// Short-lived notification bars at the bottom of the application window: the only way
// the user learns an outcome. They belong to the window, not to the page that asked.

#include <QObject>
#include <QString>

class QWidget;

namespace zemtal {

enum class ToastKind { Ordinary, Error };

// Orange bar, black text: progress and success.
void showToast(QWidget *context, const QString &message);
// Red bar, white text: failures.
void showErrorToast(QWidget *context, const QString &message);

// A modal dialog with this property set to true covers the whole window: while it is open,
// bars are shown over it.
inline constexpr char coversWindowProperty[] = "zemtalCoversWindow";

// The application window that owns every bar. Until one is set, a bar goes to the
// window of the element that asked for it.
void setToastHost(QWidget *window);

// Tells observers (the tests, assistive tools) about every bar shown.
class ToastEvents : public QObject {
    Q_OBJECT
signals:
    void shown(zemtal::ToastKind kind, const QString &message);
};
ToastEvents &toastEvents();

} // namespace zemtal
