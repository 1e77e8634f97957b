// The grid of customer cards: photo files, their preparation, the photo cache, the layout
// three per row, lazy decoding of visible photos only, the delete button, and the badge of a
// change some terminal still lacks.
#include "core/customers/customer_photo_path.h"
#include "core/support/directory_utils.h"
#include "gui/customers/customer_card_delegate.h"
#include "gui/customers/customer_photo_cache.h"
#include "gui/customers/customers_grid.h"
#include "gui/customers/customers_list_model.h"
#include "gui/customers/delivery_badge.h"
#include "gui/customers/user_card.h"
#include "test_files.h"
#include "test_home.h"
#include "test_main.h"

#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zemtal;

namespace {

// Records which photos were prepared; gives a small picture for every path but "missing";
// "stuck" waits until the test lets it go, as a read from a hung disk would.
struct PreparedPhotos {
    QMutex mutex;
    QStringList paths;
    QSemaphore stuck;

    static QImage prepare(const QString &path, QSize box, qreal devicePixelRatio) {
        {
            QMutexLocker lock(&instance().mutex);
            instance().paths.append(path);
        }
        if (path.endsWith(QStringLiteral("missing.jpg")))
            return {};
        if (path.endsWith(QStringLiteral("stuck.jpg")))
            instance().stuck.acquire();
        QImage image(box * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
        image.setDevicePixelRatio(devicePixelRatio);
        return image;
    }
    static PreparedPhotos &instance() {
        static PreparedPhotos photos;
        return photos;
    }
    QStringList taken() {
        QMutexLocker lock(&mutex);
        return paths;
    }
    void clear() {
        QMutexLocker lock(&mutex);
        paths.clear();
    }
};

QList<User> numberedCustomers(int count) {
    QList<User> users;
    for (int i = 0; i < count; ++i)
        users.append({QString::number(i), QStringLiteral("Cliente %1").arg(i)});
    return users;
}

void writeJpeg(const QString &path, QSize size, bool stripes = false) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (stripes) {
        QPainter painter(&image);
        for (int x = 0; x < size.width(); x += 8)
            painter.fillRect(x, 0, 4, size.height(), Qt::black);
    }
    QVERIFY(image.save(path, "JPG", 95));
}

} // namespace

class TestCustomerCards : public QObject {
    Q_OBJECT
private slots:
    void init() { PreparedPhotos::instance().clear(); }

    void photoPathOnlyForPlainFileNames_data();
    void photoPathOnlyForPlainFileNames();
    void preparedPhotoCoversTheBoxWithRoundedCorners_data();
    void preparedPhotoCoversTheBoxWithRoundedCorners();
    void preparedPhotoBlursOnlyBehindTheNameBand();
    void noPhotoForMissingOrUndecodableFiles();
    void noPhotoFromWhatIsNoSmallRegularFile_data();
    void noPhotoFromWhatIsNoSmallRegularFile();
    void placeholderAndPhotoCardSizes_data();
    void placeholderAndPhotoCardSizes();

    void cacheDecodesOnceAndRemembersMissingPhotos();
    void cacheStaysWithinItsByteBudget();
    void forgottenPhotosAreReadAgainFromTheirFiles();
    void aGoingCacheDoesNotWaitForAStuckDecoding();

    void badgeSaysWhatTheTerminalsAreStillOwed_data();
    void badgeSaysWhatTheTerminalsAreStillOwed();
    void gridHasThreeCellsPerRowTwentyApart_data();
    void gridHasThreeCellsPerRowTwentyApart();
    void gridDecodesOnlyVisiblePhotos();
    void gridLaysOutALongListToItsLastCard();
    void deleteButtonReportsItsCustomer();
    void searchNarrowsTheGrid();
};

void TestCustomerCards::photoPathOnlyForPlainFileNames_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fileName"); // empty: no photo
    QTest::newRow("digits") << QStringLiteral("1234") << QStringLiteral("1234.jpg");
    QTest::newRow("leading zeros kept") << QStringLiteral("0042") << QStringLiteral("0042.jpg");
    QTest::newRow("dot inside") << QStringLiteral("1.5") << QStringLiteral("1.5.jpg");
    QTest::newRow("slash") << QStringLiteral("../config") << QString();
    QTest::newRow("backslash") << QStringLiteral("..\\config") << QString();
    QTest::newRow("drive colon") << QStringLiteral("C:evil") << QString();
    QTest::newRow("one dot") << QStringLiteral(".") << QString();
    QTest::newRow("two dots") << QStringLiteral("..") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("NUL") << QStringLiteral("12\0"
                                           "3")
                         << QString();
}

void TestCustomerCards::photoPathOnlyForPlainFileNames() {
    QFETCH(QString, id);
    QFETCH(QString, fileName);
    const QString folder = QStringLiteral("/photos");
    QCOMPARE(customerPhotoPath(folder, id),
             fileName.isEmpty() ? QString() : joinPath(folder, fileName));
}

void TestCustomerCards::preparedPhotoCoversTheBoxWithRoundedCorners_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("portrait") << QSize(480, 640) << 1.0;
    QTest::newRow("landscape, cropped at the sides") << QSize(900, 200) << 1.0;
    QTest::newRow("small, enlarged") << QSize(50, 60) << 1.0;
    QTest::newRow("high density screen") << QSize(480, 640) << 2.0;
}

void TestCustomerCards::preparedPhotoCoversTheBoxWithRoundedCorners() {
    QFETCH(QSize, source);
    QFETCH(qreal, ratio);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.jpg"));
    writeJpeg(path, source);

    const QImage photo = user_card::preparePhoto(path, {250, 300}, ratio);

    QCOMPARE(photo.size(), QSize(250, 300) * ratio);
    QCOMPARE(photo.devicePixelRatio(), ratio);
    QCOMPARE(qAlpha(photo.pixel(0, 0)), 0); // rounded corner
    QCOMPARE(qAlpha(photo.pixel(photo.width() - 1, photo.height() - 1)), 0);
    // Covered: no empty stripe at any edge's middle.
    for (const QPoint point : {QPoint(photo.width() / 2, 0), QPoint(0, photo.height() / 2),
                               QPoint(photo.width() - 1, photo.height() / 2),
                               QPoint(photo.width() / 2, photo.height() - 1)})
        QCOMPARE(qAlpha(photo.pixel(point)), 255);
}

void TestCustomerCards::preparedPhotoBlursOnlyBehindTheNameBand() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.jpg"));
    writeJpeg(path, {250, 300}, /*stripes=*/true);

    const QImage photo = user_card::preparePhoto(path, {250, 300}, 1.0);

    auto contrast = [&photo](int y) {
        int lowest = 255, highest = 0;
        for (int x = 100; x < 150; ++x) {
            lowest = qMin(lowest, qGray(photo.pixel(x, y)));
            highest = qMax(highest, qGray(photo.pixel(x, y)));
        }
        return highest - lowest;
    };
    QVERIFY2(contrast(100) > 200, "the photo above the band stays sharp");
    QVERIFY2(contrast(290) < 40, "the stripes behind the name band are blurred");
}

void TestCustomerCards::noPhotoForMissingOrUndecodableFiles() {
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("2.jpg"));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no picture");
    file.close();
    QVERIFY(user_card::preparePhoto(dir.filePath(QStringLiteral("1.jpg")), {250, 300}, 1).isNull());
    QVERIFY(user_card::preparePhoto(garbage, {250, 300}, 1).isNull());
}

void TestCustomerCards::noPhotoFromWhatIsNoSmallRegularFile_data() {
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"fifo", "device", "huge"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// The validator writes the photos: a FIFO there would hold a decoding thread for good.
void TestCustomerCards::noPhotoFromWhatIsNoSmallRegularFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.jpg"));
    writeJpeg(path, {250, 300});
    const QByteArray picture = test::readFile(path);
    QFile::remove(path);
    if (!test::makeHostileFile(kind, path, picture))
        QSKIP("this system can't make that kind of file");

    QVERIFY(user_card::preparePhoto(path, {250, 300}, 1).isNull());
}

void TestCustomerCards::placeholderAndPhotoCardSizes_data() {
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QSize>("photoCard");
    QTest::addColumn<QSize>("placeholderCard");
    QTest::newRow("wide cell") << QSize(400, 488) << QSize(250, 300) << QSize(300, 220);
    QTest::newRow("usual cell") << QSize(253, 309) << QSize(250, 300) << QSize(253, 220);
    QTest::newRow("narrow cell") << QSize(150, 183) << QSize(150, 183) << QSize(150, 183);
}

void TestCustomerCards::placeholderAndPhotoCardSizes() {
    QFETCH(QSize, cell);
    QFETCH(QSize, photoCard);
    QFETCH(QSize, placeholderCard);
    const QRect cellRect(QPoint(40, 70), cell);
    const QRect photo = user_card::cardRect(cellRect, user_card::PhotoState::Photo);
    const QRect placeholder = user_card::cardRect(cellRect, user_card::PhotoState::Missing);
    QCOMPARE(photo.size(), photoCard);
    QCOMPARE(placeholder.size(), placeholderCard);
    // At the top of the cell, centred across it.
    for (const QRect &card : {photo, placeholder}) {
        QCOMPARE(card.top(), cellRect.top());
        QVERIFY(qAbs(card.center().x() - cellRect.center().x()) <= 1);
    }
}

void TestCustomerCards::cacheDecodesOnceAndRemembersMissingPhotos() {
    CustomerPhotoCache cache(&PreparedPhotos::prepare);
    QSignalSpy ready(&cache, &CustomerPhotoCache::photoReady);
    for (const QString &path : {QStringLiteral("/p/1.jpg"), QStringLiteral("/p/missing.jpg")}) {
        QVERIFY(!cache.lookup(path, {250, 300}, 1).ready);
        QVERIFY(!cache.lookup(path, {250, 300}, 1).ready); // asked again while on its way
        QTRY_VERIFY(cache.lookup(path, {250, 300}, 1).ready);
    }
    QCOMPARE(cache.lookup(QStringLiteral("/p/1.jpg"), {250, 300}, 1).image->size(),
             QSize(250, 300));
    QVERIFY(cache.lookup(QStringLiteral("/p/missing.jpg"), {250, 300}, 1).image->isNull());
    QCOMPARE(PreparedPhotos::instance().taken(),
             (QStringList{QStringLiteral("/p/1.jpg"), QStringLiteral("/p/missing.jpg")}));
    // Another drawn size is another picture.
    QVERIFY(!cache.lookup(QStringLiteral("/p/1.jpg"), {200, 240}, 1).ready);
    QTRY_COMPARE(PreparedPhotos::instance().taken().size(), 3);
}

void TestCustomerCards::cacheStaysWithinItsByteBudget() {
    const qint64 onePhoto = 250 * 300 * 4;
    CustomerPhotoCache cache(&PreparedPhotos::prepare, 3 * onePhoto);
    for (int i = 0; i < 10; ++i) {
        const QString path = QStringLiteral("/p/%1.jpg").arg(i);
        QTRY_VERIFY(cache.lookup(path, {250, 300}, 1).ready);
        QVERIFY(cache.usedBytes() <= cache.budgetBytes());
    }
    QVERIFY(cache.usedBytes() >= 2 * onePhoto);
}

void TestCustomerCards::forgottenPhotosAreReadAgainFromTheirFiles() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("7.jpg"));
    CustomerPhotoCache cache(&user_card::preparePhoto);
    QTRY_VERIFY(cache.lookup(path, {250, 300}, 1).ready);
    QVERIFY(cache.lookup(path, {250, 300}, 1).image->isNull());

    // The customer is added again with a face: remembered as missing until forgotten.
    writeJpeg(path, {500, 600});
    QVERIFY(cache.lookup(path, {250, 300}, 1).image->isNull());
    cache.forgetAll();
    QTRY_VERIFY(cache.lookup(path, {250, 300}, 1).ready);
    QCOMPARE(cache.lookup(path, {250, 300}, 1).image->size(), QSize(250, 300));
}

void TestCustomerCards::aGoingCacheDoesNotWaitForAStuckDecoding() {
    {
        CustomerPhotoCache cache(&PreparedPhotos::prepare);
        QVERIFY(!cache.lookup(QStringLiteral("/p/stuck.jpg"), {250, 300}, 1).ready);
        QTRY_COMPARE(PreparedPhotos::instance().taken().size(), 1);
    } // the page goes while the decoding is stuck
    CustomerPhotoCache next(&PreparedPhotos::prepare);
    PreparedPhotos::instance().stuck.release();
    QTRY_VERIFY(next.lookup(QStringLiteral("/p/1.jpg"), {250, 300}, 1).ready);
}

void TestCustomerCards::gridHasThreeCellsPerRowTwentyApart_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("column of 800") << 800;
    QTest::newRow("narrow window") << 430;
    QTest::newRow("wide") << 1500;
}

void TestCustomerCards::gridHasThreeCellsPerRowTwentyApart() {
    QFETCH(int, width);
    test::TestHome home;
    CustomersListModel model(home.path());
    model.setCustomers(numberedCustomers(7));
    CustomersGrid grid(&model, nullptr, &PreparedPhotos::prepare);
    grid.resize(width, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QList<QRect> cells;
    for (int row = 0; row < 4; ++row)
        cells.append(grid.cardDelegate()->cellRect(grid.visualRect(model.index(row)), row % 3));
    QCOMPARE(cells[0].top(), cells[2].top());
    QCOMPARE(cells[1].left() - cells[0].right() - 1, CustomerCardDelegate::gap);
    QCOMPARE(cells[2].left() - cells[1].right() - 1, CustomerCardDelegate::gap);
    QCOMPARE(cells[3].left(), cells[0].left());
    QCOMPARE(cells[3].top() - cells[0].bottom() - 1, CustomerCardDelegate::gap);
    QVERIFY(qAbs(qreal(cells[0].width()) / cells[0].height() - 0.82) < 0.01);
    QVERIFY(cells[2].right() < grid.viewport()->width());
}

void TestCustomerCards::gridDecodesOnlyVisiblePhotos() {
    test::TestHome home;
    CustomersListModel model(QStringLiteral("/photos"));
    model.setCustomers(numberedCustomers(3000));
    CustomersGrid grid(&model, nullptr, &PreparedPhotos::prepare);
    grid.resize(800, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    auto visiblePaths = [&] {
        QStringList paths;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (grid.visualRect(model.index(row)).intersects(grid.viewport()->rect()))
                paths.append(model.index(row).data(CustomersListModel::PhotoPathRole).toString());
        }
        return paths;
    };
    const QStringList firstScreen = visiblePaths();
    QVERIFY(!firstScreen.isEmpty());
    QTRY_COMPARE(PreparedPhotos::instance().taken().size(), firstScreen.size());
    for (const QString &path : PreparedPhotos::instance().taken())
        QVERIFY2(firstScreen.contains(path), qPrintable(path));

    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    const QStringList lastScreen = visiblePaths();
    QTRY_COMPARE(PreparedPhotos::instance().taken().size(), firstScreen.size() + lastScreen.size());
    QVERIFY(PreparedPhotos::instance().taken().contains(joinPath("/photos", "2999.jpg")));
}

void TestCustomerCards::gridLaysOutALongListToItsLastCard() {
    // More than two of the slices the grid lays out at a time, and a last row of one card.
    constexpr int customers = 12'001;
    CustomersListModel model(QString{});
    model.setCustomers(numberedCustomers(customers));
    CustomersGrid grid(&model, nullptr, &PreparedPhotos::prepare);
    grid.resize(800, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QRect first = grid.visualRect(model.index(0));

    const QModelIndex last = model.index(customers - 1);
    QTRY_VERIFY([&] {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        return grid.viewport()->rect().contains(grid.visualRect(last));
    }());
    const QRect lastRect = grid.visualRect(last);
    QCOMPARE(lastRect.left(), first.left());
    QCOMPARE(lastRect.top() + grid.verticalScrollBar()->value(),
             first.top() + (customers - 1) / 3 * first.height());
    QCOMPARE(grid.indexAt(lastRect.center()), last);
}

void TestCustomerCards::deleteButtonReportsItsCustomer() {
    test::TestHome home;
    CustomersListModel model(QStringLiteral("/photos"));
    QList<User> users = numberedCustomers(6);
    users[4].id = QStringLiteral("a/b"); // no photo: the placeholder card is wider
    model.setCustomers(users);
    CustomersGrid grid(&model, nullptr, &PreparedPhotos::prepare);
    grid.resize(800, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy deleted(&grid, &CustomersGrid::deleteRequested);

    for (const int row : {1, 4}) {
        // Elsewhere on the card nothing happens.
        const QRect button = grid.deleteButtonRect(row);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center() + QPoint(0, 80));
        QCOMPARE(deleted.size(), 0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.takeFirst().at(0).value<User>().id, users[row].id);
    }
}

void TestCustomerCards::searchNarrowsTheGrid() {
    CustomersListModel model(QString{});
    model.setCustomers({{QStringLiteral("3124"), QStringLiteral("José Pérez")},
                        {QStringLiteral("12"), QStringLiteral("Ana")},
                        {QStringLiteral("9"), QStringLiteral("Josefina")}});
    QStringList shown;
    auto showing = [&model] {
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(model.index(row).data(CustomersListModel::IdRole).toString());
        return ids;
    };
    // Typed letter by letter, a second word begun, then letters deleted, then cleared.
    const QList<QPair<QString, QStringList>> steps{
        {QStringLiteral("J"), {"3124", "9"}},    {QStringLiteral("JO"), {"3124", "9"}},
        {QStringLiteral("JOSÉ"), {"3124", "9"}}, {QStringLiteral("JOSÉ "), {"3124", "9"}},
        {QStringLiteral("JOSÉ P"), {"3124"}},    {QStringLiteral("JOSÉ"), {"3124", "9"}},
        {QStringLiteral("1"), {"3124", "12"}},   {QString(), {"3124", "12", "9"}}};
    for (const auto &[text, ids] : steps) {
        model.setSearchQuery(text);
        QCOMPARE(model.searchQuery(), text.toLower());
        QCOMPARE(showing(), ids);
    }
    // A reload keeps the search.
    model.setSearchQuery(QStringLiteral("ana"));
    model.setCustomers({{QStringLiteral("1"), QStringLiteral("Anabel")},
                        {QStringLiteral("2"), QStringLiteral("Luis")}});
    QCOMPARE(showing(), QStringList{"1"});
}

namespace {

const Device entrada{1, QStringLiteral("127.0.0.11"), QStringLiteral("Entrada")};
const Device salida{2, QStringLiteral("127.0.0.12"), QStringLiteral("Salida")};

SyncRegister added(const char *id, QList<std::int64_t> signers) {
    return {SyncAction::Add, std::move(signers), QString::fromLatin1(id), QStringLiteral("Ana")};
}

} // namespace

void TestCustomerCards::badgeSaysWhatTheTerminalsAreStillOwed_data() {
    QTest::addColumn<QList<SyncRegister>>("journal");
    QTest::addColumn<QList<SyncRefusal>>("refusals");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("red");

    const SyncRefusal refused{salida, added("7", {}),
                              ValidatorAnswer::answered(404, QStringLiteral("Customer not found"))};
    QTest::newRow("nothing owed") << QList<SyncRegister>{} << QList<SyncRefusal>{} << QString()
                                  << false;
    QTest::newRow("signed by every terminal")
        << QList{added("7", {1, 2})} << QList<SyncRefusal>{} << QString() << false;
    QTest::newRow("another customer's change")
        << QList{added("8", {})} << QList<SyncRefusal>{} << QString() << false;
    QTest::newRow("one terminal lacks it") << QList{added("7", {1})} << QList<SyncRefusal>{}
                                           << QStringLiteral("Pendiente en Salida") << false;
    QTest::newRow("two lack it, over two changes")
        << QList{added("7", {1}), added("7", {2})} << QList<SyncRefusal>{}
        << QStringLiteral("Pendiente en 2 dispositivos") << false;
    QTest::newRow("refused outweighs pending")
        << QList{added("7", {})} << QList{refused} << QStringLiteral("Rechazado en Salida") << true;
    QTest::newRow("a refusal the terminal no longer lacks")
        << QList{added("7", {2})} << QList{refused} << QStringLiteral("Pendiente en Entrada")
        << false;
}

void TestCustomerCards::badgeSaysWhatTheTerminalsAreStillOwed() {
    QFETCH(QList<SyncRegister>, journal);
    QFETCH(QList<SyncRefusal>, refusals);
    QFETCH(QString, badge);
    QFETCH(bool, red);
    const OwedView owed = owedBy(journal, {entrada, salida}, refusals);
    const DeliveryBadge shown = deliveryBadge(owed.byCustomer.value(QStringLiteral("7")));
    QCOMPARE(shown.text, badge);
    QCOMPARE(shown.refused, red);
}

ZEMTAL_TEST_MAIN(TestCustomerCards)
#include "tst_customer_cards.moc"
