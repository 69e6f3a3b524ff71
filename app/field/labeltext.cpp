#include "labeltext.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <vector>

QStringList LabelText::lines(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    std::vector<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        breaks.push_back(at);

    // Blanks at the end of a line take no room; ideographic spaces are characters like others.
    const auto fits = [&](qsizetype from, qsizetype to) {
        qsizetype end = to;
        while (end > from && text.at(end - 1) == QLatin1Char(' '))
            --end;
        return metrics.horizontalAdvance(text.mid(from, end - from)) <= width;
    };

    QStringList result;
    qsizetype start = 0;
    qsizetype lastFit = -1;
    std::size_t i = 0;
    while (i < breaks.size()) {
        const qsizetype at = breaks[i];
        if (fits(start, at)) {
            lastFit = at;
            ++i;
        } else if (lastFit > start) {
            // Break after the last piece that fitted and measure this one again on a new line.
            result.append(text.mid(start, lastFit - start));
            start = lastFit;
            lastFit = -1;
        } else {
            // One word wider than the label: it stays whole and the label cuts it off.
            result.append(text.mid(start, at - start));
            start = at;
            lastFit = -1;
            ++i;
        }
    }
    if (start < text.size())
        result.append(text.mid(start));
    return result;
}
