#pragma once

#include "core/customers/taken_ids.h"
#include "core/devices/device.h"
#include "gui/kit/barrier_dialog.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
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
class RequestCancel;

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
    ~AddUserForm() override;

    // Reads the terminals and chooses the first. Started once on creation.
    QCoro::Task<> loadDevices();
    // Chooses the first terminal of that name; none for no name.
    void selectDevice(const std::optional<QString> &name);
    // Has the chosen terminal capture the face, and shows it; unless the id typed is taken,
    // which is told beside it, and nothing is sent.
    QCoro::Task<> takeRemoteFaceCapture();
    // Gives the running capture up: the form is as before it, and its answer is dropped.
    void cancelCapture();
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
    QWidget *idAndNameColumn(QWidget *content);
    QWidget *faceColumn(QWidget *content);
    // The form's content in a scroll area that fills the panel.
    void fillPanel();
    void buildCloseButton();
    // What covers the form while a capture runs, or while it waits for an earlier change.
    void buildLayers();
    // Reads the ids taken, for telling a taken one while it is typed.
    QCoro::Task<> loadTakenIds();
    // Whether a capture may go on for this id: not known to be taken. The ids are read first
    // if they couldn't be when the form opened.
    QCoro::Task<bool> idIsFree(std::optional<QString> id);
    void showTakenId();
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
    QString _addingId;                      // the customer being added, while the addition goes on
    std::optional<TakenIds> _takenIds;      // none until read
    QPointer<RequestCancel> _captureCancel; // of the capture running

    DigitsField *_idField = nullptr;
    QLabel *_idCounter = nullptr;
    QLabel *_surplusNotice = nullptr; // digits beyond the sixth were dropped
    QLabel *_takenNotice = nullptr;
    QLineEdit *_nameField = nullptr;
    TerminalChoice *_deviceChoice = nullptr;
    FacePreview *_preview = nullptr;
    QWidget *_content = nullptr;
    QToolButton *_closeButton = nullptr;
    BusyLayer *_captureLayer = nullptr;
    BusyLayer *_waitLayer = nullptr;
};

} // namespace zemtal
