// The wide buttons of the home page: their pressed look and when they run their action.
#include "gui/home/view_button.h"
#include "gui/theme/icons.h"
#include "gui/theme/theme.h"
#include "test_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

using namespace zemtal;

namespace {

QCoro::Task<> count(int *runs) {
    ++*runs;
    co_return;
}

QColor background(QWidget *button) {
    return button->grab().toImage().pixelColor(6, button->height() / 2);
}

void dragTo(QWidget *button, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, point, button->mapToGlobal(QPointF(point)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
}

} // namespace

class TestViewButton : public QObject {
    Q_OBJECT

private slots:
    void pressedLookLastsFromPressToRelease();
    void pressDraggedAwayIsCancelled();
    void pressedLookEndsWhenTheHeldButtonIsLeft_data();
    void pressedLookEndsWhenTheHeldButtonIsLeft();
};

void TestViewButton::pressedLookLastsFromPressToRelease() {
    int runs = 0;
    ViewButton button(icons::people, QStringLiteral("Vista de Clientes"),
                      [&runs] { return count(&runs); });
    button.show();
    QCOMPARE(background(&button), theme::page);

    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    QTRY_COMPARE(background(&button), theme::accentLight);
    QCOMPARE(runs, 0);

    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    QCOMPARE(runs, 1);
    QTRY_VERIFY(background(&button) != theme::accentLight);
}

void TestViewButton::pressDraggedAwayIsCancelled() {
    int runs = 0;
    ViewButton button(icons::shield, QStringLiteral("Vista de Administradores"),
                      [&runs] { return count(&runs); });
    button.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    QTRY_COMPARE(background(&button), theme::accentLight);

    const QPoint away(button.width() + 50, button.height() / 2);
    dragTo(&button, away);
    QTRY_VERIFY(background(&button) != theme::accentLight);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, away);
    QCOMPARE(runs, 0);
}

void TestViewButton::pressedLookEndsWhenTheHeldButtonIsLeft_data() {
    QTest::addColumn<bool>("disable");
    QTest::newRow("the button is disabled") << true;
    QTest::newRow("the focus moves on") << false;
}

void TestViewButton::pressedLookEndsWhenTheHeldButtonIsLeft() {
    QFETCH(bool, disable);
    int runs = 0;
    QWidget window;
    auto *button = new ViewButton(
        icons::people, QStringLiteral("Vista de Clientes"), [&runs] { return count(&runs); },
        &window);
    button->move(0, 100); // away from the pointer, so it shows no hover
    auto *other = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    QTRY_COMPARE(background(button), theme::accentLight);

    if (disable)
        button->setEnabled(false);
    else
        other->setFocus();
    QTRY_COMPARE(background(button), theme::page);
    QTest::keyRelease(button, Qt::Key_Space);
    QCOMPARE(runs, 0);
}

ZEMTAL_TEST_MAIN(TestViewButton)
#include "tst_view_button.moc"
