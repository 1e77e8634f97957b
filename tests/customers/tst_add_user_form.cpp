// The add-customer form: the ID field, the terminal choice, the face capture and the addition
// with its checks, its multipart request and what follows each answer.
#include "modal_dialog.h"
#include "record_lists.h"
#include "scripted_validator.h"
#include "stand_in_ping.h"
#include "test_files.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"

#include "core/journal/sync_service.h"
#include "core/validator/http.h"
#include "gui/customers/add_user_form.h"
#include "gui/customers/face_preview.h"
#include "gui/customers/offline_capture_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zemtal;

Q_DECLARE_METATYPE(zemtal::test::ScriptedValidator::Answer)
using zemtal::test::ScriptedValidator;

namespace {

// The console line after a failure's own: the reason, whatever it is (not the platform's
// own notices).
const QRegularExpression anyReason(QStringLiteral("^(?!This plugin does not support).+"));

const QByteArray twoTerminals =
    R"({"hikvisionDevices":[{"id":11,"ip":"127.0.0.1","name":"Entrada"},)"
    R"({"id":12,"ip":"127.0.0.1","name":"Salida"},{"id":13,"ip":"127.0.0.1","name":"Entrada"}]})";
const QByteArray captureOnEntrada = "POST /hikvision/devices/11/face-capture";

struct FormPart {
    QByteArray disposition;
    QByteArray contentType; // empty when the part has none
    QByteArray body;
};

// The parts of a multipart/form-data body, in order.
QList<FormPart> formParts(const ScriptedValidator::Request &request) {
    const QByteArray type = request.contentType;
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return {};
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    QList<FormPart> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = request.body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (request.body.mid(from, 2) == "--")
            break;
        from += 2; // CRLF after the delimiter
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, from);
        const QByteArray part = request.body.mid(from, next - from);
        const qsizetype split = part.indexOf("\r\n\r\n");
        FormPart parsed;
        for (const QByteArray &line : part.left(split).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-disposition:"))
                parsed.disposition = trimmed.mid(20).trimmed();
            else if (trimmed.toLower().startsWith("content-type:"))
                parsed.contentType = trimmed.mid(13).trimmed();
        }
        parsed.body = part.mid(split + 4);
        parts.append(parsed);
        from = next + 2;
    }
    return parts;
}

QByteArray jpegBytes(int seed) {
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 40 % 360, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

class TestAddUserForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void idFieldKeepsUpToSixDigits_data();
    void idFieldKeepsUpToSixDigits();
    void takenIdIsToldBeforeAnyCapture_data();
    void takenIdIsToldBeforeAnyCapture();
    void terminalChoice();
    void captureOnAnOfflineTerminalAsksFirst();
    void withoutTerminalsNothingToChoose_data();
    void withoutTerminalsNothingToChoose();
    void captureShowsTheFace();
    void captureFailureEmptiesThePreview_data();
    void captureFailureEmptiesThePreview();
    void captureCoversTheWholeForm();
    void enterInAFieldStartsNothing();
    void picturesThatAreNoSmallRegularFileAreRefused_data();
    void picturesThatAreNoSmallRegularFileAreRefused();
    void checksComeInOrder_data();
    void checksComeInOrder();
    void additionSendsTheFormAndEmptiesTheFields_data();
    void additionSendsTheFormAndEmptiesTheFields();
    void refusedAdditionKeepsEverything_data();
    void refusedAdditionKeepsEverything();
    void additionFinishesAfterTheFormIsClosed();
    void additionWithoutAnAnswerIsJudgedByTheList_data();
    void additionWithoutAnAnswerIsJudgedByTheList();
    void idTakenByTheSameCustomerCountsAsAdded();

private:
    AddUserForm *openForm();
    QString writeFace(const QString &name, const QByteArray &bytes);
    void captureFace(const QByteArray &bytes = jpegBytes(1));
    void fill(const QString &id, const QString &name);

    std::unique_ptr<test::TestHome> _home;
    std::unique_ptr<test::StandInPing> _ping;
    std::unique_ptr<test::ToastRecorder> _toasts;
    std::unique_ptr<ScriptedValidator> _validator;
    std::unique_ptr<QWidget> _page;
    QPointer<AddUserForm> _form;
    int _added = 0;
};

void TestAddUserForm::init() {
    _home = std::make_unique<test::TestHome>();
    _ping = std::make_unique<test::StandInPing>();
    _ping->setOutput(test::linuxReplies());
    _toasts = std::make_unique<test::ToastRecorder>();
    _validator = std::make_unique<ScriptedValidator>();
    // No customer yet: an addition reads the list before it sends anything.
    _validator->answer("GET /hikvision/customer", ScriptedValidator::json("[]"));
    _page = std::make_unique<QWidget>();
    _page->resize(1000, 760);
    _page->show();
    _added = 0;
}

void TestAddUserForm::cleanup() {
    delete _form;
    _page.reset();
    // A closed form's list read still runs: it must end on this case's validator, not queue
    // the next case's requests behind it on the same port.
    test::awaitWorkInFlight(10'000);
    _validator.reset();
    _toasts.reset();
    _ping.reset();
    _home.reset();
}

AddUserForm *TestAddUserForm::openForm() {
    _form = new AddUserForm(_page.get(), [this] { ++_added; });
    _form->open();
    return _form;
}

QString TestAddUserForm::writeFace(const QString &name, const QByteArray &bytes) {
    _home->writeWorkFile(QStringLiteral("captures/") + name, bytes);
    return _home->workDirectory() + QStringLiteral("/captures/") + name;
}

void TestAddUserForm::captureFace(const QByteArray &bytes) {
    const QString path = writeFace(QStringLiteral("face.jpg"), bytes);
    _validator->answer(captureOnEntrada,
                       ScriptedValidator::json(R"({"imagePath":")" + path.toUtf8() + "\"}"));
    QCoro::waitFor(_form->takeRemoteFaceCapture());
}

void TestAddUserForm::fill(const QString &id, const QString &name) {
    auto *idField = _form->findChild<QLineEdit *>(QStringLiteral("idField"));
    idField->clear();
    QTest::keyClicks(idField, id);
    auto *nameField = _form->findChild<QLineEdit *>(QStringLiteral("nameField"));
    nameField->clear();
    nameField->insert(name);
}

void TestAddUserForm::idFieldKeepsUpToSixDigits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("overTheWhole"); // the paste replaces all that was typed
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("cutTold"); // "máximo 6 dígitos: se descartó el resto"
    QTest::newRow("letters typed") << "1a2-b3 " << QString() << false << "123" << false;
    QTest::newRow("letters pasted") << QString() << "ab12cd34" << false << "1234" << false;
    QTest::newRow("six digits typed") << "123456" << QString() << false << "123456" << false;
    QTest::newRow("seventh digit typed") << "1234567" << QString() << false << "123456" << true;
    QTest::newRow("long paste cut off") << QString() << "1x2345678" << false << "123456" << true;
    QTest::newRow("paste into a full field") << "123456"
                                             << "9" << false << "123456" << true;
    QTest::newRow("paste after typing") << "12"
                                        << "3456789" << false << "123456" << true;
    // Never the old six digits under a notice that speaks of the new ones.
    QTest::newRow("8 digits pasted over a full field") << "123456"
                                                       << "98765432" << true << "987654" << true;
}

void TestAddUserForm::idFieldKeepsUpToSixDigits() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(bool, overTheWhole);
    QFETCH(QString, expected);
    QFETCH(bool, cutTold);
    openForm();
    auto *field = _form->findChild<QLineEdit *>(QStringLiteral("idField"));
    auto *notice = _form->findChild<QLabel *>(QStringLiteral("idSurplusNotice"));
    QTest::keyClicks(field, typed);
    if (overTheWhole)
        field->selectAll();
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        field->paste();
    }
    QCOMPARE(field->text(), expected);
    QCOMPARE(_form->findChild<QLabel *>(QStringLiteral("idCounter"))->text(),
             QStringLiteral("%1/6").arg(expected.size()));
    QCOMPARE(notice->isVisible(), cutTold);
    QCOMPARE(notice->text(), QStringLiteral("máximo 6 dígitos: se descartó el resto"));
    // The next edit that loses nothing takes the notice away.
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!notice->isVisible());
}

void TestAddUserForm::takenIdIsToldBeforeAnyCapture_data() {
    QTest::addColumn<QList<ScriptedValidator::Answer>>("lists"); // the list's answers in turn
    QTest::addColumn<bool>("toldWhileTyped");
    QTest::addColumn<bool>("captureSent");
    const auto sevenTaken = ScriptedValidator::json(R"([{"id":"8","name":"Luis"},)"
                                                    R"({"id":"7","name":"Ana"}])");
    const auto busy = ScriptedValidator::json(R"({"message":"busy"})", 500);
    QTest::newRow("taken, told as it is typed") << QList{sevenTaken} << true << false;
    QTest::newRow("free") << QList{ScriptedValidator::json(R"([{"id":"8","name":"Luis"}])")}
                          << false << true;
    // Unreadable when the form opened: read again when the capture is asked for.
    QTest::newRow("taken, told at the latest on the capture")
        << QList{busy, sevenTaken} << false << false;
    // Still unreadable: the addition checks it again before it sends anything.
    QTest::newRow("never readable") << QList{busy} << false << true;
}

// Nobody stands in front of the camera for an id that can't be had.
void TestAddUserForm::takenIdIsToldBeforeAnyCapture() {
    QFETCH(QList<ScriptedValidator::Answer>, lists);
    QFETCH(bool, toldWhileTyped);
    QFETCH(bool, captureSent);
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    _validator->answerInTurn("GET /hikvision/customer", lists);
    _validator->answer(captureOnEntrada,
                       ScriptedValidator::json(
                           R"({"imagePath":")" +
                           writeFace(QStringLiteral("face.jpg"), jpegBytes(1)).toUtf8() + "\"}"));
    const bool unreadable = lists.first().status == 500;
    if (unreadable)
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^Error reading the customer list to check an id$"));
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    QTRY_COMPARE(_validator->requests("GET").size(), 1);
    auto *taken = _form->findChild<QLabel *>(QStringLiteral("idTakenNotice"));
    fill(QStringLiteral("007"), QStringLiteral("Ana"));
    QTRY_COMPARE(taken->isVisible(), toldWhileTyped);

    if (unreadable && lists.size() == 1)
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^Error reading the customer list to check an id$"));
    QCoro::waitFor(_form->takeRemoteFaceCapture());
    QVERIFY(!_form->capturing());
    QCOMPARE(_validator->requests("POST").size(), captureSent ? 1 : 0);
    QCOMPARE(_form->imageBytes().has_value(), captureSent);
    QCOMPARE(taken->isVisible(), !captureSent);
    if (!captureSent) {
        QCOMPARE(taken->text(), QStringLiteral("Ya existe un cliente con el ID #7"));
        QCOMPARE(_toasts->entries(),
                 {test::error(QStringLiteral("Ya existe un cliente con el ID #7"))});
    }
    // Another id is free again.
    fill(QStringLiteral("9"), QStringLiteral("Ana"));
    QVERIFY(!taken->isVisible());
}

void TestAddUserForm::terminalChoice() {
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    auto *choice = _form->findChild<QComboBox *>(QStringLiteral("deviceChoice"));
    QTRY_COMPARE(_form->devices().size(), 3);
    QCOMPARE(_form->selectedDevice()->id, 11);
    QVERIFY(choice->isEnabled());
    // Each entry tells what is known of its terminal: here, that it answers.
    QTRY_COMPARE(choice->currentText(), QStringLiteral("Entrada — en línea"));
    QCOMPARE(choice->itemText(1), QStringLiteral("Salida — en línea"));
    QCOMPARE(choice->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("Salida\n127.0.0.1"));

    emit choice->activated(1);
    QCOMPARE(_form->selectedDevice()->id, 12);
    QCOMPARE(choice->currentIndex(), 1);
    // Terminals are told apart by name: the second "Entrada" chooses the first.
    emit choice->activated(2);
    QCOMPARE(_form->selectedDevice()->id, 11);
    QCOMPARE(choice->currentIndex(), 0);
    _form->selectDevice(std::nullopt);
    QVERIFY(!_form->selectedDevice());
    QCOMPARE(choice->currentIndex(), -1);
    QCOMPARE(choice->placeholderText(), QStringLiteral("Seleccionar dispositivo"));
}

void TestAddUserForm::captureOnAnOfflineTerminalAsksFirst() {
    _home->writeWorkFile(QStringLiteral("config.json"),
                         R"({"hikvisionDevices":[{"id":11,"ip":"127.0.4.1","name":"Entrada"}]})");
    _ping->setOutputFor(QStringLiteral("127.0.4.1"), "Request timed out.\r\n");
    openForm();
    auto *choice = _form->findChild<QComboBox *>(QStringLiteral("deviceChoice"));
    QTRY_COMPARE(choice->currentText(), QStringLiteral("Entrada — sin conexión"));
    const QString path = writeFace(QStringLiteral("face.jpg"), jpegBytes(1));
    _validator->answer(captureOnEntrada,
                       ScriptedValidator::json(R"({"imagePath":")" + path.toUtf8() + "\"}"));

    // Cancelled: nothing is sent.
    _form->takeRemoteFaceCapture();
    auto *question = test::openedDialog<OfflineCaptureDialog>();
    QVERIFY(question);
    QVERIFY(question->findChild<QLabel *>(QStringLiteral("offlineCaptureQuestion"))
                ->text()
                .contains(QStringLiteral("Entrada (127.0.4.1)")));
    QPointer<OfflineCaptureDialog> asked(question);
    question->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    QTRY_VERIFY(!asked);
    QVERIFY(!_form->capturing());
    QVERIFY(_validator->requests("POST").isEmpty());

    // Confirmed: the capture goes ahead.
    _form->takeRemoteFaceCapture();
    question = test::openedDialog<OfflineCaptureDialog>();
    QVERIFY(question);
    question->findChild<QPushButton *>(QStringLiteral("confirmOfflineCaptureButton"))->click();
    QTRY_COMPARE(_form->imageBytes(), std::optional(jpegBytes(1)));
    QCOMPARE(_validator->requests("POST").size(), 1);
}

void TestAddUserForm::withoutTerminalsNothingToChoose_data() {
    QTest::addColumn<QByteArray>("config"); // empty: no file
    QTest::newRow("no configuration") << QByteArray();
    QTest::newRow("no terminals") << QByteArray(R"({"hikvisionDevices":[]})");
    QTest::newRow("unreadable configuration") << QByteArray("{");
}

void TestAddUserForm::withoutTerminalsNothingToChoose() {
    QFETCH(QByteArray, config);
    if (!config.isEmpty())
        _home->writeWorkFile(QStringLiteral("config.json"), config);
    openForm();
    auto *choice = _form->findChild<QComboBox *>(QStringLiteral("deviceChoice"));
    QTest::qWait(0);
    QVERIFY(!choice->isEnabled());
    QCOMPARE(choice->currentIndex(), -1);
    QCOMPARE(choice->count(), 0);
    QVERIFY(_toasts->entries().isEmpty());

    QCoro::waitFor(_form->takeRemoteFaceCapture());
    QCOMPARE(_toasts->entries(), {test::error(QStringLiteral("Seleccione un dispositivo"))});
    QVERIFY(_validator->requests("POST").isEmpty());
}

void TestAddUserForm::captureShowsTheFace() {
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    auto *preview = _form->findChild<FacePreview *>(QStringLiteral("facePreview"));
    QVERIFY(!preview->hasPicture());

    captureFace(jpegBytes(3));
    QCOMPARE(_validator->requests("POST").size(), 1);
    QCOMPARE(_validator->requests("POST").first().path,
             QStringLiteral("/hikvision/devices/11/face-capture"));
    QCOMPARE(_form->imageBytes(), jpegBytes(3));
    QVERIFY(preview->hasPicture());
    QVERIFY(!_form->capturing());
    QVERIFY(_toasts->entries().isEmpty());

    // Bytes that are no picture still count as a capture; the preview shows the sign.
    captureFace("no picture");
    QCOMPARE(_form->imageBytes(), QByteArray("no picture"));
    QVERIFY(!preview->hasPicture());
    QVERIFY(_toasts->entries().isEmpty());
}

void TestAddUserForm::captureFailureEmptiesThePreview_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("pathKept"); // the answer named a path, which stays
    QTest::newRow("status 500") << 500 << QByteArray(R"({"message":"terminal offline"})") << true
                                << true;
    QTest::newRow("no imagePath") << 200 << QByteArray("{}") << true << false;
    QTest::newRow("null imagePath") << 200 << QByteArray(R"({"imagePath":null})") << true << false;
    QTest::newRow("imagePath not a string")
        << 200 << QByteArray(R"({"imagePath":7})") << true << false;
    QTest::newRow("not JSON") << 200 << QByteArray("done") << true << false;
    QTest::newRow("nested 17 levels deep")
        << 200
        << QByteArray(R"({"imagePath":"/nonexistent/face.jpg","x":)" + test::nestedArrays(16) + "}")
        << true << false;
    QTest::newRow("unreadable file")
        << 200 << QByteArray(R"({"imagePath":"/nonexistent/face.jpg"})") << true << true;
    QTest::newRow("no answer within the time limit") << 0 << QByteArray() << false << true;
}

void TestAddUserForm::captureFailureEmptiesThePreview() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, answers);
    QFETCH(bool, pathKept);
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    captureFace();
    QVERIFY(_form->imageBytes());
    fill(QStringLiteral("7"), QStringLiteral("Ana"));

    ScriptedValidator::Answer answer = ScriptedValidator::json(body, status);
    answer.never = !answers;
    _validator->answer(captureOnEntrada, answer);
    _form->setCaptureTimeLimit(std::chrono::milliseconds(300));
    const std::optional<QString> pathBefore = _form->imagePath();
    QTest::ignoreMessage(QtWarningMsg, "Error in remote face capture");
    QTest::ignoreMessage(QtWarningMsg, anyReason);
    QCoro::waitFor(_form->takeRemoteFaceCapture());

    QCOMPARE(_toasts->entries(), {test::error(QStringLiteral("Error al capturar el rostro"))});
    QVERIFY(!_form->imageBytes());
    QVERIFY(!_form->findChild<FacePreview *>(QStringLiteral("facePreview"))->hasPicture());
    QVERIFY(!_form->capturing());
    if (status == 200 && pathKept)
        QCOMPARE(_form->imagePath(), QStringLiteral("/nonexistent/face.jpg"));
    else if (pathKept)
        QCOMPARE(_form->imagePath(), pathBefore);
    else
        QVERIFY(!_form->imagePath());

    // A new capture is needed before adding.
    QCoro::waitFor(_form->addCustomer());
    QCOMPARE(_toasts->entries().last(), test::error(QStringLiteral("Debe capturar un rostro")));
    QCOMPARE(_validator->requests("POST").size(), 2);
}

void TestAddUserForm::picturesThatAreNoSmallRegularFileAreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("atCapture"); // else the picture turns hostile after its capture
    for (const char *kind : {"fifo", "device", "huge"}) {
        QTest::addRow("%s named by the capture", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s by the time it is sent", kind) << QString::fromLatin1(kind) << false;
    }
}

// Such a file would freeze the window until something writes to it, or fill the memory.
void TestAddUserForm::picturesThatAreNoSmallRegularFileAreRefused() {
    QFETCH(QString, kind);
    QFETCH(bool, atCapture);
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    const QString path = _home->workDirectory() + QStringLiteral("/captures/face.jpg");
    if (!atCapture) {
        captureFace();
        fill(QStringLiteral("7"), QStringLiteral("Ana"));
        QFile::remove(path);
    }
    if (!test::makeHostileFile(kind, path, jpegBytes(1)))
        QSKIP("this system can't make that kind of file");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a regular file|larger than"));

    if (atCapture) {
        QTest::ignoreMessage(QtWarningMsg, "Error in remote face capture");
        _validator->answer(captureOnEntrada,
                           ScriptedValidator::json(R"({"imagePath":")" + path.toUtf8() + "\"}"));
        QCoro::waitFor(_form->takeRemoteFaceCapture());
        QCOMPARE(_toasts->entries(), {test::error(QStringLiteral("Error al capturar el rostro"))});
        QVERIFY(!_form->imageBytes());
    } else {
        QCoro::waitFor(_form->addCustomer());
        QCOMPARE(_toasts->entries(),
                 {test::error(QStringLiteral("Ocurrió un error al agregar el cliente"))});
        QCOMPARE(_validator->requests("POST").size(), 1); // the capture alone
    }
    QCOMPARE(_added, 0);
}

void TestAddUserForm::enterInAFieldStartsNothing() {
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    captureFace();
    const auto captured = _form->imageBytes();
    for (const char *field : {"idField", "nameField"}) {
        auto *edit = _form->findChild<QLineEdit *>(QString::fromLatin1(field));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
    }
    QTest::qWait(50);
    QVERIFY(!_form->capturing());
    QCOMPARE(_validator->requests("POST").size(), 1); // the capture above alone
    QCOMPARE(_form->imageBytes(), captured);
    QVERIFY(_form->isVisible());
}

void TestAddUserForm::captureCoversTheWholeForm() {
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    ScriptedValidator::Answer silence;
    silence.never = true;
    _validator->answer(captureOnEntrada, silence);
    _form->setCaptureTimeLimit(std::chrono::milliseconds(1500));
    QTest::ignoreMessage(QtWarningMsg, "Error in remote face capture");
    QTest::ignoreMessage(QtWarningMsg, anyReason);

    _form->findChild<QWidget *>(QStringLiteral("captureButton"))->setFocus();
    auto capture = _form->takeRemoteFaceCapture();
    QVERIFY(_form->capturing());
    auto *layer = _form->findChild<QWidget *>(QStringLiteral("captureLayer"));
    QVERIFY(layer->isVisible());
    QCOMPARE(layer->geometry(), _form->panel()->rect());
    // The close button is beneath the layer: a click there closes nothing.
    auto *close = _form->findChild<QWidget *>(QStringLiteral("closeButton"));
    QTest::mouseClick(_form->panel(), Qt::LeftButton, {}, close->geometry().center());
    QTest::keyClick(_form, Qt::Key_Escape);
    QVERIFY(_form && _form->isVisible());
    // Nor does the keyboard: Space on the capture button that had the focus, or on the next.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space})
        QTest::keyClick(_form->windowHandle(), key);

    QCoro::waitFor(std::move(capture));
    QCOMPARE(_validator->requests("POST").size(), 1);
    QVERIFY(!_form->capturing());
    QVERIFY(!layer->isVisible());
    QCOMPARE(_toasts->entries(), {test::error(QStringLiteral("Error al capturar el rostro"))});
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!_form);
}

void TestAddUserForm::checksComeInOrder_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("captured");
    QTest::addColumn<QString>("message");
    QTest::newRow("everything empty") << ""
                                      << "" << false << "Ingrese un ID valido";
    QTest::newRow("only zeros") << "000"
                                << "Ana" << true << "Ingrese un ID valido";
    QTest::newRow("name of spaces") << "12"
                                    << "   " << true << "Ingrese un nombre";
    QTest::newRow("no name, no face") << "12"
                                      << "" << false << "Ingrese un nombre";
    QTest::newRow("no face") << "012"
                             << "Ana" << false << "Debe capturar un rostro";
}

void TestAddUserForm::checksComeInOrder() {
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, captured);
    QFETCH(QString, message);
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    if (captured)
        captureFace();
    fill(id, name);
    QCoro::waitFor(_form->addCustomer());
    QCOMPARE(_toasts->entries(), {test::error(message)});
    // The bar shows over the form, not dimmed beneath it.
    QVERIFY(_form->findChild<QWidget *>(QStringLiteral("errorToast")));
    QCOMPARE(_validator->requests("POST").size(), captured ? 1 : 0);
    QCOMPARE(test::journal(), QStringList{});
}

void TestAddUserForm::additionSendsTheFormAndEmptiesTheFields_data() {
    QTest::addColumn<QString>("typedId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("journalled");
    QTest::addColumn<int>("status");
    QTest::newRow("leading zeros dropped")
        << "007"
        << "Ana" << QByteArray(R"({"id":"7","name":"Ana"})") << "Add:7:Ana" << 200;
    QTest::newRow("quote and backslash, trimmed")
        << "123456" << QStringLiteral("  Jo \"el\" \\ Pérez ")
        << QByteArray(R"({"id":"123456","name":"Jo \"el\" \\ Pérez"})")
        << QStringLiteral("Add:123456:Jo \"el\" \\ Pérez") << 201;
    QTest::newRow("a 3xx status is an addition")
        << "9"
        << "Luis" << QByteArray(R"({"id":"9","name":"Luis"})") << "Add:9:Luis" << 304;
}

void TestAddUserForm::additionSendsTheFormAndEmptiesTheFields() {
    QFETCH(QString, typedId);
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, journalled);
    QFETCH(int, status);
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    captureFace(jpegBytes(5));
    _form->selectDevice(QStringLiteral("Salida"));
    fill(typedId, name);
    _validator->answer("POST /hikvision/customer", ScriptedValidator::json("{}", status));

    QCoro::waitFor(_form->addCustomer());

    const QList<ScriptedValidator::Request> posts = _validator->requests("POST");
    QCOMPARE(posts.size(), 2);
    QCOMPARE(posts[1].path, QStringLiteral("/hikvision/customer"));
    const QList<FormPart> parts = formParts(posts[1]);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].disposition, QByteArray(R"(form-data; name="data")"));
    QCOMPARE(parts[0].contentType, QByteArray());
    QCOMPARE(parts[0].body, data);
    QCOMPARE(parts[1].disposition, QByteArray(R"(form-data; name="image"; filename="face.jpg")"));
    QCOMPARE(parts[1].contentType, QByteArray("application/octet-stream"));
    QCOMPARE(parts[1].body, jpegBytes(5));

    QCOMPARE(test::journal(), QStringList{journalled});
    QCOMPARE(_added, 1);
    QCOMPARE(_toasts->entries(), {test::ordinary(QStringLiteral("Cliente agregado"))});
    QCOMPARE(_form->findChild<QLineEdit *>(QStringLiteral("idField"))->text(), QString());
    QCOMPARE(_form->findChild<QLineEdit *>(QStringLiteral("nameField"))->text(), QString());
    QCOMPARE(_form->findChild<QLabel *>(QStringLiteral("idCounter"))->text(),
             QStringLiteral("0/6"));
    QVERIFY(!_form->imagePath());
    QVERIFY(!_form->imageBytes());
    QVERIFY(!_form->findChild<FacePreview *>(QStringLiteral("facePreview"))->hasPicture());
    QCOMPARE(_form->selectedDevice()->id, 12);
    QVERIFY(_form->isVisible());
}

void TestAddUserForm::refusedAdditionKeepsEverything_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("console"); // empty: nothing
    const QString failed = QStringLiteral("Ocurrió un error al agregar el cliente");
    QTest::newRow("id taken") << 400 << QByteArray(R"({"message":"Customer already exists"})")
                              << "Ya existe un cliente con el ID #7" << QString();
    QTest::newRow("400, another message")
        << 400 << QByteArray(R"({"message":"Invalid image"})") << failed << "Invalid image";
    QTest::newRow("500") << 500 << QByteArray(R"({"message":"Database locked"})") << failed
                         << "Database locked";
    QTest::newRow("500 without JSON")
        << 500 << QByteArray("oops") << failed << "HTTP status 500, without a message";
}

void TestAddUserForm::refusedAdditionKeepsEverything() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, console);
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    captureFace(jpegBytes(2));
    fill(QStringLiteral("007"), QStringLiteral("Ana"));
    _validator->answer("GET /hikvision/customer",
                       ScriptedValidator::json(R"([{"id":"8","name":"Eva"}])"));
    _validator->answer("POST /hikvision/customer", ScriptedValidator::json(body, status));
    if (!console.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(console));
    QTest::failOnWarning(QRegularExpression(".*"));

    QCoro::waitFor(_form->addCustomer());

    QCOMPARE(_toasts->entries(), {test::error(message)});
    QCOMPARE(test::journal(), QStringList{});
    QCOMPARE(_added, 0);
    QCOMPARE(_form->findChild<QLineEdit *>(QStringLiteral("idField"))->text(),
             QStringLiteral("007"));
    QCOMPARE(_form->findChild<QLineEdit *>(QStringLiteral("nameField"))->text(),
             QStringLiteral("Ana"));
    QCOMPARE(_form->imageBytes(), jpegBytes(2));
}

void TestAddUserForm::additionFinishesAfterTheFormIsClosed() {
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    captureFace();
    fill(QStringLiteral("31"), QStringLiteral("Eva"));
    _validator->answer("POST /hikvision/customer", ScriptedValidator::json("{}", 201));

    auto addition = _form->addCustomer();
    QTest::mouseClick(_form->findChild<QWidget *>(QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_VERIFY(!_form);
    QCoro::waitFor(std::move(addition));
    QCOMPARE(test::journal(), QStringList{"Add:31:Eva"});
    QCOMPARE(_added, 1);
    QCOMPARE(_toasts->messages(), QStringList{"Cliente agregado"});
}

void TestAddUserForm::additionWithoutAnAnswerIsJudgedByTheList_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QString>("toast");
    const QString awaiting = QStringLiteral("No se pudo confirmar el cambio todavía; se "
                                            "comprobará de nuevo automáticamente");
    QTest::newRow("listed under its name") << QByteArray(R"([{"id":"7","name":"Ana"}])")
                                           << QStringList{"Add:7:Ana"} << "Cliente agregado";
    // The validator may still store it: it stays to be settled later.
    QTest::newRow("listed under another name")
        << QByteArray(R"([{"id":"7","name":"Eva"}])") << QStringList{} << awaiting;
    QTest::newRow("not listed") << QByteArray("[]") << QStringList{} << awaiting;
    // Gone away: it may have stored the customer before, and the error be a copy's that the
    // network layer sent again.
    QTest::newRow("the validator has stopped") << QByteArray() << QStringList{} << awaiting;
}

// The validator may store a customer and answer too late: the terminals must still get it,
// and a retry would only meet "already exists".
void TestAddUserForm::additionWithoutAnAnswerIsJudgedByTheList() {
    QFETCH(QByteArray, list);
    QFETCH(QStringList, journal);
    QFETCH(QString, toast);
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    captureFace();
    fill(QStringLiteral("7"), QStringLiteral("Ana"));
    ScriptedValidator::Answer never;
    never.never = true;
    _validator->answer("POST /hikvision/customer", never);
    _validator->answerInTurn("GET /hikvision/customer",
                             {ScriptedValidator::json("[]"), ScriptedValidator::json(list)});
    const RequestTimeLimits limits = requestTimeLimits();
    requestTimeLimits().exchange = std::chrono::milliseconds(300);

    auto addition = _form->addCustomer();
    QTRY_COMPARE(_validator->requests("POST").size(), 2); // the capture, then the customer
    if (list.isEmpty())
        _validator.reset();
    QCoro::waitFor(std::move(addition));
    requestTimeLimits() = limits;

    QCOMPARE(_toasts->messages(), QStringList{toast});
    QCOMPARE(test::journal(), journal);
    QCOMPARE(_added, 1); // the list is shown again either way
}

// The network layer sends a request again when its connection breaks before an answer: the
// validator then refuses the id its first copy just stored, which was free just before.
void TestAddUserForm::idTakenByTheSameCustomerCountsAsAdded() {
    _home->writeWorkFile(QStringLiteral("config.json"), twoTerminals);
    openForm();
    QTRY_VERIFY(_form->selectedDevice());
    captureFace();
    fill(QStringLiteral("7"), QStringLiteral("Ana"));
    _validator->answer("POST /hikvision/customer",
                       ScriptedValidator::json(R"({"message":"Customer already exists"})", 400));
    _validator->answerInTurn(
        "GET /hikvision/customer",
        {ScriptedValidator::json("[]"), ScriptedValidator::json(R"([{"id":"7","name":"Ana"}])")});

    QCoro::waitFor(_form->addCustomer());

    QCOMPARE(_toasts->messages(), QStringList{"Cliente agregado"});
    QCOMPARE(test::journal(), QStringList{"Add:7:Ana"});
    QCOMPARE(_added, 1);
}

ZEMTAL_TEST_MAIN(TestAddUserForm)
#include "tst_add_user_form.moc"
