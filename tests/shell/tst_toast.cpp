#include "screens/main_screen.h"
#include "ui/toast.h"
#include "ui/toast_bar.h"

#include "toast_recorder.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

using namespace zemtal;

class TestToast : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;

    QList<ToastBar *> bars() const { return window->findChildren<ToastBar *>(); }

private slots:
    void init() {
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
        QTest::addColumn<int>("resizeAfterMs");
        QTest::newRow("while sliding in") << 300;
        QTest::newRow("while shown") << 1300;
    }

    void barKeepsTheBottomCentreWhenTheWindowIsResized() {
        QFETCH(int, resizeAfterMs);
        showToast(nullptr, QStringLiteral("Cliente agregado"));
        ToastBar *bar = bars().first();
        QTest::qWait(resizeAfterMs);
        window->resize(360, 500);
        QCOMPARE(bar->width(), 360 - 20);
        QCOMPARE(bar->x(), 10);
        QTRY_COMPARE(bar->y(), 500 - 10 - bar->height());
    }

    void twoBarsShowAtOnceAndEachLeavesOnItsOwnTimer() {
        QElapsedTimer clock;
        clock.start();
        showToast(nullptr, QStringLiteral("Iniciando validador"));
        QPointer<ToastBar> first = bars().first();
        QTest::qWait(600);
        showErrorToast(nullptr,
                       QStringLiteral("Error al iniciar el validador, intente actualizarlo"));
        QCOMPARE(bars().size(), 2);
        QPointer<ToastBar> second = bars().last();
        QVERIFY(second != first);
        QCOMPARE(window->children().indexOf(second) > window->children().indexOf(first), true);

        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000);
        const qint64 firstGone = clock.elapsed();
        QVERIFY(!second.isNull()); // the later bar stays on its own timer
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 5000);
        QVERIFY(clock.elapsed() > firstGone);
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
        QCOMPARE(order, (QList<ToastKind>{ToastKind::Ordinary, ToastKind::Error, ToastKind::Error}));
        showErrorToast(nullptr, QStringLiteral("Ocurrió un error"));
        QCOMPARE(qobject_cast<ToastBar *>(window->children().last())->message(),
                 QStringLiteral("Ocurrió un error"));
    }

    void aBarOverAClosingDialogFinishesOnTheWindow() {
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
        QTRY_COMPARE(bar->y(), 815 - 10 - bar->height());
        QTRY_VERIFY_WITH_TIMEOUT(bar.isNull(), 5000); // on its own timer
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
        QTRY_COMPARE(bar->y(), 815 - 10 - bar->height());
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(200, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(200, 40), bar->mapToGlobal(QPointF(200, 40)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTRY_VERIFY(bar.isNull());
    }
};

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
