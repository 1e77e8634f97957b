// Reading the terminals and door controllers from the validator's config.json.
#include "core/devices/devices_service.h"
#include "test_files.h"
#include "test_home.h"
#include "test_main.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

#include <optional>
#include <utility>

using namespace zemtal;

namespace {

const QString failed = QStringLiteral("failed");
const QString noList = QStringLiteral("no list");
const QString noFile = QStringLiteral("no file");

// "id/ip/name" per device, "|" between them; `noList` when the read fails for a list the file
// lacks, `noFile` for a missing file, `failed` for any other failure.
QString read(QCoro::Task<DeviceRead> (*readDevices)()) {
    const DeviceRead read = QCoro::waitFor(readDevices());
    if (!read) {
        if (read.error().listsNothing())
            return noList;
        return read.error().kind == DeviceReadFailure::Kind::NoFile ? noFile : failed;
    }
    QStringList devices;
    for (const Device &device : *read)
        devices.append(QStringLiteral("%1/%2/%3").arg(device.id).arg(device.ip, device.name));
    return devices.join(QLatin1Char('|'));
}

QCoro::Task<DeviceRead> readTerminals() {
    return readDevices(DeviceList::Terminals);
}

QCoro::Task<DeviceRead> readTerminalsOrNoFile() {
    DeviceRead read = co_await readTerminals();
    co_return noFileAsEmpty(std::move(read));
}

QCoro::Task<DeviceRead> readTerminalsToShow() {
    return readDevicesToShow(DeviceList::Terminals);
}

} // namespace

class TestDeviceConfig : public QObject {
    Q_OBJECT

private slots:
    void readsBothLists_data();
    void readsBothLists();
    void missingFileGivesEmptyLists();
    void onlyAnArrayListsTheTerminalsOfARun_data();
    void onlyAnArrayListsTheTerminalsOfARun();
};

void TestDeviceConfig::readsBothLists_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("terminals");
    QTest::addColumn<QString>("doors");

    QTest::newRow("empty object") << QByteArray("{}") << ""
                                  << "";
    QTest::newRow("both lists") << QByteArray(R"({
        "hikvisionDevices": [{"id": 1, "ip": "127.0.0.2", "name": "Entrada"}],
        "doors": [{"id": 7, "ip": "127.0.0.3", "name": "Torno"}]})")
                                << "1/127.0.0.2/Entrada"
                                << "7/127.0.0.3/Torno";
    QTest::newRow("doors null") << QByteArray(R"({"hikvisionDevices":
        [{"id": 1, "ip": "a", "name": "A"}, {"id": 2, "ip": "b", "name": "B"}], "doors": null})")
                                << "1/a/A|2/b/B"
                                << "";
    QTest::newRow("doors missing")
        << QByteArray(R"({"hikvisionDevices": [{"id": 1, "ip": "a", "name": "A"}]})") << "1/a/A"
        << "";
    QTest::newRow("empty arrays") << QByteArray(R"({"hikvisionDevices": [], "doors": []})") << ""
                                  << "";
    QTest::newRow("order and duplicates kept") << QByteArray(R"({"doors": [
        {"id": 9, "ip": "c", "name": "Z"}, {"id": 2, "ip": "a", "name": "Z"},
        {"id": 9, "ip": "c", "name": "Z"}]})") << ""
                                               << "9/c/Z|2/a/Z|9/c/Z";
    QTest::newRow("extra members ignored") << QByteArray(R"({"gymUrl": "x", "port": 5001,
        "doors": [{"id": 3, "ip": "a", "name": "A", "model": "esp32", "extra": {"x": [1]}}]})")
                                           << ""
                                           << "3/a/A";
    QTest::newRow("blanks kept in ip")
        << QByteArray(R"({"doors": [{"id": 3, "ip": "  10.0.0.1 ", "name": " A "}]})") << ""
        << "3/  10.0.0.1 / A ";
    QTest::newRow("ids at the ends of the range") << QByteArray(R"({"doors": [
        {"id": -9223372036854775808, "ip": "a", "name": "A"},
        {"id": 9223372036854775807, "ip": "b", "name": "B"}]})")
                                                  << ""
                                                  << "-9223372036854775808/a/A|"
                                                     "9223372036854775807/b/B";
    QTest::newRow("names in any script")
        << QByteArray(R"({"doors": [{"id": 3, "ip": "a", "name": "Puerta Ñandú \u00e9"}]})") << ""
        << QStringLiteral("3/a/Puerta Ñandú é");

    // One bad element fails its whole list; the other list is read on its own.
    QTest::newRow("id as string") << QByteArray(
                                         R"({"hikvisionDevices": [{"id": 1, "ip": "a", "name": "A"},
                                               {"id": "3", "ip": "b", "name": "B"}]})")
                                  << failed << "";
    QTest::newRow("id with a fraction")
        << QByteArray(R"({"hikvisionDevices": [{"id": 3.0, "ip": "b", "name": "B"}]})") << failed
        << "";
    QTest::newRow("id with an exponent")
        << QByteArray(R"({"hikvisionDevices": [{"id": 3e0, "ip": "b", "name": "B"}]})") << failed
        << "";
    QTest::newRow("id beyond the range")
        << QByteArray(R"({"doors": [{"id": 9223372036854775808, "ip": "b", "name": "B"}]})") << ""
        << failed;
    QTest::newRow("ip null") << QByteArray(R"({"doors": [{"id": 3, "ip": null, "name": "B"}]})")
                             << "" << failed;
    QTest::newRow("name missing") << QByteArray(R"({"doors": [{"id": 3, "ip": "b"}]})") << ""
                                  << failed;
    QTest::newRow("ip a number") << QByteArray(R"({"doors": [{"id": 3, "ip": 10, "name": "B"}]})")
                                 << "" << failed;
    QTest::newRow("element not an object") << QByteArray(R"({"doors": [5]})") << "" << failed;
    QTest::newRow("list not an array")
        << QByteArray(R"({"doors": {"id": 3, "ip": "b", "name": "B"}})") << "" << noList;

    // The file needs a few levels; deeper nesting is refused wherever it stands, before
    // anything walks it.
    QTest::newRow("nesting of 16 levels is read")
        << QByteArray(R"({"extra": )" + test::nestedArrays(15) +
                      R"(, "doors": [{"id": 3, "ip": "a", "name": "A"}]})")
        << ""
        << "3/a/A";
    QTest::newRow("nesting of 17 levels fails both lists")
        << QByteArray(R"({"extra": )" + test::nestedArrays(16) +
                      R"(, "doors": [{"id": 3, "ip": "a", "name": "A"}]})")
        << failed << failed;
    QTest::newRow("id nested 50,000 levels deep")
        << QByteArray(R"({"hikvisionDevices": [{"id": )" + test::nestedArrays(50'000) +
                      R"(, "ip": "127.0.0.1", "name": "T"}]})")
        << failed << failed;

    // A file that is not a JSON object fails both lists.
    QTest::newRow("empty file") << QByteArray() << failed << failed;
    QTest::newRow("top-level array") << QByteArray("[]") << failed << failed;
    QTest::newRow("not json") << QByteArray("{\"doors\": [") << failed << failed;
    QTest::newRow("bad utf-8")
        << QByteArray("{\"doors\": [{\"id\": 3, \"ip\": \"a\", \"name\": \"\xff\xfe\"}]}") << failed
        << failed;
}

void TestDeviceConfig::readsBothLists() {
    QFETCH(QByteArray, config);
    QFETCH(QString, terminals);
    QFETCH(QString, doors);
    test::TestHome home;
    home.writeWorkFile(QStringLiteral("config.json"), config);

    QCOMPARE(read(&getAllHikvisions), terminals);
    QCOMPARE(read(&getAllDoors), doors);
}

void TestDeviceConfig::missingFileGivesEmptyLists() {
    test::TestHome home;
    QCOMPARE(read(&getAllHikvisions), QString());
    QCOMPARE(read(&getAllDoors), QString());
}

void TestDeviceConfig::onlyAnArrayListsTheTerminalsOfARun_data() {
    QTest::addColumn<std::optional<QByteArray>>("config"); // none: no file
    QTest::addColumn<QString>("lenient");
    QTest::addColumn<QString>("listedOrNoFile"); // a missing file reads as empty
    QTest::addColumn<QString>("listed");         // a missing file is a failure of its own

    const auto config = [](const char *text) { return std::optional(QByteArray(text)); };
    QTest::newRow("an array") << config(
                                     R"({"hikvisionDevices": [{"id": 1, "ip": "a", "name": "A"}]})")
                              << "1/a/A"
                              << "1/a/A"
                              << "1/a/A";
    QTest::newRow("an empty array") << config(R"({"hikvisionDevices": []})") << ""
                                    << ""
                                    << "";
    QTest::newRow("null") << config(R"({"hikvisionDevices": null, "doors": []})") << "" << noList
                          << noList;
    QTest::newRow("missing") << config(R"({"doors": []})") << "" << noList << noList;
    QTest::newRow("renamed") << config(
                                    R"({"hikvisionDevice": [{"id": 1, "ip": "a", "name": "A"}]})")
                             << "" << noList << noList;
    QTest::newRow("a string") << config(R"({"hikvisionDevices": "1"})") << noList << noList
                              << noList;
    QTest::newRow("an object") << config(
                                      R"({"hikvisionDevices": {"id": 1, "ip": "a", "name": "A"}})")
                               << noList << noList << noList;
    QTest::newRow("an array with a bad element")
        << config(R"({"hikvisionDevices": [{"id": "1", "ip": "a", "name": "A"}]})") << failed
        << failed << failed;
    QTest::newRow("no file") << std::optional<QByteArray>() << ""
                             << "" << noFile;
}

void TestDeviceConfig::onlyAnArrayListsTheTerminalsOfARun() {
    QFETCH(std::optional<QByteArray>, config);
    QFETCH(QString, lenient);
    QFETCH(QString, listedOrNoFile);
    QFETCH(QString, listed);
    test::TestHome home;
    if (config)
        home.writeWorkFile(QStringLiteral("config.json"), *config);

    QCOMPARE(read(&getAllHikvisions), lenient);
    QCOMPARE(read(&readTerminalsOrNoFile), listedOrNoFile);
    QCOMPARE(read(&readTerminals), listed);

    // A panel shows what getAllHikvisions gives, and tells only its failure on the console.
    if (lenient == failed || lenient == noList)
        QTest::ignoreMessage(QtWarningMsg, "Error reading device configuration");
    else
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(read(&readTerminalsToShow), lenient);
}

ZEMTAL_TEST_GUILESS_MAIN(TestDeviceConfig)
#include "tst_device_config.moc"
