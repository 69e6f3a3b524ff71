#pragma once

#include <QObject>

class QWidget;

// Reports, for the benchmark's driver, how long the program took from its exec to the first
// paint of a widget, and how much memory it holds once its windows are open. The driver gives
// the moment of the exec in BENCH_EXEC_NS (CLOCK_MONOTONIC nanoseconds).
class FirstPaint : public QObject
{
    Q_OBJECT

public:
    // Memory: once the widget has painted, let the loop run for a while, then report the
    // resident set instead of the start-up time.
    FirstPaint(QWidget *widget, bool memory);

    static qint64 monotonicNanoseconds();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void painted();

    QWidget *widget;
    bool memory;
    bool seen = false;
};
