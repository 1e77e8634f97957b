#pragma once

#include <QWidget>

namespace zemtal {

// A page with nothing on it but the black background every page has.
class BlankPage : public QWidget {
    Q_OBJECT
public:
    explicit BlankPage(QWidget *parent = nullptr);
};

} // namespace zemtal
