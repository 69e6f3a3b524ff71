// The game's own start-up, as its main() runs it, reporting its first paint; with --all it
// opens every window and reports its memory instead.
#include "desktop/startup.h"
#include "field/field.h"
#include "firstpaint.h"
#include "navigation/navigator.h"
#include "stages.h"
#include "window/formwindow.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    const bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    Startup startup;
    if (!startup.beforeApplication())
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    if (!startup.afterApplication())
        return EXIT_FAILURE;

    Navigator navigator;
    FormWindow *title = navigator.openWindow(FormId::Form1);
    FormWindow *last = title;
    if (all) {
        for (const StageDefinition *stage : Stages::all())
            last = navigator.openWindow(stage->id);
    }
    FirstPaint report(last->fieldDisplay().field(), all);
    return app.exec();
}
