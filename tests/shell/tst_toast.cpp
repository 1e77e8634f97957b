#include "gui/kit/toast.h"
#include "gui/kit/toast_bar.h"
#include "gui/shell/main_screen.h"
#include "test_main.h"

#include "toast_recorder.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

#include <chrono>

using namespace zemtal;
using namespace std::chrono_literals;

class TestToast : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;

    QList<ToastBar *> bars() const { return window->findChildren<ToastBar *>(); }
    int shownY(const ToastBar *bar) const { return window->height() - 10 - bar->height(); }

private slots:
    void init() {
        // A quick slide; bars stay until a test lets them go.
        toastTimings() = {100ms, 1min};
        window = std::make_unique<QWidget>();
        window->resize(1000, 815);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        setToastHost(window.get());
    }

    void cleanup() { window.reset(); }

    void bothKindsShowTheirMessageAtTheBottomCentre_data() {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("message");
        QTest::newRow("ordinary") << false << "Validador iniciado";
        QTest::newRow("error") << true << "El servicio no ha sido descargado";
        QTest::newRow("empty message still shows a bar") << true << "";
    }

    void bothKindsShowTheirMessageAtTheBottomCentre() {
        QFETCH(bool, isError);
        QFETCH(QString, message);
        test::ToastRecorder recorder;
        if (isError)
            showErrorToast(nullptr, message);
        else
            showToast(nullptr, message);
        const ToastKind kind = isError ? ToastKind::Error : ToastKind::Ordinary;
        QCOMPARE(recorder.entries(), (QList<test::ToastRecorder::Entry>{{kind, message}}));
        QCOMPARE(bars().size(), 1);
        ToastBar *bar = bars().first();
        QCOMPARE(bar->kind(), kind);
        QCOMPARE(bar->message(), message);
        QCOMPARE(bar->width(), 400);
        QCOMPARE(bar->x(), (1000 - 400) / 2);
        QTRY_COMPARE(bar->y(), 815 - 10 - bar->height()); // slid in, 10 above the edge
    }

    void barNarrowsWithANarrowWindow() {
        window->resize(300, 600);
        showToast(nullptr, QStringLiteral("Cliente eliminado"));
        QCOMPARE(bars().first()->width(), 300 - 20);
    }

    void barKeepsTheBottomCentreWhenTheWindowIsResized_data() {
        QTest::addColumn<bool>("slidIn");
        QTest::newRow("while sliding in") << false;
        QTest::newRow("while shown") << true;
    }

    void barKeepsTheBottomCentreWhenTheWindowIsResized() {
        QFETCH(bool, slidIn);
        showToast(nullptr, QStringLiteral("Cliente agregado"));
        ToastBar *bar = bars().first();
        if (slidIn)
            QTRY_COMPARE(bar->y(), shownY(bar));
        else
            QVERIFY(bar->y() > shownY(bar));
        window->resize(360, 500);
        QCOMPARE(bar->width(), 360 - 20);
        QCOMPARE(bar->x(), 10);
        QTRY_COMPARE(bar->y(), shownY(bar));
    }

    void twoBarsShowAtOnceAndEachLeavesOnItsOwnTimer_data() {
        QTest::addColumn<bool>("laterLeavesFirst");
        QTest::newRow("the earlier bar leaves first") << false;
        QTest::newRow("the later bar leaves first") << true;
    }

    void twoBarsShowAtOnceAndEachLeavesOnItsOwnTimer() {
        QFETCH(bool, laterLeavesFirst);
        toastTimings().shown = laterLeavesFirst ? 1min : 200ms;
        showToast(nullptr, QStringLiteral("Iniciando validador"));
        QPointer<ToastBar> earlier = bars().first();
        toastTimings().shown = laterLeavesFirst ? 200ms : 1min;
        showErrorToast(nullptr,
                       QStringLiteral("Error al iniciar el validador, intente actualizarlo"));
        QCOMPARE(bars().size(), 2);
        QPointer<ToastBar> later = bars().last();
        QVERIFY(later != earlier);
        QVERIFY(window->children().indexOf(later) > window->children().indexOf(earlier));

        QPointer<ToastBar> leaving = laterLeavesFirst ? later : earlier;
        QPointer<ToastBar> staying = laterLeavesFirst ? earlier : later;
        QTRY_VERIFY(leaving.isNull());
        QVERIFY(!staying.isNull());
    }

    // A success that follows a failure at once would otherwise hide the only sign of it.
    void anOrdinaryBarNeverCoversAnError() {
        showErrorToast(nullptr, QStringLiteral("No se pudo guardar el cambio"));
        showErrorToast(nullptr, QStringLiteral("Error al actualizar"));
        showToast(nullptr, QStringLiteral("Cliente agregado"));
        const QObjectList stack = window->children(); // bottom to top
        QList<ToastKind> order;
        for (QObject *child : stack)
            if (auto *bar = qobject_cast<ToastBar *>(child))
                order.append(bar->kind());
        QCOMPARE(order,
                 (QList<ToastKind>{ToastKind::Ordinary, ToastKind::Error, ToastKind::Error}));
        showErrorToast(nullptr, QStringLiteral("Ocurrió un error"));
        QCOMPARE(qobject_cast<ToastBar *>(window->children().last())->message(),
                 QStringLiteral("Ocurrió un error"));
    }

    void aBarOverAClosingDialogFinishesOnTheWindow() {
        toastTimings().shown = 1s;
        QDialog dialog(window.get());
        dialog.setProperty(coversWindowProperty, true);
        dialog.setGeometry(window->geometry());
        dialog.open();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        showToast(nullptr, QStringLiteral("Cliente agregado"));
        QPointer<ToastBar> bar = dialog.findChild<ToastBar *>();
        QVERIFY(bar);

        dialog.close();

        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), window.get());
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(bar->y(), shownY(bar));
        QTRY_VERIFY(bar.isNull()); // on its own timer
    }

    void barBelongsToTheWindowAndSurvivesItsPage() {
        auto *page = new QWidget(window.get());
        showToast(page, QStringLiteral("Cliente eliminado"));
        delete page;
        QCOMPARE(bars().size(), 1);
        showToast(nullptr, QStringLiteral("Sincronización completada"));
        QCOMPARE(bars().size(), 2);
    }

    void downwardSwipeRemovesTheBarAtOnce() {
        showToast(nullptr, QStringLiteral("Descarga completada, actualizando..."));
        QPointer<ToastBar> bar = bars().first();
        QTRY_COMPARE(bar->y(), shownY(bar));
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(200, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(200, 40), bar->mapToGlobal(QPointF(200, 40)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QVERIFY(bar->isHidden());
        QTRY_VERIFY(bar.isNull()); // long before its time is up
    }
};

ZEMTAL_TEST_MAIN(TestToast)
#include "tst_toast.moc"
