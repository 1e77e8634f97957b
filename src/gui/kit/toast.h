#pragma once

// Short-lived notification bars at the bottom of the application window: the only way
// the user learns an outcome. They belong to the window, not to the page that asked.

#include <QObject>
#include <QString>

#include <chrono>

class QWidget;

namespace zemtal {

enum class ToastKind { Ordinary, Error };

// Orange bar, black text: progress and success.
void showToast(QWidget *context, const QString &message);
// Red bar, white text: failures.
void showErrorToast(QWidget *context, const QString &message);

// How a bar moves: it slides in, stays until `shown` has passed since it appeared, then slides
// out. Bars read these when they appear; tests shorten them.
struct ToastTimings {
    std::chrono::milliseconds slide = std::chrono::seconds(1);
    std::chrono::milliseconds shown = std::chrono::seconds(2);
};
ToastTimings &toastTimings();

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
