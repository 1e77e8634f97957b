#include "gui/customers/add_user_form.h"

#include "core/customers/customer_requests.h"
#include "core/customers/typed_customer_id.h"
#include "core/customers/unsettled_changes.h"
#include "core/devices/devices_service.h"
#include "core/support/while_alive.h"
#include "core/validator/request_cancel.h"
#include "gui/customers/customer_change.h"
#include "gui/customers/face_preview.h"
#include "gui/customers/offline_capture_dialog.h"
#include "gui/customers/terminal_choice.h"
#include "gui/kit/busy_layer.h"
#include "gui/kit/digits_field.h"
#include "gui/kit/toast.h"
#include "gui/theme/customer_icons.h"
#include "gui/theme/icons.h"
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace zemtal {

namespace {

constexpr QSize panelSize{600, 500};
constexpr int leftColumnWidth = 300;
constexpr int rightColumnWidth = 220;
constexpr int columnGap = 24;
constexpr int previewHeight = 180;
constexpr int addButtonWidth = 200;
constexpr int maxIdDigits = 6;

QLabel *caption(const QString &text, QWidget *parent) {
    return theme::label(text, theme::font(theme::TextSize::Small, QFont::Medium), theme::text,
                        parent);
}

QPushButton *iconButton(const QString &text, const QString &objectName, const QString &icon,
                        const QColor &iconColour, const QString &style, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    // Only a click or Space presses it: Enter in a field must not start a 60 s capture over
    // the form (a dialog's first button would otherwise be its default).
    button->setAutoDefault(false);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(theme::font(theme::TextSize::Body, QFont::Medium));
    button->setIcon(QIcon(icons::tinted(icon, {20, 20}, iconColour, parent->devicePixelRatioF())));
    button->setIconSize({20, 20});
    button->setStyleSheet(style);
    return button;
}

struct LaterDeletion {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A line beside a field that tells what became of its text; hidden until there is something to
// tell.
QLabel *fieldNotice(const QString &text, const QColor &colour, QWidget *parent) {
    auto *notice = theme::label(text, theme::font(theme::TextSize::Fine), colour, parent);
    notice->setWordWrap(true);
    notice->hide();
    return notice;
}

} // namespace

AddUserForm::AddUserForm(QWidget *over, OnAdded onAdded)
    : BarrierDialog(over, new QWidget, OutsideClick::Ignored)
    , _onAdded(std::move(onAdded)) {
    setObjectName(QStringLiteral("addUserForm"));
    setAccessibleName(QStringLiteral("Agregar Cliente"));
    panel()->setObjectName(QStringLiteral("addCustomerPanel"));
    setPreferredPanelSize(panelSize);

    fillPanel();
    buildCloseButton();
    buildLayers();
    loadDevices();
    loadTakenIds();
}

AddUserForm::~AddUserForm() {
    // Nobody is left to see the face: the terminal is let go.
    if (_captureCancel)
        _captureCancel->cancel();
}

void AddUserForm::fillPanel() {
    auto *scroll = new QScrollArea(panel());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(sheets::transparentBackground(QStringLiteral("QScrollArea")));
    scroll->viewport()->setAutoFillBackground(false);
    _content = buildContent();
    scroll->setWidget(_content);
    _content->setAutoFillBackground(false); // setWidget turned it on
    auto *fill = new QVBoxLayout(panel());
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
}

void AddUserForm::buildCloseButton() {
    _closeButton = new QToolButton(panel());
    _closeButton->setObjectName(QStringLiteral("closeButton"));
    _closeButton->setToolTip(QStringLiteral("Cerrar"));
    _closeButton->setAccessibleName(QStringLiteral("Cerrar"));
    _closeButton->setCursor(Qt::PointingHandCursor);
    _closeButton->setIcon(QIcon(icons::render(icons::close, {22, 22}, devicePixelRatioF())));
    _closeButton->setIconSize({22, 22});
    _closeButton->setStyleSheet(sheets::flatButton({.widget = QStringLiteral("QToolButton"),
                                                    .cornerRadius = 16,
                                                    .verticalPadding = 6,
                                                    .sidePadding = 6,
                                                    .hoverFill = theme::flatHover}));
    _closeButton->adjustSize();
    connect(_closeButton, &QToolButton::clicked, this, &QDialog::reject);
}

void AddUserForm::buildLayers() {
    _captureLayer = new BusyLayer(QStringLiteral("Capturando rostro"), panel());
    _captureLayer->setObjectName(QStringLiteral("captureLayer"));
    QPushButton *cancel = _captureLayer->addButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(QStringLiteral("cancelCaptureButton"));
    cancel->setStyleSheet(sheets::flatButton({.text = theme::text,
                                              .outlined = true,
                                              .cornerRadius = 8,
                                              .verticalPadding = 7,
                                              .sidePadding = 22,
                                              .pressedFill = theme::flatHover}));
    connect(cancel, &QPushButton::clicked, this, &AddUserForm::cancelCapture);
    _waitLayer = new BusyLayer(QStringLiteral("Esperando a que se confirme el cambio anterior de "
                                              "este cliente…"),
                               panel());
    _waitLayer->setObjectName(QStringLiteral("earlierChangeLayer"));
    connect(&UnsettledChanges::instance(), &UnsettledChanges::waitingChanged, this,
            &AddUserForm::showWaitForEarlierChange);
}

QWidget *AddUserForm::buildContent() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 22, 28, 24);
    column->setSpacing(20);

    auto *title =
        theme::label(QStringLiteral("Agregar Cliente"),
                     theme::font(theme::TextSize::Title, QFont::Bold), theme::text, content);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(columnGap);
    columns->addStretch();
    columns->addWidget(idAndNameColumn(content), 0, Qt::AlignTop);
    columns->addWidget(faceColumn(content), 0, Qt::AlignTop);
    columns->addStretch();
    column->addLayout(columns);

    auto *add = iconButton(QStringLiteral("Agregar Cliente"), QStringLiteral("addCustomerButton"),
                           icons::personAdd, theme::textOnAccent,
                           sheets::filledButton({.fill = theme::secondaryAccent,
                                                 .text = theme::textOnAccent,
                                                 .cornerRadius = 8,
                                                 .verticalPadding = 11,
                                                 .sidePadding = 11,
                                                 .pressedFill = theme::secondaryAccentPressed}),
                           content);
    add->setFixedWidth(addButtonWidth);
    connect(add, &QPushButton::clicked, this, [this] { addCustomer(); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch();

    showDevices();
    return content;
}

QWidget *AddUserForm::idAndNameColumn(QWidget *content) {
    auto *leftColumn = new QWidget(content);
    leftColumn->setFixedWidth(leftColumnWidth);
    auto *left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(8);
    left->addWidget(caption(QStringLiteral("ID"), content));
    _idField = new DigitsField(maxIdDigits, content);
    _idField->setObjectName(QStringLiteral("idField"));
    _idField->setAccessibleName(QStringLiteral("ID"));
    _idField->setPlaceholderText(QStringLiteral("ID registrado en Zemtal"));
    _idField->setFont(theme::font(theme::TextSize::Body));
    _idField->setStyleSheet(sheets::textField(theme::field));
    left->addWidget(_idField);

    // Under the field: what became of the id typed at the left, how many digits at the right.
    _surplusNotice =
        fieldNotice(QStringLiteral("máximo %1 dígitos: se descartó el resto").arg(maxIdDigits),
                    theme::accent, content);
    _surplusNotice->setObjectName(QStringLiteral("idSurplusNotice"));
    _takenNotice = fieldNotice(QString(), theme::danger, content);
    _takenNotice->setObjectName(QStringLiteral("idTakenNotice"));
    _idCounter = theme::label(QStringLiteral("0/%1").arg(maxIdDigits),
                              theme::font(theme::TextSize::Fine), theme::muted, content);
    _idCounter->setObjectName(QStringLiteral("idCounter"));
    auto *notices = new QVBoxLayout;
    notices->setSpacing(2);
    notices->addWidget(_surplusNotice);
    notices->addWidget(_takenNotice);
    auto *underField = new QHBoxLayout;
    underField->addLayout(notices, 1);
    underField->addWidget(_idCounter, 0, Qt::AlignRight | Qt::AlignTop);
    left->addLayout(underField);
    connect(_idField, &DigitsField::edited, _surplusNotice, &QWidget::setVisible);
    connect(_idField, &QLineEdit::textChanged, this, [this](const QString &text) {
        _idCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(maxIdDigits));
        showTakenId();
    });

    left->addWidget(caption(QStringLiteral("Nombre"), content));
    _nameField = new QLineEdit(content);
    _nameField->setObjectName(QStringLiteral("nameField"));
    _nameField->setAccessibleName(QStringLiteral("Nombre"));
    _nameField->setPlaceholderText(QStringLiteral("Ingrese el Nombre"));
    _nameField->setFont(theme::font(theme::TextSize::Body));
    _nameField->setStyleSheet(sheets::textField(theme::field));
    left->addWidget(_nameField);
    left->addStretch();
    return leftColumn;
}

QWidget *AddUserForm::faceColumn(QWidget *content) {
    auto *rightColumn = new QWidget(content);
    rightColumn->setFixedWidth(rightColumnWidth);
    auto *right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(8);
    right->addWidget(caption(QStringLiteral("Rostro"), content));
    _deviceChoice = new TerminalChoice(content);
    connect(_deviceChoice, &QComboBox::activated, this,
            [this](int index) { selectDevice(_deviceChoice->nameAt(index)); });
    right->addWidget(_deviceChoice);
    _preview = new FacePreview(content);
    _preview->setFixedHeight(previewHeight);
    right->addWidget(_preview);
    auto *capture = iconButton(QStringLiteral("Capturar Rostro"), QStringLiteral("captureButton"),
                               icons::camera, theme::textOnAccent,
                               sheets::filledButton({.fill = theme::accent,
                                                     .text = theme::textOnAccent,
                                                     .cornerRadius = 8,
                                                     .verticalPadding = 9,
                                                     .sidePadding = 9,
                                                     .pressedFill = theme::accentPressed}),
                               content);
    connect(capture, &QPushButton::clicked, this, [this] { takeRemoteFaceCapture(); });
    right->addWidget(capture);
    return rightColumn;
}

QCoro::Task<> AddUserForm::loadDevices() {
    std::optional<DeviceRead> devices = co_await whileAlive(this, getAllHikvisions());
    // Without a readable configuration the choice stays empty; nothing more to say.
    if (!devices || !*devices)
        co_return;
    _devices = std::move(**devices);
    if (!_devices.isEmpty())
        _selectedDevice = _devices.first();
    showDevices();
}

void AddUserForm::selectDevice(const std::optional<QString> &name) {
    _selectedDevice.reset();
    if (name) {
        for (const Device &device : _devices) {
            if (device.name == *name) {
                _selectedDevice = device;
                break;
            }
        }
    }
    showDevices();
}

void AddUserForm::showDevices() {
    _deviceChoice->showTerminals(_devices, _selectedDevice);
}

QCoro::Task<> AddUserForm::loadTakenIds() {
    std::optional<std::optional<TakenIds>> taken = co_await whileAlive(this, TakenIds::read());
    // One read when a capture was asked for meanwhile is as new, and may hold ids added since.
    if (!taken || !*taken || _takenIds)
        co_return;
    _takenIds = std::move(*taken);
    showTakenId();
}

QCoro::Task<bool> AddUserForm::idIsFree(std::optional<QString> id) {
    if (!id)
        co_return true; // the addition asks for one
    if (!_takenIds) {
        _captureLayer->setDetail(QStringLiteral("Comprobando el ID…"));
        std::optional<std::optional<TakenIds>> taken = co_await whileAlive(this, TakenIds::read());
        if (!taken)
            co_return false;
        if (!_takenIds)
            _takenIds = std::move(*taken);
    }
    // A list that still can't be read lets the capture go on: the addition checks it again.
    co_return !_takenIds || !_takenIds->holds(*id);
}

void AddUserForm::showTakenId() {
    const std::optional<QString> id = typedCustomerId(_idField->text());
    const bool taken = id && _takenIds && _takenIds->holds(*id);
    _takenNotice->setText(taken ? QStringLiteral("Ya existe un cliente con el ID #") + *id
                                : QString());
    _takenNotice->setVisible(taken);
}

QCoro::Task<> AddUserForm::takeRemoteFaceCapture() {
    if (!_selectedDevice) {
        showErrorToast(this, QStringLiteral("Seleccione un dispositivo"));
        co_return;
    }
    if (_deviceChoice->isOffline(*_selectedDevice)) {
        // The member would wait in front of it for nothing: ask first.
        auto *question = new OfflineCaptureDialog(*_selectedDevice, this);
        connect(question, &QDialog::accepted, this, [this] { captureOnChosenTerminal(); });
        question->open();
        co_return;
    }
    co_await captureOnChosenTerminal();
}

QCoro::Task<> AddUserForm::captureOnChosenTerminal() {
    if (!_selectedDevice)
        co_return;
    const Device terminal = *_selectedDevice;
    const std::chrono::milliseconds timeLimit = _captureTimeLimit;
    const std::optional<QString> id = typedCustomerId(_idField->text());
    QPointer guard(this);
    // The coroutine's own: it outlives the form when the form is closed meanwhile. Deleted
    // later, for the coroutine may end within the cancel's own signal.
    const std::unique_ptr<RequestCancel, LaterDeletion> cancel(new RequestCancel);
    _captureCancel = cancel.get();
    setCapturing(true);
    const bool free = co_await idIsFree(id);
    if (!guard || cancel->isCancelled())
        co_return;
    if (!free) {
        setCapturing(false);
        showTakenId();
        showErrorToast(this, QStringLiteral("Ya existe un cliente con el ID #") + *id);
        _idField->setFocus();
        co_return;
    }
    _captureLayer->setDetail(QStringLiteral("Mire a la cámara del dispositivo ") + terminal.name);
    FaceCapture capture = co_await requestFaceCapture(terminal.id, timeLimit, cancel.get());
    if (capture.cancelled)
        co_return; // the form was given back when it was cancelled
    if (!capture.failure.isEmpty())
        showErrorToast(guard, QStringLiteral("Error al capturar el rostro"));
    if (!guard)
        co_return;
    if (capture.decidesPath)
        _imagePath = capture.imagePath;
    setImageBytes(std::move(capture.picture));
    setCapturing(false);
}

void AddUserForm::cancelCapture() {
    if (_captureCancel)
        _captureCancel->cancel();
    setCapturing(false);
}

QCoro::Task<> AddUserForm::addCustomer() {
    const std::optional<QString> id = typedCustomerId(_idField->text());
    const QString name = _nameField->text().trimmed();
    if (!id) {
        showErrorToast(this, QStringLiteral("Ingrese un ID valido"));
        co_return;
    }
    if (name.isEmpty()) {
        showErrorToast(this, QStringLiteral("Ingrese un nombre"));
        co_return;
    }
    if (!_imagePath || !_imageBytes) {
        showErrorToast(this, QStringLiteral("Debe capturar un rostro"));
        co_return;
    }
    // Everything the rest needs, for the form may be closed while the request runs.
    const User user{*id, name};
    const QString imagePath = *_imagePath;
    const OnAdded onAdded = _onAdded;
    QPointer guard(this);
    _addingId = user.id;
    const CustomerChange change = co_await createCustomer(user, imagePath);
    if (guard)
        guard->_addingId.clear();
    const bool added = showChangeOutcome(guard, SyncAction::Add, user, change);
    // Also while it awaits confirmation: the list shows the staff where the customer stands.
    if (onAdded && change.mayHaveChangedTheList())
        onAdded();
    if (!guard)
        co_return;
    if (_takenIds && (added || change.result == CustomerChange::Result::AlreadyExists)) {
        _takenIds->add(user.id);
        showTakenId();
    }
    if (added)
        emptyForNextCustomer();
}

void AddUserForm::resizeEvent(QResizeEvent *event) {
    BarrierDialog::resizeEvent(event);
    // The panel may be smaller than designed on a small or scaled screen: its corner moves.
    _closeButton->move(panel()->width() - _closeButton->width() - 10, 10);
    _closeButton->raise();
}

void AddUserForm::showWaitForEarlierChange() {
    const bool waiting =
        !_addingId.isEmpty() && UnsettledChanges::instance().waitingCustomers().contains(_addingId);
    _waitLayer->setVisible(waiting);
    if (waiting)
        _waitLayer->raise();
}

void AddUserForm::setCapturing(bool capturing) {
    _capturing = capturing;
    if (!capturing)
        _captureLayer->setDetail(QString());
    _captureLayer->setVisible(capturing);
    if (capturing)
        _captureLayer->raise();
}

void AddUserForm::setImageBytes(std::optional<QByteArray> bytes) {
    _imageBytes = std::move(bytes);
    _preview->setImageBytes(_imageBytes);
}

void AddUserForm::emptyForNextCustomer() {
    _idField->clear();
    _nameField->clear();
    _imagePath.reset();
    setImageBytes(std::nullopt);
}

} // namespace zemtal
