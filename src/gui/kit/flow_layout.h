#pragma once

#include <QLayout>
#include <QList>

namespace zemtal {

// Lays its items out in rows that wrap at the available width; each row is centred.
class CentredFlowLayout : public QLayout {
public:
    CentredFlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
    ~CentredFlowLayout() override;

    void setSpacings(int horizontalSpacing, int verticalSpacing);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items (when `place`) and gives the height the rows need within `area`.
    int arrange(const QRect &area, bool place) const;

    int _horizontalSpacing;
    int _verticalSpacing;
    QList<QLayoutItem *> _items;
};

} // namespace zemtal
