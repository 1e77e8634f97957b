#include "gui/common/device_panel.h"

#include "gui/common/device_tile.h"
#include "gui/kit/flow_layout.h"
#include "gui/kit/spinner.h"
#include "gui/theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace zemtal {

namespace {

constexpr int sideMargin = 40;
constexpr int endMargin = 20;
constexpr int gapBelowTitle = 20;
constexpr int compactSideMargin = 20;
constexpr int compactEndMargin = 8;
constexpr int compactGapBelowTitle = 6;
constexpr qreal cornerRadius = 12;
constexpr int borderAlpha = 60;

} // namespace

DevicePanel::DevicePanel(const QString &title, DeviceList list, QWidget *parent)
    : QFrame(parent)
    , _list(list)
    , _column(new QVBoxLayout(this)) {
    _column->setContentsMargins(sideMargin, endMargin, sideMargin, endMargin);
    _column->setSpacing(0);
    if (!title.isEmpty()) {
        _title = theme::label(title, theme::font(theme::TextSize::Heading, QFont::Thin),
                              theme::text, this);
        _title->setObjectName(QStringLiteral("panelTitle"));
        _title->setWordWrap(true);
        _column->addWidget(_title);
        addGap();
    }
}

void DevicePanel::addGap() {
    auto *gap = new QSpacerItem(0, gapBelowTitle, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _gaps.append(gap);
    _column->addItem(gap);
}

void DevicePanel::addAboveTiles(QWidget *line) {
    _column->addWidget(line);
    addGap();
}

void DevicePanel::setCompact(bool compact) {
    if (_compact == compact)
        return;
    _compact = compact;
    applyCompact();
}

void DevicePanel::applyCompact() {
    const int side = _compact ? compactSideMargin : sideMargin;
    const int end = _compact ? compactEndMargin : endMargin;
    _column->setContentsMargins(side, end, side, end);
    if (_title)
        _title->setFont(
            theme::font(_compact ? theme::TextSize::Large : theme::TextSize::Heading, QFont::Thin));
    for (QSpacerItem *gap : std::as_const(_gaps))
        gap->changeSize(0, _compact ? compactGapBelowTitle : gapBelowTitle, QSizePolicy::Minimum,
                        QSizePolicy::Fixed);
    if (_flow)
        _flow->setSpacings(_compact ? compactTileSpacing : tileSpacing,
                           _compact ? compactRowSpacing : rowSpacing);
    if (_shown)
        for (DeviceTile *tile : _shown->findChildren<DeviceTile *>())
            tile->setCompact(_compact);
    _column->invalidate();
}

void DevicePanel::reload() {
    readAndShow();
}

QCoro::Task<> DevicePanel::readAndShow() {
    QPointer<DevicePanel> guard(this);
    const quint64 read = ++_readCount;
    // Tiles shown stay while the list is read again: they know their devices' state.
    if (_content != Content::Tiles) {
        auto *spinnerRow = new QWidget;
        auto *spinnerLayout = new QVBoxLayout(spinnerRow);
        spinnerLayout->setContentsMargins(0, 0, 0, 0);
        spinnerLayout->addWidget(new Spinner(36, 4, theme::accent), 0, Qt::AlignHCenter);
        replaceContent(spinnerRow, Content::Reading);
    }
    const DeviceRead devices = co_await readDevicesToShow(_list);
    if (!guard || read != _readCount)
        co_return;
    if (devices) {
        if (_content == Content::Tiles && *devices == _shownDevices)
            co_return;
        showTiles(*devices);
    } else {
        auto *message = theme::label(readFailedText, theme::font(theme::TextSize::Small),
                                     theme::muted, nullptr);
        message->setObjectName(QStringLiteral("readFailed"));
        message->setWordWrap(true);
        replaceContent(message, Content::ReadFailed);
    }
}

void DevicePanel::showTiles(const QList<Device> &devices) {
    auto *tiles = new QWidget;
    auto *flow = new CentredFlowLayout(tileSpacing, rowSpacing, tiles);
    for (const Device &device : devices)
        flow->addWidget(makeTile(device));
    replaceContent(tiles, Content::Tiles);
    _flow = flow;
    _shownDevices = devices;
    applyCompact();
}

void DevicePanel::replaceContent(QWidget *content, Content kind) {
    // The old tiles go now, and with them their timers; their running checks end unseen.
    delete _shown;
    _flow = nullptr;
    _shown = content;
    _content = kind;
    _column->addWidget(content);
}

void DevicePanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::withAlpha(theme::muted, borderAlpha), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                            cornerRadius);
}

} // namespace zemtal
