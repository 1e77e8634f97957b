// Runs on the offscreen screens of two_scales.json: a wide screen at 100 % and a laptop's at
// 150 % beside it. A window taken from one to the other is fitted again, as at start.

#include "gui/shell/my_app.h"
#include "test_home.h"
#include "test_main.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace zemtal;

namespace {

QScreen *screenNamed(const QString &name) {
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

QString describe(const QRect &frame) {
    return QStringLiteral("frame %1,%2 %3x%4")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void windowTakenToAScreenWithAnotherScaleIsFittedThere();
};

void TestScreenFit::windowTakenToAScreenWithAnotherScaleIsFittedThere() {
    QScreen *wide = screenNamed(QStringLiteral("wide at 100 %"));
    QScreen *laptop = screenNamed(QStringLiteral("laptop at 150 %"));
    QVERIFY2(wide && laptop, "run with two_scales.json");
    QCOMPARE(laptop->devicePixelRatio(), 1.5);
    const test::TestHome home; // the pages read the work directory
    MyApp window;
    window.move(wide->geometry().topLeft() + QPoint(26, 26));
    QCoro::waitFor(prepareWindow(&window));
    QCOMPARE(window.size(), QSize(1000, 815));

    // Dragged onto the laptop's screen, 1920 x 1080 pixels, so 1280 x 720 at 150 %: partly
    // below its bottom edge.
    window.move(laptop->geometry().topLeft() + QPoint(300, 200));
    QTRY_COMPARE(window.screen(), laptop);

    QTRY_VERIFY2(laptop->availableGeometry().contains(window.frameGeometry()),
                 qPrintable(describe(window.frameGeometry())));
    QCOMPARE(window.width(), 1000);
    QVERIFY(window.height() < 720);
}

ZEMTAL_TEST_MAIN(TestScreenFit)
#include "tst_screen_fit.moc"
