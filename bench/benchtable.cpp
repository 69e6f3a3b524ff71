/*
 * Turns figures into short cells and rows into Markdown; a missing reading arrives as NaN and
 * shows as a dash.
 */
#include "benchtable.h"

#include <cmath>

QString BenchTable::micros(double nanoseconds)
{
    if (!std::isfinite(nanoseconds))
        return QStringLiteral("—");
    if (nanoseconds < 1e3)
        return QStringLiteral("%1 ns").arg(nanoseconds, 0, 'f', 1);
    // Two decimals below 10 µs, one from there on: 2500 gives 2.50 µs, 25000 gives 25.0 µs.
    return QStringLiteral("%1 µs").arg(nanoseconds / 1e3, 0, 'f', nanoseconds < 1e4 ? 2 : 1);
}

QString BenchTable::millis(double nanoseconds)
{
    if (!std::isfinite(nanoseconds))
        return QStringLiteral("—");
    return QStringLiteral("%1 ms").arg(nanoseconds / 1e6, 0, 'f', nanoseconds < 1e7 ? 2 : 0);
}

QString BenchTable::times(double ratio)
{
    if (!std::isfinite(ratio))
        return QStringLiteral("—");
    return QStringLiteral("%1×").arg(ratio, 0, 'f', ratio < 10 ? 2 : 0);
}

QString BenchTable::text() const
{
    QString out
            = QStringLiteral("| Figure | Measured | Baseline (same run) | Ratio | Goal | Met |\n"
                             "|---|---|---|---|---|---|\n");
    for (const Row &row : rows) {
        // One arg() call fills all six places in a single pass, so a percent sign inside a cell is
        // not taken for a place marker.
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                       .arg(row.figure, row.measured, row.baseline, row.ratio, row.goal, row.met);
    }
    return out;
}
