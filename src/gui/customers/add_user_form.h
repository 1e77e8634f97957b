#pragma once

#include "core/devices/device.h"
#include "gui/kit/barrier_dialog.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zemtal {

class BusyLayer;
class DigitsField;
class FacePreview;
class TerminalChoice;

// Creates customers: id, name and a face captured on one of the gym's terminals go to the
// validator, and each addition is journalled for the terminals. A modal dialog that stays open
// for the next customer until its close button is pressed.
class AddUserForm : public BarrierDialog {
    Q_OBJECT
public:
    using OnAdded = std::function<void()>;

    // A person stands in front of the terminal meanwhile; a validator that never answers must
    // not leave the form covered for good.
    static constexpr std::chrono::milliseconds defaultCaptureTimeLimit{60'000};

    // `over`: a widget of the window to cover. `onAdded` runs after each successful addition.
    AddUserForm(QWidget *over, OnAdded onAdded);

    // Reads the terminals and chooses the first. Started once on creation.
    QCoro::Task<> loadDevices();
    // Chooses the first terminal of that name; none for no name.
    void selectDevice(const std::optional<QString> &name);
    // Has the chosen terminal capture the face, and shows it.
    QCoro::Task<> takeRemoteFaceCapture();
    // Checks the fields and sends the new customer.
    QCoro::Task<> addCustomer();

    const QList<Device> &devices() const { return _devices; }
    const std::optional<Device> &selectedDevice() const { return _selectedDevice; }
    bool capturing() const { return _capturing; }
    const std::optional<QString> &imagePath() const { return _imagePath; }
    const std::optional<QByteArray> &imageBytes() const { return _imageBytes; }

    void setCaptureTimeLimit(std::chrono::milliseconds limit) { _captureTimeLimit = limit; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildContent();
    QCoro::Task<> captureOnChosenTerminal();
    void setCapturing(bool capturing);
    void setImageBytes(std::optional<QByteArray> bytes);
    void showDevices();
    void emptyForNextCustomer();
    // Covers the form while its addition waits for the customer's earlier change to settle.
    void showWaitForEarlierChange();

    OnAdded _onAdded;
    QList<Device> _devices;
    std::optional<Device> _selectedDevice;
    bool _capturing = false;
    std::optional<QString> _imagePath;
    std::optional<QByteArray> _imageBytes;
    std::chrono::milliseconds _captureTimeLimit = defaultCaptureTimeLimit;
    QString _addingId; // the customer being added, while the addition goes on

    DigitsField *_idField = nullptr;
    QLabel *_idCounter = nullptr;
    QLineEdit *_nameField = nullptr;
    TerminalChoice *_deviceChoice = nullptr;
    FacePreview *_preview = nullptr;
    QWidget *_content = nullptr;
    QToolButton *_closeButton = nullptr;
    BusyLayer *_captureLayer = nullptr;
    BusyLayer *_waitLayer = nullptr;
};

} // namespace zemtal
