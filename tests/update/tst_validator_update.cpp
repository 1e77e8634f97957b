// The update's steps as values: how far an update got, and where it went wrong.
#include "denied_termination.h"
#include "signing_key.h"
#include "sleeper.h"
#include "test_files.h"
#include "test_home.h"
#include "test_main.h"
#include "update_server.h"
#include "validator_sim.h"

#include "core/platform/platform.h"
#include "core/update/validator_update.h"
#include "core/validator/validator_control.h"
#include "core/validator/validator_life.h"

#include <QCoroTask>
#include <QTest>

#include <memory>
#include <optional>

using namespace zemtal;
using namespace zemtal::test;

namespace {

constexpr ReleaseNumber offeredRelease = 3;

using Steps = QList<UpdateStep>;

// The steps of a download that went through, before anything is stopped.
const Steps downloaded = {UpdateStep::FetchSignature, UpdateStep::CheckRelease,
                          UpdateStep::Download, UpdateStep::VerifySignature,
                          UpdateStep::RecordRelease};

enum class Fault {
    None,
    SignatureMissing,
    OlderRelease,
    BuildMissing,
    SignatureOfAnotherBuild,
    ValidatorWontStop,
    BuildEndsAtOnce,
};

} // namespace

class TestValidatorUpdate : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    // The stand-in validator: what a real build would be.
    QByteArray standIn;

private slots:
    void initTestCase() {
        standIn = readFile(simulatedValidatorPath());
        QVERIFY2(!standIn.isEmpty(), "the stand-in validator is not built");
    }

    void init() {
        home = std::make_unique<TestHome>();
        QVERIFY(writeSimulatedValidatorArguments());
        // Short enough for a build that ends at once, long enough for a stand-in to start.
        startTimings() = {.settle = std::chrono::milliseconds(200),
                          .retryInterval = std::chrono::milliseconds(100),
                          .answerLimit = std::chrono::seconds(10)};
        ValidatorLife::instance().enter(ValidatorState::Stopped);
    }

    void cleanup() {
        stopAnyValidator();
        startTimings() = {};
        ValidatorLife::instance().enter(ValidatorState::Stopped);
        home.reset();
    }

    void reportsHowFarItGotAndWhereItFailed_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("installed"); // a validator installed and running beforehand
        QTest::addColumn<UpdateOutcome>("outcome");
        QTest::addColumn<std::optional<UpdateStep>>("failedAt");
        QTest::addColumn<Steps>("begun");
        const Steps installation =
            downloaded + Steps{UpdateStep::Stop, UpdateStep::Replace, UpdateStep::Start};
        QTest::newRow("installed") << Fault::None << true << UpdateOutcome::Installed
                                   << std::optional<UpdateStep>() << installation;
        QTest::newRow("signature missing")
            << Fault::SignatureMissing << true << UpdateOutcome::Failed
            << std::optional(UpdateStep::FetchSignature) << Steps{UpdateStep::FetchSignature};
        QTest::newRow("older release than the installed one")
            << Fault::OlderRelease << true << UpdateOutcome::Failed
            << std::optional(UpdateStep::CheckRelease)
            << Steps{UpdateStep::FetchSignature, UpdateStep::CheckRelease};
        QTest::newRow("build missing")
            << Fault::BuildMissing << true << UpdateOutcome::Failed
            << std::optional(UpdateStep::Download)
            << Steps{UpdateStep::FetchSignature, UpdateStep::CheckRelease, UpdateStep::Download};
        QTest::newRow("signature of another build")
            << Fault::SignatureOfAnotherBuild << true << UpdateOutcome::Failed
            << std::optional(UpdateStep::VerifySignature) << downloaded.first(4);
        QTest::newRow("validator outlives its termination")
            << Fault::ValidatorWontStop << true << UpdateOutcome::Failed
            << std::optional(UpdateStep::Stop) << downloaded + Steps{UpdateStep::Stop};
        QTest::newRow("new build ends at once, previous restored")
            << Fault::BuildEndsAtOnce << true << UpdateOutcome::PreviousRestored
            << std::optional(UpdateStep::Start)
            << installation + Steps{UpdateStep::PutBackPrevious, UpdateStep::StartPrevious};
        QTest::newRow("new build ends at once, nothing to go back to")
            << Fault::BuildEndsAtOnce << false << UpdateOutcome::Failed
            << std::optional(UpdateStep::Start) << installation;
    }
    void reportsHowFarItGotAndWhereItFailed() {
        QFETCH(Fault, fault);
        QFETCH(bool, installed);
        QFETCH(UpdateOutcome, outcome);
        QFETCH(std::optional<UpdateStep>, failedAt);
        QFETCH(Steps, begun);
        const QByteArray build =
            fault == Fault::BuildEndsAtOnce ? readFile(sleeperProgram()) : standIn;
        UpdateServer server;
        SigningKey maker;
        server.publish(build, maker.signatureFile(build, offeredRelease));
        const QString buildPath = platform::updateDownloadPath();
        home->writeWorkFile(QStringLiteral("validatorRelease"),
                            fault == Fault::OlderRelease ? "4\n" : "2\n");
        if (fault == Fault::SignatureMissing)
            server.answer(buildPath + QStringLiteral(".sig"), Answer::error(404));
        if (fault == Fault::BuildMissing)
            server.answer(buildPath, Answer::error(404));
        if (fault == Fault::SignatureOfAnotherBuild)
            server.answer(buildPath + QStringLiteral(".sig"),
                          Answer::ok(maker.signatureFile(build + "other", offeredRelease)));
        std::unique_ptr<SimulatedValidator> running;
        if (installed) {
            QVERIFY(installSimulatedValidator());
            running = std::make_unique<SimulatedValidator>(QStringList(), StandInName::Validator);
            QVERIFY(running->isReady());
        }
        std::optional<DeniedTermination> denied;
        if (fault == Fault::ValidatorWontStop)
            denied.emplace();
        Steps seen;
        ValidatorUpdate &update = ValidatorUpdate::instance();
        const QObject recording;
        connect(&update, &ValidatorUpdate::stepChanged, &recording,
                [&seen](const UpdateStepEvent &event) {
                    if (event.stage == UpdateStepStage::Begun)
                        seen.append(event.step);
                });

        const UpdateReport report =
            QCoro::waitFor(update.update(server.source(maker.publicKeyHex())));

        QCOMPARE(report.outcome, outcome);
        QCOMPARE(report.failedAt, failedAt);
        QCOMPARE(seen, begun);
    }
};

ZEMTAL_TEST_MAIN(TestValidatorUpdate)
#include "tst_validator_update.moc"
