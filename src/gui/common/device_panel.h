#pragma once

#include "core/devices/devices_service.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>

class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace zemtal {

class CentredFlowLayout;

// A framed panel that reads a device list and shows one tile per device, in wrapping centred
// rows: an amber spinner until the read ends, and a short grey message when it fails.
class DevicePanel : public QFrame {
    Q_OBJECT
public:
    // Tiles are 130 wide, so rows hold as many as 100-wide tiles 80 apart would.
    static constexpr int tileSpacing = 40;
    static constexpr int rowSpacing = 40;
    // With less height: closer tiles, thinner margins, smaller pictures.
    static constexpr int compactTileSpacing = 20;
    static constexpr int compactRowSpacing = 12;
    static inline const QString readFailedText =
        QStringLiteral("No se pudo leer la configuración de dispositivos");

    // Starts a new read of the list and shows its tiles when it ends. A read started earlier
    // that ends later is ignored.
    void reload();

    // What the panel shows now.
    enum class Content { Reading, Tiles, ReadFailed };
    Content content() const { return _content; }

    // For a page short of height: a smaller title, and its tiles now and to come.
    void setCompact(bool compact);

protected:
    // An empty title makes a panel without title. The subclass calls reload() once it is built.
    DevicePanel(const QString &title, DeviceList list, QWidget *parent);

    virtual QWidget *makeTile(const Device &device) = 0;
    // Puts a line between the title and the tiles; call before reload().
    void addAboveTiles(QWidget *line);

    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> readAndShow();
    void replaceContent(QWidget *content, Content kind);
    void showTiles(const QList<Device> &devices);
    void addGap();
    void applyCompact();

    DeviceList _list;
    QVBoxLayout *_column;
    QWidget *_shown = nullptr;
    CentredFlowLayout *_flow = nullptr; // of the tiles shown, if any
    QList<Device> _shownDevices;        // whose tiles are shown
    QList<QSpacerItem *> _gaps;
    QLabel *_title = nullptr; // none on a panel without title
    bool _compact = false;
    Content _content = Content::Reading;
    quint64 _readCount = 0;
};

} // namespace zemtal
