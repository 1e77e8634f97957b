#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;

namespace zemtal {

class RecentChangeDelegate;
class RecentChangesModel;

// The synchronisation page's "Cambios recientes": the last changes made in this panel, newest
// first, each with where it has reached, searchable by id or name.
class RecentChanges : public QWidget {
    Q_OBJECT
public:
    explicit RecentChanges(QWidget *parent = nullptr);

private:
    // The title and the search field.
    QHBoxLayout *buildTop();
    RecentChangeDelegate *buildList();
    void showCounts();
    void showDamage();

    RecentChangesModel *_model;
    QLineEdit *_search;
    QLabel *_damage;
    QLabel *_empty;
    QListView *_list;
};

} // namespace zemtal
