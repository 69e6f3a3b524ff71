#include "navigator.h"
#include "startup.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    Startup startup;
    if (!startup.beforeApplication())
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    startup.afterApplication();

    Navigator navigator;
    navigator.openWindow(FormId::Form1);
    return app.exec();
}
