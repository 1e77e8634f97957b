#include "screens/my_app.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(zemtal::applicationTitle);

    zemtal::MyApp app;
    zemtal::prepareWindow(&app); // runs beside the event loop; nothing waits for it
    return QApplication::exec();
}
