// The stand-in validator answers as the panel (a real HTTP client) expects.

#include "record_lists.h"
#include "test_home.h"
#include "test_main.h"
#include "validator_sim.h"

#include "core/validator/http.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace zemtal;
using zemtal::test::idsOf;
using zemtal::test::SimulatedValidator;
using zemtal::test::TestHome;

namespace {

const QByteArray threeTerminals =
    "{\"gymUrl\":\"https://fitzone.zemtal.com/panel\","
    "\"hikvisionDevices\":[{\"id\":1,\"ip\":\"127.0.0.2\",\"name\":\"Entrada\"},"
    "{\"id\":2,\"ip\":\"127.0.0.3\",\"name\":\"Salida\"},"
    "{\"id\":3,\"ip\":\"127.0.0.4\",\"name\":\"Piscina\"}],"
    "\"doors\":[{\"id\":10,\"ip\":\"127.0.0.5\",\"name\":\"Puerta principal\"}]}";

// Long enough for any answer the stand-in sends at once; far shorter than the delays tested.
constexpr std::chrono::milliseconds briefLimit(1000);

HttpResponse send(const QByteArray &method, const QString &path, const QByteArray &contentType = {},
                  const QByteArray &body = {},
                  std::chrono::milliseconds timeLimit = requestTimeLimits().exchange) {
    QNetworkAccessManager network;
    QNetworkRequest request(validatorUrl(path));
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return QCoro::waitFor(
        awaitResponse(network.sendCustomRequest(request, method, body), timeLimit));
}

// A customer creation as the add-customer form sends it: "data", then "image" named face.jpg.
HttpResponse createCustomer(const QByteArray &data, const std::optional<QByteArray> &image,
                            std::chrono::milliseconds timeLimit = requestTimeLimits().exchange) {
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart dataPart;
    dataPart.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"data\"");
    dataPart.setBody(data);
    form->append(dataPart);
    if (image) {
        QHttpPart imagePart;
        imagePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                            "form-data; name=\"image\"; filename=\"face.jpg\"");
        imagePart.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
        imagePart.setBody(*image);
        form->append(imagePart);
    }
    QNetworkAccessManager network;
    QNetworkReply *reply = network.post(QNetworkRequest(validatorUrl("/hikvision/customer")), form);
    form->setParent(reply);
    return QCoro::waitFor(awaitResponse(reply, timeLimit));
}

QByteArray sampleJpeg(Qt::GlobalColor colour) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return jpeg;
}

// The stand-in's event log, one object a line.
QList<nlohmann::json> eventsIn(const QString &path) {
    QFile file(path);
    QList<nlohmann::json> events;
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            events.append(nlohmann::json::parse(line.begin(), line.end()));
    return events;
}

nlohmann::json json(const HttpResponse &response) {
    return nlohmann::json::parse(response.body.begin(), response.body.end());
}

QString messageOf(const HttpResponse &response) {
    return QString::fromStdString(json(response).value("message", std::string()));
}

QByteArray customerJson(const QString &id, const QString &name) {
    return QByteArray::fromStdString(
        nlohmann::json{{"id", id.toStdString()}, {"name", name.toStdString()}}.dump());
}

} // namespace

class TestValidatorSim : public QObject {
    Q_OBJECT

private slots:
    void configAnswersTheGymAddress_data();
    void configAnswersTheGymAddress();
    void customersAreCreatedListedDeletedAndKept();
    void badCustomerCreationsAreRefused_data();
    void badCustomerCreationsAreRefused();
    void faceCaptureDrawsANewFaceOnKnownTerminals();
    void faceCaptureCanBeMadeToFail();
    void terminalsKeepTheirOwnCustomerSets_data();
    void terminalsKeepTheirOwnCustomerSets();
    void lateChangesTakeEffectAtOnceAndAnswerLate();
    void terminalsCanRefuseChangesOfCustomersTheyCannotFind_data();
    void terminalsCanRefuseChangesOfCustomersTheyCannotFind();
    void silentTerminalsNeverAnswerNorChange_data();
    void silentTerminalsNeverAnswerNorChange();
    void faultsThatMakeNothing_data();
    void faultsThatMakeNothing();
    void lostAnswersFollowAChangeMadeOrNot_data();
    void lostAnswersFollowAChangeMadeOrNot();
    void aSlowChangeIsMadeLateAndNeverAnswered();
    void faultsFollowTheSeedNotTheOrderOfRequests();
    void requestsAreLoggedWithTheirFormParts();
    void knobsChangeTheListAndGenerateCustomers();
    void webViewsShowCustomersAndTerminalSets();
};

void TestValidatorSim::configAnswersTheGymAddress_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("gymUrl");

    QTest::newRow("gymUrl of config.json")
        << threeTerminals << QStringList() << 200 << "https://fitzone.zemtal.com/panel";
    QTest::newRow("no config.json: a default gym")
        << QByteArray() << QStringList() << 200 << "https://demo-gym.zemtal.com/";
    QTest::newRow("damaged config.json: a default gym")
        << QByteArray("{ not json") << QStringList() << 200 << "https://demo-gym.zemtal.com/";
    QTest::newRow("status asked for")
        << threeTerminals << QStringList{"--config-status", "503"} << 503 << "";
}

void TestValidatorSim::configAnswersTheGymAddress() {
    QFETCH(QByteArray, config);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, gymUrl);
    TestHome home;
    if (!config.isEmpty())
        home.writeWorkFile("config.json", config);
    SimulatedValidator sim(arguments);
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));

    const HttpResponse response = send("GET", "/config");
    QCOMPARE(response.status, status);
    QVERIFY(response.contentType.startsWith("application/json"));
    if (!gymUrl.isEmpty())
        QCOMPARE(QString::fromStdString(json(response).at("gymUrl").get<std::string>()), gymUrl);
}

void TestValidatorSim::customersAreCreatedListedDeletedAndKept() {
    TestHome home;
    const QByteArray photo = sampleJpeg(Qt::darkCyan);
    {
        SimulatedValidator sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.output()));

        QCOMPARE(createCustomer(customerJson("4521", "Ana Ruiz"), photo).status, 201);
        QCOMPARE(createCustomer(customerJson("9000", "Luis Gil"), sampleJpeg(Qt::red)).status, 201);
        QCOMPARE(home.readWorkFile("hikvision/images/4521.jpg"), photo);

        const HttpResponse taken = createCustomer(customerJson("4521", "Otra Persona"), photo);
        QCOMPARE(taken.status, 400);
        QCOMPARE(messageOf(taken), "Customer already exists");

        const HttpResponse list = send("GET", "/hikvision/customer");
        QCOMPARE(list.status, 200);
        QVERIFY(list.contentType.startsWith("application/json"));
        QCOMPARE(
            list.body,
            "[{\"id\":\"4521\",\"name\":\"Ana Ruiz\"},{\"id\":\"9000\",\"name\":\"Luis Gil\"}]");

        QVERIFY(send("DELETE", "/hikvision/customer/9000").status < 400);
        QVERIFY(!QFile::exists(home.workDirectory() + "/hikvision/images/9000.jpg"));
        QCOMPARE(send("DELETE", "/hikvision/customer/9000").status, 404);
        QCOMPARE(send("DELETE", "/hikvision/customer/nobody").status, 404);
    }
    // A new run of the stand-in finds the customers it had.
    SimulatedValidator restarted;
    QVERIFY2(restarted.isReady(), qPrintable(restarted.output()));
    QCOMPARE(idsOf(restarted.customers()), QStringList{"4521"});
}

void TestValidatorSim::badCustomerCreationsAreRefused_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QByteArray>("image");

    const QByteArray photo = sampleJpeg(Qt::blue);
    QTest::newRow("id climbing out of the folder") << customerJson("../evil", "X") << true << photo;
    QTest::newRow("id with a separator") << customerJson("a/b", "X") << true << photo;
    QTest::newRow("id with a backslash") << customerJson("a\\b", "X") << true << photo;
    QTest::newRow("id with a drive colon") << customerJson("C:evil", "X") << true << photo;
    QTest::newRow("empty id") << customerJson("", "X") << true << photo;
    QTest::newRow("empty name") << customerJson("77", " ") << true << photo;
    QTest::newRow("numeric id") << QByteArray("{\"id\":77,\"name\":\"X\"}") << true << photo;
    QTest::newRow("data not JSON") << QByteArray("id=77") << true << photo;
    QTest::newRow("no image") << customerJson("77", "X") << false << QByteArray();
    QTest::newRow("image not a picture") << customerJson("77", "X") << true << QByteArray("text");
}

void TestValidatorSim::badCustomerCreationsAreRefused() {
    QFETCH(QByteArray, data);
    QFETCH(bool, withImage);
    QFETCH(QByteArray, image);
    TestHome home;
    SimulatedValidator sim;
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));

    const HttpResponse response =
        createCustomer(data, withImage ? std::optional(image) : std::nullopt);
    QCOMPARE(response.status, 400);
    QVERIFY(!messageOf(response).isEmpty());
    QVERIFY(messageOf(response) != "Customer already exists");
    QVERIFY(sim.customers().isEmpty());
    QVERIFY(!QFile::exists(home.workDirectory() + "/hikvision/evil.jpg"));

    // A body that is no form at all.
    QCOMPARE(send("POST", "/hikvision/customer", "application/json", data).status, 400);
}

void TestValidatorSim::faceCaptureDrawsANewFaceOnKnownTerminals() {
    TestHome home;
    home.writeWorkFile("config.json", threeTerminals);
    SimulatedValidator sim({"--capture-delay-ms", "0"});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));

    QByteArrayList faces;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HttpResponse response = send("POST", "/hikvision/devices/3/face-capture");
        QCOMPARE(response.status, 200);
        const QString path =
            QString::fromStdString(json(response).at("imagePath").get<std::string>());
        QVERIFY2(QFileInfo(path).isAbsolute(), qPrintable(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        faces.append(file.readAll());
        QVERIFY(!QImage::fromData(faces.last(), "JPG").isNull());
    }
    QVERIFY(faces[0] != faces[1]);

    QCOMPARE(send("POST", "/hikvision/devices/99/face-capture").status, 404);
    QCOMPARE(send("POST", "/hikvision/devices/entrada/face-capture").status, 404);
}

void TestValidatorSim::faceCaptureCanBeMadeToFail() {
    TestHome home;
    home.writeWorkFile("config.json", threeTerminals);
    SimulatedValidator sim({"--capture-delay-ms", "0", "--fail-capture"});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    QCOMPARE(send("POST", "/hikvision/devices/1/face-capture").status, 500);
}

void TestValidatorSim::terminalsKeepTheirOwnCustomerSets_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("onDisk"); // validator-sim/terminals.json

    QTest::newRow("on disk") << QStringList{"--failing-terminal", "3"} << true;
    QTest::newRow("in memory") << QStringList{"--failing-terminal", "3", "--terminals-in-memory"}
                               << false;
}

void TestValidatorSim::terminalsKeepTheirOwnCustomerSets() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, onDisk);
    TestHome home;
    home.writeWorkFile("config.json", threeTerminals);
    SimulatedValidator sim(arguments);
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    const QByteArray json = "application/json";

    QCOMPARE(send("POST", "/hikvision/devices/1/customer", json, customerJson("11", "Ana")).status,
             200);
    QCOMPARE(send("POST", "/hikvision/devices/1/customer", json, customerJson("12", "Eva")).status,
             200);
    QCOMPARE(send("POST", "/hikvision/devices/2/customer", json, customerJson("11", "Ana")).status,
             200);
    QCOMPARE(send("DELETE", "/hikvision/devices/1/customer/11").status, 200);
    // Removing what a terminal does not hold leaves it as wanted.
    QCOMPARE(send("DELETE", "/hikvision/devices/2/customer/12").status, 200);

    QCOMPARE(idsOf(sim.terminalCustomers(1)), QStringList{"12"});
    QCOMPARE(idsOf(sim.terminalCustomers(2)), QStringList{"11"});
    QVERIFY(sim.customers().isEmpty()); // terminals are not the directory

    QCOMPARE(send("POST", "/hikvision/devices/9/customer", json, customerJson("11", "Ana")).status,
             404);
    QCOMPARE(send("DELETE", "/hikvision/devices/9/customer/11").status, 404);
    QCOMPARE(send("POST", "/hikvision/devices/3/customer", json, customerJson("11", "Ana")).status,
             500);
    QCOMPARE(send("DELETE", "/hikvision/devices/3/customer/11").status, 500);
    QCOMPARE(send("POST", "/hikvision/devices/1/customer", "text/plain", customerJson("13", "Noa"))
                 .status,
             415);
    QCOMPARE(idsOf(sim.terminalCustomers(1)), QStringList{"12"});
    QVERIFY(sim.terminalCustomers(3).isEmpty());
    QCOMPARE(QFile::exists(home.workDirectory() + "/validator-sim/terminals.json"), onDisk);
}

void TestValidatorSim::lateChangesTakeEffectAtOnceAndAnswerLate() {
    TestHome home;
    home.writeWorkFile("config.json", threeTerminals);
    SimulatedValidator sim({"--late-changes-ms", "4000"});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    const QByteArray photo = sampleJpeg(Qt::yellow);

    // The change is made though its answer comes after the client gave up.
    const HttpResponse created = createCustomer(customerJson("61", "Ana"), photo, briefLimit);
    QVERIFY(created.timedOut);
    QCOMPARE(idsOf(sim.customers()), QStringList{"61"});

    // Nothing else waits: the list, a terminal's change, a refusal of a taken id.
    const HttpResponse list = send("GET", "/hikvision/customer", {}, {}, briefLimit);
    QCOMPARE(list.status, 200);
    QVERIFY(list.body.contains("\"61\""));
    QCOMPARE(send("POST", "/hikvision/devices/1/customer", "application/json",
                  customerJson("61", "Ana"), briefLimit)
                 .status,
             200);
    QCOMPARE(createCustomer(customerJson("61", "Ana"), photo, briefLimit).status, 400);
    QCOMPARE(send("DELETE", "/hikvision/customer/nobody", {}, {}, briefLimit).status, 404);

    QVERIFY(send("DELETE", "/hikvision/customer/61", {}, {}, briefLimit).timedOut);
    QVERIFY(sim.customers().isEmpty());

    // A client that waits long enough gets the real answer.
    QCOMPARE(createCustomer(customerJson("62", "Eva"), photo).status, 201);
    QCOMPARE(send("DELETE", "/hikvision/customer/62").status, 200);
}

void TestValidatorSim::terminalsCanRefuseChangesOfCustomersTheyCannotFind_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("method"); // of a change to terminal 1's set
    QTest::addColumn<QString>("customerId");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("setAfter"); // terminal 1's, as "id name"

    // The stand-in holds 41; terminal 1 holds 40 (Ana), whom the stand-in no longer holds. An
    // addition sends the name "Otra".
    const QStringList addNeeds{"--terminal-add-needs-customer"};
    const QStringList deleteNeeds{"--terminal-delete-needs-customer"};
    const QByteArray add = "POST";
    const QByteArray remove = "DELETE";
    QTest::newRow("add of a customer the stand-in holds")
        << addNeeds << add << "41" << 200 << QStringList{"40 Ana", "41 Otra"};
    QTest::newRow("add of one only the terminal holds: refused, not renamed")
        << addNeeds << add << "40" << 404 << QStringList{"40 Ana"};
    QTest::newRow("add of one only the terminal holds, without the option")
        << QStringList() << add << "40" << 200 << QStringList{"40 Otra"};
    QTest::newRow("delete of a customer the terminal holds")
        << deleteNeeds << remove << "40" << 200 << QStringList();
    QTest::newRow("delete of one only the stand-in holds: refused")
        << deleteNeeds << remove << "41" << 404 << QStringList{"40 Ana"};
    QTest::newRow("delete of one the terminal lacks, without that option")
        << addNeeds << remove << "41" << 200 << QStringList{"40 Ana"};
}

void TestValidatorSim::terminalsCanRefuseChangesOfCustomersTheyCannotFind() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, method);
    QFETCH(QString, customerId);
    QFETCH(int, status);
    QFETCH(QStringList, setAfter);
    TestHome home;
    home.writeWorkFile("config.json", threeTerminals);
    {
        SimulatedValidator setUp;
        QVERIFY2(setUp.isReady(), qPrintable(setUp.output()));
        for (const char *id : {"40", "41"})
            QCOMPARE(createCustomer(customerJson(id, "Ana"), sampleJpeg(Qt::magenta)).status, 201);
        QCOMPARE(send("POST", "/hikvision/devices/1/customer", "application/json",
                      customerJson("40", "Ana"))
                     .status,
                 200);
        QCOMPARE(send("DELETE", "/hikvision/customer/40").status, 200);
    }
    const QString eventLog = home.path() + "/events.jsonl";
    SimulatedValidator sim(arguments + QStringList{"--event-log", eventLog});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));

    const HttpResponse response = method == "POST"
                                      ? send(method, "/hikvision/devices/1/customer",
                                             "application/json", customerJson(customerId, "Otra"))
                                      : send(method, "/hikvision/devices/1/customer/" + customerId);
    QCOMPARE(response.status, status);
    QStringList set;
    for (const User &member : sim.terminalCustomers(1))
        set.append(member.id + ' ' + member.name);
    QCOMPARE(set, setAfter);

    // A refusal is logged as one, never as a change.
    const QList<nlohmann::json> events = eventsIn(eventLog);
    QCOMPARE(events.size(), 1);
    const nlohmann::json &event = events[0];
    QVERIFY(event.at("event") == (status == 404 ? "refusal" : "change"));
    QVERIFY(event.at("action") == (method == "POST" ? "add" : "delete"));
    QVERIFY(event.at("id") == customerId.toStdString());
    QVERIFY(event.at("terminal") == 1);
    if (status == 404)
        QCOMPARE(messageOf(response), "Customer not found");
}

void TestValidatorSim::silentTerminalsNeverAnswerNorChange_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("setAfter");

    QTest::newRow("addition") << QByteArray("POST") << "/hikvision/devices/%1/customer"
                              << customerJson("72", "Eva") << QStringList{"71", "72"};
    QTest::newRow("deletion") << QByteArray("DELETE") << "/hikvision/devices/%1/customer/71"
                              << QByteArray() << QStringList();
}

void TestValidatorSim::silentTerminalsNeverAnswerNorChange() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, setAfter);
    TestHome home;
    home.writeWorkFile("config.json", threeTerminals);
    {
        SimulatedValidator setUp;
        QVERIFY2(setUp.isReady(), qPrintable(setUp.output()));
        for (const char *terminal : {"1", "2"})
            QCOMPARE(send("POST", QStringLiteral("/hikvision/devices/%1/customer").arg(terminal),
                          "application/json", customerJson("71", "Ana"))
                         .status,
                     200);
    }
    SimulatedValidator sim({"--silent-terminal", "2", "--silent-terminal", "3"});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    const QByteArray contentType = body.isEmpty() ? QByteArray() : "application/json";

    for (const int terminal : {2, 3}) {
        const HttpResponse held = send(method, path.arg(terminal), contentType, body, briefLimit);
        QVERIFY(held.timedOut);
        QCOMPARE(held.status, 0);
    }
    // Other terminals, and the stand-in as a whole, answer meanwhile.
    QCOMPARE(send(method, path.arg(1), contentType, body, briefLimit).status, 200);
    QCOMPARE(send("POST", "/hikvision/devices/9/customer", "application/json",
                  customerJson("72", "Eva"), briefLimit)
                 .status,
             404);

    QCOMPARE(idsOf(sim.terminalCustomers(1)), setAfter);
    QCOMPARE(idsOf(sim.terminalCustomers(2)), QStringList{"71"});
    QVERIFY(sim.terminalCustomers(3).isEmpty());
    const auto requests = sim.requests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0].status, 0); // logged, never answered
    QVERIFY(sim.output().contains("no answer (terminal 2 is silent)"));
}

void TestValidatorSim::faultsThatMakeNothing_data() {
    QTest::addColumn<QString>("rates");
    QTest::addColumn<int>("terminalStatus"); // of a terminal's addition; 0: none came
    QTest::addColumn<int>("readStatus");     // of GET /config

    QTest::newRow("error") << "error=1" << 500 << 500;
    QTest::newRow("terminal refuses") << "refuse=1" << 500 << 200;
    QTest::newRow("terminal silent") << "silent=1" << 0 << 200;
}

void TestValidatorSim::faultsThatMakeNothing() {
    QFETCH(QString, rates);
    QFETCH(int, terminalStatus);
    QFETCH(int, readStatus);
    TestHome home;
    home.writeWorkFile("config.json", threeTerminals);
    const QString eventLog = home.path() + "/events.jsonl";
    SimulatedValidator sim({"--fault-rates", rates, "--event-log", eventLog});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));

    const HttpResponse added = send("POST", "/hikvision/devices/2/customer", "application/json",
                                    customerJson("81", "Ana"), briefLimit);
    QCOMPARE(added.status, terminalStatus);
    QCOMPARE(added.timedOut, terminalStatus == 0);
    QCOMPARE(send("GET", "/config", {}, {}, briefLimit).status, readStatus);
    QVERIFY(sim.terminalCustomers(2).isEmpty());

    const QList<nlohmann::json> events = eventsIn(eventLog);
    QVERIFY(!events.isEmpty());
    for (const nlohmann::json &event : events)
        QVERIFY(event.at("event") == "fault"); // no change made
    QVERIFY(events.first().at("request") == "POST /hikvision/devices/2/customer");
}

void TestValidatorSim::lostAnswersFollowAChangeMadeOrNot_data() {
    QTest::addColumn<QString>("rates");
    QTest::addColumn<bool>("timesOut"); // a late answer; a closed connection otherwise

    QTest::newRow("late") << "late=1" << true;
    QTest::newRow("reset") << "reset=1" << false;
}

void TestValidatorSim::lostAnswersFollowAChangeMadeOrNot() {
    QFETCH(QString, rates);
    QFETCH(bool, timesOut);
    TestHome home;
    const QString eventLog = home.path() + "/events.jsonl";
    SimulatedValidator sim({"--fault-rates", rates, "--fault-seed", "3", "--fault-late-ms", "60000",
                            "--event-log", eventLog});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));

    const QStringList ids{"91", "92", "93", "94", "95", "96"};
    for (const QString &id : ids) {
        const HttpResponse response =
            createCustomer(customerJson(id, "Eva"), sampleJpeg(Qt::cyan), briefLimit);
        QCOMPARE(response.status, 0);
        QCOMPARE(response.timedOut, timesOut);
    }
    // Some were made before their answer was lost, some never reached the directory; the log
    // has each change made, and a fault that made its change for each.
    QStringList changes;
    int madeByFaults = 0;
    for (const nlohmann::json &event : eventsIn(eventLog)) {
        if (event.at("event") == "change")
            changes.append(QString::fromStdString(event.at("id").get<std::string>()));
        else if (event.at("tookEffect").get<bool>())
            ++madeByFaults;
    }
    const QStringList made = idsOf(sim.customers());
    QCOMPARE(changes, made);
    QVERIFY2(!made.isEmpty() && made.size() < ids.size(), qPrintable(made.join(' ')));
    QVERIFY(madeByFaults >= made.size());
}

// A validator held up by a switched-off terminal: the change is made long after the client gave
// up on its answer, which never comes.
void TestValidatorSim::aSlowChangeIsMadeLateAndNeverAnswered() {
    TestHome home;
    SimulatedValidator sim({"--fault-rates", "slow=1", "--fault-late-ms", "1000"});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));

    const HttpResponse response =
        createCustomer(customerJson("97", "Eva"), sampleJpeg(Qt::cyan), briefLimit);
    QCOMPARE(response.status, 0);
    QVERIFY(response.timedOut);
    QVERIFY(sim.customers().isEmpty());
    QTRY_COMPARE(idsOf(sim.customers()), QStringList{"97"});
}

void TestValidatorSim::faultsFollowTheSeedNotTheOrderOfRequests() {
    TestHome home;
    const auto statuses = [](const QStringList &seed, const QStringList &paths) {
        SimulatedValidator sim(QStringList{"--fault-rates", "error=0.5"} + seed);
        QMap<QString, QList<int>> byPath;
        if (!sim.isReady())
            return byPath;
        for (const QString &path : paths)
            byPath[path].append(send("GET", path, {}, {}, briefLimit).status);
        return byPath;
    };
    QStringList interleaved;
    QStringList grouped;
    for (int round = 0; round < 12; ++round) {
        interleaved << "/config"
                    << "/hikvision/customer";
        grouped.prepend("/config");
        grouped.append("/hikvision/customer");
    }
    const auto first = statuses({"--fault-seed", "11"}, interleaved);
    QCOMPARE(first.value("/config").size(), 12);
    QVERIFY(first.value("/config").contains(500) && first.value("/config").contains(200));
    QCOMPARE(statuses({"--fault-seed", "11"}, grouped), first);
    QVERIFY(statuses({"--fault-seed", "12"}, interleaved) != first);
}

void TestValidatorSim::requestsAreLoggedWithTheirFormParts() {
    TestHome home;
    SimulatedValidator sim;
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    const QByteArray photo = sampleJpeg(Qt::green);

    QCOMPARE(createCustomer(customerJson("31", "Noa Gil"), photo).status, 201);
    QCOMPARE(send("DELETE", "/hikvision/customer/a%2Fb").status, 404);
    sim.customers(); // the stand-in's own endpoints stay out of the log

    const auto requests = sim.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].method, "POST");
    QCOMPARE(requests[0].path, "/hikvision/customer");
    QCOMPARE(requests[0].status, 201);
    QVERIFY(requests[0].contentType.startsWith("multipart/form-data"));
    QCOMPARE(requests[0].parts.size(), 2);
    QCOMPARE(requests[0].parts[0].name, "data");
    QVERIFY(requests[0].parts[0].hasText);
    QCOMPARE(requests[0].parts[0].text, QString::fromUtf8(customerJson("31", "Noa Gil")));
    QCOMPARE(requests[0].parts[1].name, "image");
    QCOMPARE(requests[0].parts[1].filename, "face.jpg");
    QCOMPARE(requests[0].parts[1].contentType, "image/jpeg");
    QCOMPARE(requests[0].parts[1].size, photo.size());
    QVERIFY(!requests[0].parts[1].hasText);
    QCOMPARE(requests[1].method, "DELETE");
    QCOMPARE(requests[1].path, "/hikvision/customer/a%2Fb");
    QCOMPARE(requests[1].status, 404);
    QVERIFY(requests[1].receivedAtMs >= requests[0].receivedAtMs);

    sim.clearRequests();
    QVERIFY(sim.requests().isEmpty());
    QVERIFY(sim.output().contains("POST /hikvision/customer -> 201"));
}

void TestValidatorSim::knobsChangeTheListAndGenerateCustomers() {
    TestHome home;
    SimulatedValidator sim({"--customers-as-text", "--generate-customers", "30"});
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));

    const HttpResponse list = send("GET", "/hikvision/customer");
    QCOMPARE(list.status, 200);
    QVERIFY(list.contentType.startsWith("text/plain"));
    const QList<User> customers = sim.customers();
    QCOMPARE(customers.size(), 30);
    for (const User &customer : customers) {
        QVERIFY(!customer.name.isEmpty());
        const QByteArray photo = home.readWorkFile("hikvision/images/" + customer.id + ".jpg");
        QVERIFY2(!QImage::fromData(photo, "JPG").isNull(), qPrintable(customer.id));
    }
}

void TestValidatorSim::webViewsShowCustomersAndTerminalSets() {
    TestHome home;
    home.writeWorkFile("config.json", threeTerminals);
    SimulatedValidator sim;
    QVERIFY2(sim.isReady(), qPrintable(sim.output()));
    QCOMPARE(createCustomer(customerJson("51", "<b>Ana</b>"), sampleJpeg(Qt::gray)).status, 201);
    QCOMPARE(send("POST", "/hikvision/devices/2/customer", "application/json",
                  customerJson("51", "<b>Ana</b>"))
                 .status,
             200);

    const HttpResponse clients = send("GET", "/clients?ip=localhost&gym=fitzone");
    QCOMPARE(clients.status, 200);
    QVERIFY(clients.contentType.startsWith("text/html"));
    QVERIFY(clients.body.contains("&lt;b&gt;Ana&lt;/b&gt;"));
    QVERIFY(!clients.body.contains("<b>Ana"));
    QVERIFY(clients.body.contains("fitzone"));

    const HttpResponse admin = send("GET", "/admin?ip=localhost&gym=fitzone");
    QCOMPARE(admin.status, 200);
    QVERIFY(admin.body.contains("Salida (1)"));
    QVERIFY(admin.body.contains("Puerta principal"));
}

ZEMTAL_TEST_GUILESS_MAIN(TestValidatorSim)
#include "tst_validator_sim.moc"
