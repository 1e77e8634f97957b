#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace zemtal {

class CustomHeader;
class BusyLayer;

// The program's only screen: the header, one page below it, and the loading overlay over
// the page area while `isLoading` holds. Only the page shown exists.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(int index)>;

    explicit MainScreen(QWidget *parent = nullptr);
    MainScreen(PageFactory createPage, QWidget *parent);

    int selectedIndex() const { return _selectedIndex; }
    QWidget *currentPage() const { return _page; }
    CustomHeader *header() const { return _header; }

    // Shows the page with this index; the page already shown keeps its state.
    void onItemSelected(int index);

private:
    void showOverlay(bool loading);

    PageFactory _createPage;
    int _selectedIndex = 0;
    CustomHeader *_header;
    QWidget *_pageArea;
    QPointer<QWidget> _page;
    BusyLayer *_overlay;
};

} // namespace zemtal
