// The shared style sheets take effect on the widgets they are set on. Qt quietly ignores a
// sheet it can't read and leaves the stock look, so each is checked by the pixels it paints.
#include "gui/theme/style_sheets.h"
#include "gui/theme/theme.h"
#include "test_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace zemtal;

namespace {

QColor pixel(QWidget *widget, QPoint point) {
    return widget->grab().toImage().pixelColor(point);
}

} // namespace

class TestStyleSheets : public QObject {
    Q_OBJECT

private slots:
    void filledButtonFillFollowsItsState_data();
    void filledButtonFillFollowsItsState();
    void textFieldBorderTurnsAmberWithTheFocus();
    void scrollBarPaintsItsHandleOnItsTrack_data();
    void scrollBarPaintsItsHandleOnItsTrack();
};

void TestStyleSheets::filledButtonFillFollowsItsState_data() {
    QTest::addColumn<bool>("stateFills");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("expected");
    const QColor fill = theme::accent;
    QTest::newRow("at rest") << true << false << true << fill;
    QTest::newRow("held down") << true << true << true << theme::accentPressed;
    QTest::newRow("held down, no pressed fill") << false << true << true << fill;
    QTest::newRow("disabled") << true << false << false << theme::dim;
    QTest::newRow("disabled, no disabled fill") << false << false << false << fill;
}

void TestStyleSheets::filledButtonFillFollowsItsState() {
    QFETCH(bool, stateFills);
    QFETCH(bool, down);
    QFETCH(bool, enabled);
    QFETCH(QColor, expected);
    sheets::FilledButton look{.fill = theme::accent,
                              .text = theme::textOnAccent,
                              .cornerRadius = 6,
                              .verticalPadding = 20,
                              .sidePadding = 20};
    if (stateFills) {
        look.pressedFill = theme::accentPressed;
        look.disabledFill = theme::dim;
    }
    QPushButton button;
    button.setStyleSheet(sheets::filledButton(look));
    button.resize(120, 60);
    button.setDown(down);
    button.setEnabled(enabled);
    button.show();
    QCOMPARE(pixel(&button, button.rect().center()), expected);
}

void TestStyleSheets::textFieldBorderTurnsAmberWithTheFocus() {
    // Two fields in a window, for a shown window gives its only field the focus at once.
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *field = new QLineEdit(&window);
    field->setStyleSheet(sheets::textField(theme::pageField));
    field->setGeometry(0, 50, 200, 40);
    window.resize(200, 90);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QPoint inside{20, field->height() / 2};
    const QPoint onTopEdge{field->width() / 2, 0};
    QCOMPARE(pixel(field, inside), theme::pageField);
    QCOMPARE(pixel(field, onTopEdge), theme::fieldBorder);

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(pixel(field, onTopEdge), theme::accent);
    QCOMPARE(pixel(field, inside), theme::pageField);
}

void TestStyleSheets::scrollBarPaintsItsHandleOnItsTrack_data() {
    QTest::addColumn<QColor>("track");
    QTest::addColumn<QColor>("seenTrack");
    QTest::newRow("opaque track") << theme::page << theme::page;
    // The transparent track of the customers' grid shows what lies beneath.
    QTest::newRow("transparent track") << QColor(Qt::transparent) << theme::panel;
}

void TestStyleSheets::scrollBarPaintsItsHandleOnItsTrack() {
    QFETCH(QColor, track);
    QFETCH(QColor, seenTrack);
    QWidget beneath;
    theme::fillBackground(&beneath, theme::panel);
    beneath.resize(8, 200);
    auto *bar = new QScrollBar(Qt::Vertical, &beneath);
    bar->setStyleSheet(sheets::scrollBar(
        {.track = track, .handle = theme::gridScrollHandle, .minimumHandleLength = 30}));
    bar->setRange(0, 100);
    bar->setPageStep(10);
    bar->setGeometry(beneath.rect());
    beneath.show();
    // The handle is at the top, as long as its minimum: its share of the range would be 18 px.
    QCOMPARE(pixel(&beneath, {4, 25}), theme::gridScrollHandle);
    QCOMPARE(pixel(&beneath, {4, 150}), seenTrack);
    QCOMPARE(bar->sizeHint().width(), 8);
}

ZEMTAL_TEST_MAIN(TestStyleSheets)
#include "tst_style_sheets.moc"
