// The validator's power button against the stand-in validator installed in a test home.
#include "core/validator/app_state.h"
#include "core/validator/validator_life.h"
#include "gui/home/power_button.h"
#include "gui/theme/theme.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include <QTest>

using namespace zemtal;
using namespace zemtal::test;

namespace {

// Whether any pixel of the button is painted exactly in this colour.
bool paintedIn(QWidget *widget, const QColor &colour) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

constexpr int startTimeout = 30000; // two settling pauses and the stand-in's start

} // namespace

class TestPowerButton : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void clickStartsThenStopsTheValidator();
    void clickWhileMarkedActiveStopsEvenWhenNothingRuns();
};

void TestPowerButton::cleanup() {
    stopAnyValidator();
    ValidatorLife::instance().enter(ValidatorState::Stopped);
}

void TestPowerButton::clickStartsThenStopsTheValidator() {
    TestHome home;
    QVERIFY(installSimulatedValidator());
    ToastRecorder toasts;
    PowerButton button;
    button.show();
    QCOMPARE(button.accessibleName(), QStringLiteral("VALIDADOR INACTIVO"));
    QVERIFY(paintedIn(&button, theme::danger));

    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(appState().isActive.value(), startTimeout);
    QCOMPARE(button.accessibleName(), QStringLiteral("VALIDADOR ACTIVO"));
    QVERIFY(paintedIn(&button, theme::success));
    QVERIFY(!paintedIn(&button, theme::danger));
    QCOMPARE(toasts.entries(), (QList<ToastRecorder::Entry>{ordinary("Iniciando validador"),
                                                            ordinary("Validador iniciado")}));

    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_VERIFY(!appState().isActive.value());
    QCOMPARE(button.accessibleName(), QStringLiteral("VALIDADOR INACTIVO"));
    QVERIFY(paintedIn(&button, theme::danger));
    QCOMPARE(toasts.entries().size(), 2);
}

void TestPowerButton::clickWhileMarkedActiveStopsEvenWhenNothingRuns() {
    TestHome home;
    ToastRecorder toasts;
    // Found running, and ended on its own since, before a check noticed.
    ValidatorLife::instance().enter(ValidatorState::Running);
    PowerButton button;
    button.show();
    QCOMPARE(button.accessibleName(), QStringLiteral("VALIDADOR ACTIVO"));

    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_VERIFY(!appState().isActive.value());
    QCOMPARE(button.accessibleName(), QStringLiteral("VALIDADOR INACTIVO"));
    QVERIFY(toasts.entries().isEmpty());
}

ZEMTAL_TEST_MAIN(TestPowerButton)
#include "tst_power_button.moc"
