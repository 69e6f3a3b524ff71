/*
 * Runs the startup checks before and after building the QApplication, ending with failure if
 * either refuses, then opens Form1 and enters the event loop.
 */
#include "desktop/displayloss.h"
#include "desktop/startup.h"
#include "navigation/navigator.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    Startup startup;
    if (!startup.beforeApplication())
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    if (!startup.afterApplication())
        return EXIT_FAILURE;
    DisplayLoss::watch();

    Navigator navigator;
    navigator.openWindow(FormId::Form1);
    return app.exec();
}
