#include "firstpaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

// How long the windows may settle before their memory is read.
constexpr int SettleMilliseconds = 1000;

// A line of /proc/self/status in kilobytes, such as VmRSS (all resident memory), RssAnon (the
// heap and the images) or RssShmem (the X server's shared images).
long statusKilobytes(const QByteArray &status, const QByteArray &field)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

FirstPaint::FirstPaint(QWidget *widget, bool memory) : widget(widget), memory(memory)
{
    widget->installEventFilter(this);
}

qint64 FirstPaint::monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget && event->type() == QEvent::Paint && !seen) {
        seen = true;
        // Once the paint has returned, Qt has handed its pixels to the platform.
        QTimer::singleShot(0, this, &FirstPaint::painted);
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaint::painted()
{
    if (memory) {
        QTimer::singleShot(SettleMilliseconds, this, [] {
            QFile file(QStringLiteral("/proc/self/status"));
            const QByteArray status
                    = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            std::printf("rssKb %ld\nanonKb %ld\nshmemKb %ld\nfileKb %ld\n",
                        statusKilobytes(status, "VmRSS"), statusKilobytes(status, "RssAnon"),
                        statusKilobytes(status, "RssShmem"), statusKilobytes(status, "RssFile"));
            QCoreApplication::exit(0);
        });
        return;
    }
    const qint64 exec = qgetenv("BENCH_EXEC_NS").toLongLong();
    std::printf("startupNs %lld\n", static_cast<long long>(monotonicNanoseconds() - exec));
    QCoreApplication::exit(0);
}
