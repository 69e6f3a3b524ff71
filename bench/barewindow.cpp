// The least a Qt Widgets program that shows the game's text costs: one window with one label
// in the game's font. Reports its first paint, with --all its memory, or with --idle SECONDS
// the processor time it takes while left alone.
#include "firstpaint.h"
#include "typeface.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// How long the window may settle before its idle cost is measured.
constexpr int SettleMilliseconds = 1000;

long long cpuNanoseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval &t) {
        return t.tv_sec * 1'000'000'000LL + t.tv_usec * 1000LL;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool memory = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    const int idleSeconds
            = argc > 2 && std::strcmp(argv[1], "--idle") == 0 ? std::atoi(argv[2]) : 0;
    QApplication app(argc, argv);
    QApplication::setFont(Typeface::font({}));
    QLabel label(QStringLiteral("ピコラド"));
    label.setFont(Typeface::font({.points = 12}));
    label.resize(200, 100);
    if (idleSeconds > 0) {
        label.show();
        long long before = 0;
        QTimer::singleShot(SettleMilliseconds, &label, [&before] { before = cpuNanoseconds(); });
        QTimer::singleShot(SettleMilliseconds + idleSeconds * 1000, &label, [&before] {
            std::printf("idle.cpuNs %lld\n", cpuNanoseconds() - before);
            QCoreApplication::exit(0);
        });
        return app.exec();
    }
    FirstPaint report(&label, memory);
    label.show();
    return app.exec();
}
