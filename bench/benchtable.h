#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The one table a run prints: each figure beside its baseline from the same run, their ratio
// and the goal it is held to, as Markdown.
class BenchTable
{
public:
    struct Row
    {
        QString figure;
        QString measured;
        QString baseline;
        QString ratio;
        QString goal;
        QString met; // "yes", "no", or empty where no goal applies
    };

    void add(Row row) { rows.push_back(std::move(row)); }
    QString text() const;

    static QString micros(double nanoseconds);
    static QString millis(double nanoseconds);
    static QString times(double ratio);

private:
    std::vector<Row> rows;
};
