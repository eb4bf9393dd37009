#include "app/mainwindow.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MainWindow window;
    prepareMainWindow(window, QCoreApplication::arguments());
    window.show();
    return app.exec();
}
