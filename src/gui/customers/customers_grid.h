#pragma once

#include "core/customers/user.h"
#include "gui/customers/customer_photo_cache.h"
#include "gui/customers/user_card.h"

#include <QListView>

namespace zemtal {

class CustomerCardDelegate;
class CustomersListModel;

// The customers as a grid of cards, three per row whatever the width, 20 logical pixels
// apart, each card cell 0.82 as wide as high; it scrolls vertically. One painted item per
// customer, so tens of thousands scroll as smoothly as ten.
class CustomersGrid : public QListView {
    Q_OBJECT
public:
    // `preparePhoto` decodes one card photo off the UI thread (tests count the calls).
    explicit CustomersGrid(CustomersListModel *model, QWidget *parent = nullptr,
                           CustomerPhotoCache::Prepare preparePhoto = &user_card::preparePhoto);

    CustomerCardDelegate *cardDelegate() const { return _delegate; }
    CustomerPhotoCache *photos() const { return _photos; }
    // The delete button of the card in this row, in viewport coordinates.
    QRect deleteButtonRect(int row) const;

signals:
    void deleteRequested(const zemtal::User &user);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateItemSize();
    void repaintCardsOf(const QString &photoPath);

    CustomersListModel *_model;
    CustomerPhotoCache *_photos;
    CustomerCardDelegate *_delegate;
};

} // namespace zemtal
