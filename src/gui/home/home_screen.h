#pragma once

#include "gui/common/device_panel.h"

#include <QList>
#include <QScrollArea>
#include <QWidget>

class QBoxLayout;

namespace zemtal {

// The door controllers of the validator's configuration, one tile each.
class EspsStatus : public DevicePanel {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Controladores de acceso");

    explicit EspsStatus(QWidget *parent = nullptr);

protected:
    QWidget *makeTile(const Device &device) override;
};

class HikvisionsStatus;
class PowerButton;
class ViewButton;

// The buttons that open the validator's administrators' and customers' web views: one above
// the other, or side by side and lower when compact.
class ViewsButtons : public QWidget {
    Q_OBJECT
public:
    explicit ViewsButtons(QWidget *parent = nullptr);

    void setCompact(bool compact);

private:
    QBoxLayout *_column;
    QList<ViewButton *> _buttons;
};

// The first page: the validator's power button, the web-view buttons, and the state of every
// door controller and terminal. Each time it is made it reads the configuration anew. Where
// its height can't hold the first row of terminals at full size (a laptop at 150 %), it
// compacts: thinner margins, a low button row, smaller pictures.
class HomeScreen : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maximumContentWidth = 800;
    // The height the full layout needs down to the first row of terminal tiles.
    static constexpr int fullLayoutHeight = 740;

    explicit HomeScreen(QWidget *parent = nullptr);

    bool isCompact() const { return _compact; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setCompact(bool compact);

    QBoxLayout *_centring;
    QBoxLayout *_column;
    PowerButton *_power;
    ViewsButtons *_views;
    EspsStatus *_doors;
    HikvisionsStatus *_terminals;
    bool _compact = false;
};

} // namespace zemtal
